// The sound of a run on the real clock from the command line (merged with
// the player's settings by then): called by the window's and the terminal's
// run entries as they make their host's options.
#pragma once

#include "host/launch/launch.h"
#include "host/realtime/sound_options.h"

namespace launch {

inline realtime::SoundOptions soundOptionsOf(const Options& options) {
  return {.volume = options.volume.value_or(common::kDefaultVolume),
          .atStart = options.mute ? realtime::Sound::Muted : realtime::Sound::On,
          .speakerLog = options.speakerLog};
}

}  // namespace launch
