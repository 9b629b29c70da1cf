// A host with nothing behind it: no window, no speaker, no keys coming in.
// For consoles that only draw: a game's icon scene, and tests that build a
// picture to compare with and never wait on anything.
//
// Every call has a harmless answer, so that a console without a machine is
// no special case. Nothing can wake a sleep early (no key event comes in, no
// tone clock runs), so a sleep lasts until its deadline and passes at once.
// A program that waits for a key or for the tone player on this host waits
// for ever: give it a host that brings them (the headless host).
#pragma once

#include <algorithm>

#include "console/host.h"

namespace con {

class NullHost : public Host, public SpeakerSink {
 public:
  // con::Host
  Clocks now() override { return now_; }
  void sleepUntil(Clocks deadline, WaitReason) override { now_ = std::max(now_, deadline); }
  void screenChanged(const Screen&, ScreenMoment) override {}
  void toneClockStarted() override {}
  SpeakerSink& speaker() override { return *this; }
  // No one at a keyboard: an error report ends without waiting for a key.
  bool consoleIsInteractive() override { return false; }
  void programEnding(const Screen&) override {}

  // con::SpeakerSink
  void toneStarted(Clocks, std::uint16_t, std::uint16_t) override {}
  void playerStopped(Clocks) override {}

 private:
  Clocks now_ = 0;
};

}  // namespace con
