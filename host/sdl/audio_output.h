// The window's sound: the speaker timeline played by an SDL audio callback as
// a band-limited square wave. Never fails: without an audio device the game
// runs silently with the same pacing, and says so once on standard error.
#pragma once

#include <functional>

#include "console/host.h"

namespace sdlhost {

class AudioOutput : public con::SpeakerSink {
 public:
  // `clock` gives the host's time in PIT clocks (the same as Host::now).
  AudioOutput(int volume, bool mute, std::function<con::Clocks()> clock);
  ~AudioOutput() override;
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) override;
  void playerStopped(con::Clocks at) override;
};

}  // namespace sdlhost
