// The tone player: the queue of tones, tonesWaiting and ticksRemaining, and
// the player's step on every tone tick.
//
// Threads: tone() on the game thread queues tones and waits; the host's tone
// clock (a timing thread in the window, the virtual clock in headless runs)
// calls tick(). They share only the queue and the two counters.
#pragma once

#include <cstdint>

#include "console/host.h"

namespace con {

class TonePlayer {
 public:
  explicit TonePlayer(SpeakerSink& speaker) : speaker_(speaker) {}

  // Tone clock: the time of the next tick, or kNever while the player is not
  // running. Only the player itself changes it.
  Clocks nextTickAt() const;
  // Tone clock: runs the tick due at nextTickAt().
  void tick();

  // Game thread: stops the player at once (speaker off, queue emptied, both
  // counters 0). tone() with duration 0, and the end of the program.
  void stop(Clocks at);

 private:
  SpeakerSink& speaker_;
  // The rest is filled in by the tone work.
};

}  // namespace con
