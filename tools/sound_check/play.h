// sound-check play: tones played through the window's sound (the real tone
// clock and SDL audio output, on the real clock), every speaker event kept
// for the check of a recording.
#pragma once

#include <string>
#include <vector>

#include "tools/sound_check/timeline.h"

namespace sound_check {

struct PlayOptions {
  double seconds = 3;       // at least this long
  bool backToBack = false;  // the games' tones with no silence between them
  std::string toneLog;      // when set: this headless tone log's tones instead
  std::string log;          // where every speaker event goes
};

// A tone of a tone log as console.tone() asks for it.
struct ToneCall {
  std::int16_t frequency;  // 0: the silent tone
  float duration;          // 0: stop the player
};

// The tone() call that gives `divisor` and `length` (the console's own
// conversion run backwards), or BadInput naming the tone log's line.
ToneCall toneCallFor(std::uint16_t divisor, std::uint16_t length, const std::string& where);

// Returns the exit status: 0 played, 1 no audio device or the LOG not
// written. Throws BadInput for a bad tone log.
int play(const PlayOptions& options);

}  // namespace sound_check
