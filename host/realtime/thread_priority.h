// The priority of the threads that keep time for the sound. On a busy machine
// a thread of ordinary priority may wake milliseconds late, long enough for
// a tone tick to reach the audio after its samples were sent, or for the
// tone player's short queue to run dry. Each thread asks for itself, from
// inside; where the system grants nothing (a user without the right, no
// rtkit), the thread goes on at its ordinary priority, silently.
#pragma once

namespace realtime {

enum class ThreadRole {
  // The tone clock: runs a tick every 1.7 ms, a few microseconds each.
  ToneClock,
  // The audio device's callback: renders a callback's samples, well under a
  // millisecond each.
  Audio,
  // The game: it waits in tone() for a tick and must queue the next tone
  // within about two ticks of it. It may compute for long stretches, so it
  // never gets a real-time class, only the strongest ordinary priority the
  // system grants.
  Game,
};

// What a thread got.
enum class PriorityGranted {
  None,      // its ordinary priority
  Nice,      // a higher ordinary priority (a negative nice value)
  RealTime,  // a real-time class (SCHED_FIFO)
};

// Raises the calling thread's priority for its role as far as the system
// allows, and names the thread for tools that list threads (ps, perf).
// Never fails; says nothing.
PriorityGranted raiseThisThread(ThreadRole role);

// The word for a PriorityGranted in figures: "none", "nice", "real-time".
const char* nameOf(PriorityGranted granted);

}  // namespace realtime
