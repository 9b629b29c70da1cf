// The tone player: the queue of tones, tonesWaiting and ticksRemaining, and
// the player's step on every tone tick.
//
// Threads: tone() on the game thread queues tones and waits; the host's tone
// clock (a timing thread in the window, the virtual clock in headless runs)
// calls tick(). They share only the queue, the two counters and the running
// state. Queueing (with its count) and each tick are atomic with respect to
// each other under one small lock; the counters are also atomics, so that
// tone()'s wait reads them without taking the lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "console/host.h"

namespace con {

// One queued tone: a pitch divisor of 1193182 Hz and a length in tone ticks.
struct QueuedTone {
  std::uint16_t divisor = 0;
  std::uint16_t length = 0;
};

class TonePlayer {
 public:
  // The queue holds at most this many tones not yet begun.
  static constexpr int kQueueCapacity = 38;

  explicit TonePlayer(SpeakerSink& speaker) : speaker_(speaker) {}

  // Tone clock: the time of the next tick, or kNever while the player is not
  // running. Only the player itself changes it.
  Clocks nextTickAt() const { return nextTickAt_.load(std::memory_order_acquire); }
  // Tone clock: runs the tick due at nextTickAt(); does nothing while stopped.
  void tick();
  // Tone clock (window): runs the tick only if it is still the one due at
  // `due`; a player stopped and started again meanwhile has a new schedule.
  // Returns whether it ran.
  bool tickIfDue(Clocks due);

  // Game thread (tone(), beep()): appends a tone and counts it in
  // tonesWaiting, together. Returns false, queueing nothing, when the queue is
  // full.
  bool enqueue(QueuedTone tone);
  // Game thread: starts the player if it is not running, at `at`: the first
  // tick runs at once, later ones every tone tick after it. Returns true when
  // it started the player (the host's tone clock must then be told).
  bool startIfStopped(Clocks at);

  // Game thread: stops the player at once (speaker off, queue emptied, both
  // counters 0). tone() with duration 0, the shooter's reset, and the end of
  // the program. Writes the speaker's stop only if the player was running.
  void stop(Clocks at);

  // Game thread: the program pauses. The speaker goes off and the player
  // stands still, keeping its queue, the sounding tone's remaining ticks and
  // the time left to its next tick. Does nothing while it is not running.
  void suspend(Clocks at);
  // Game thread: the pause ended at `at`. The player goes on from where it
  // stood; the tone that was sounding starts again for its remaining ticks.
  // Returns true when the player runs again (the host's tone clock must then
  // be told).
  bool resume(Clocks at);

  // Read by tone()'s wait, from the game thread, without the lock.
  std::uint16_t tonesWaiting() const { return tonesWaiting_.load(std::memory_order_acquire); }
  std::uint16_t ticksRemaining() const { return ticksRemaining_.load(std::memory_order_acquire); }
  bool running() const { return nextTickAt() != kNever; }

 private:
  // The player's two steps at `at`; the caller holds the lock.
  void tickLocked(Clocks at);
  void stopLocked(Clocks at);

  SpeakerSink& speaker_;
  mutable std::mutex lock_;
  std::array<QueuedTone, kQueueCapacity> queue_{};
  int head_ = 0;  // the first tone not yet begun
  std::atomic<std::uint16_t> tonesWaiting_{0};
  std::atomic<std::uint16_t> ticksRemaining_{0};
  // kNever while the player is not running (the speaker is off).
  std::atomic<Clocks> nextTickAt_{kNever};
  // The time of the last speaker event, so that a stop requested from the
  // game thread never lands before a tick the tone clock has already run.
  Clocks lastEventAt_ = 0;
  // The divisor of the tone sounding now, for a resume.
  std::uint16_t sounding_ = 0;
  // While suspended: the time that was left to the next tick.
  bool suspended_ = false;
  Clocks suspendedTickIn_ = 0;
};

}  // namespace con
