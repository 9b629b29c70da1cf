// The tone clock of the real-clock hosts: a timing thread that runs the tone player's ticks
// at absolute deadlines on the steady clock, whatever the audio device does.
//
// Constructed by the real-clock host when it attaches the console; the thread
// sleeps until started() and again whenever the player has stopped. It asks
// for a real-time priority (granted to root or through rtkit; where it is
// not, it runs at its ordinary one), so that a busy machine does not wake
// it late.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "console/host_port.h"
#include "host/realtime/lateness_counts.h"
#include "host/realtime/thread_priority.h"

namespace realtime {

class ToneClock {
 public:
  // `clock` gives the host's time in PIT clocks (the same as Host::now);
  // `onTick` runs after each tick (the host wakes the game thread there).
  ToneClock(con::ToneTicks player, std::function<con::Clocks()> clock,
            std::function<void()> onTick);
  ~ToneClock();  // stops and joins the thread
  ToneClock(const ToneClock&) = delete;
  ToneClock& operator=(const ToneClock&) = delete;
  // Host::toneClockStarted: the player has started; tick until it stops.
  void started();

  // For measurements: how late each tick ran against its deadline, the
  // worst so far and the count of ticks.
  std::int64_t ticksRun() const;
  con::Clocks latestTickLateness() const;
  // How late the thread woke for each tick it ran, counted in steps, and the
  // priority it got.
  LatenessCounts tickLateness() const;
  PriorityGranted priority() const;

 private:
  void run();

  con::ToneTicks player_;
  std::function<con::Clocks()> clock_;
  std::function<void()> onTick_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool startRequested_ = false;
  bool quit_ = false;
  std::int64_t ticks_ = 0;
  con::Clocks worstLateness_ = 0;
  LatenessCounts wakeLateness_;
  PriorityGranted priority_ = PriorityGranted::None;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace realtime
