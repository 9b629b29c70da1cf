// The window's tone clock: a timing thread that runs the tone player's ticks
// at absolute deadlines on the steady clock, whatever the audio device does.
#pragma once

#include <functional>

#include "console/tones.h"

namespace sdlhost {

class ToneClock {
 public:
  // `clock` gives the host's time in PIT clocks (the same as Host::now);
  // `onTick` runs after each tick (the host wakes the game thread there).
  ToneClock(con::TonePlayer& player, std::function<con::Clocks()> clock,
            std::function<void()> onTick);
  ~ToneClock();  // stops and joins the thread
  // Host::toneClockStarted: the player has started; tick until it stops.
  void started();
};

}  // namespace sdlhost
