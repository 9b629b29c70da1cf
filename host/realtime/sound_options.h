// What a run on the real clock is told of its sound: the player's volume,
// whether the sound is heard from the start, and where the speaker's events
// go as a file. The launcher fills it in for the window and the terminal;
// RealClockRun makes the sound from it.
#pragma once

#include <optional>
#include <string>

#include "host/audio/square_wave.h"
#include "host/common/settings.h"

namespace realtime {

using audio::Sound;

struct SoundOptions {
  int volume = common::kDefaultVolume;  // 0-100, of the default level
  Sound atStart = Sound::On;
  std::optional<std::string> speakerLog;  // every speaker event on the real clock
};

}  // namespace realtime
