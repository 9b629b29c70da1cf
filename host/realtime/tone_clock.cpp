#include "host/realtime/tone_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace realtime {

namespace {

// The host's clock and the steady clock run together, so a deadline in
// clocks becomes a steady time by the distance from now: the deadlines stay
// absolute and nothing drifts, whatever the lateness of one wake-up.
std::chrono::steady_clock::time_point steadyTimeOf(con::Clocks deadline, con::Clocks now) {
  const con::Clocks ahead = std::max<con::Clocks>(0, deadline - now);
  const auto ns = std::chrono::nanoseconds((ahead / con::kPitHz) * 1'000'000'000 +
                                           (ahead % con::kPitHz) * 1'000'000'000 / con::kPitHz);
  return std::chrono::steady_clock::now() + ns;
}

}  // namespace

ToneClock::ToneClock(con::ToneTicks player, std::function<con::Clocks()> clock,
                     std::function<void()> onTick)
    : player_(player),
      clock_(std::move(clock)),
      onTick_(std::move(onTick)),
      thread_([this] { run(); }) {}

ToneClock::~ToneClock() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // SOUND_FIGURES=1: how the thread kept time, for measuring a real run.
  if (std::getenv("SOUND_FIGURES") != nullptr)
    std::fprintf(stderr, "tone clock: %s priority, %lld ticks, woke late: %s\n", nameOf(priority_),
                 static_cast<long long>(ticks_), wakeLateness_.text().c_str());
}

void ToneClock::started() {
  {
    std::lock_guard lock(mutex_);
    startRequested_ = true;
  }
  wake_.notify_all();
}

std::int64_t ToneClock::ticksRun() const {
  std::lock_guard lock(mutex_);
  return ticks_;
}

con::Clocks ToneClock::latestTickLateness() const {
  std::lock_guard lock(mutex_);
  return worstLateness_;
}

LatenessCounts ToneClock::tickLateness() const {
  std::lock_guard lock(mutex_);
  return wakeLateness_;
}

PriorityGranted ToneClock::priority() const {
  std::lock_guard lock(mutex_);
  return priority_;
}

void ToneClock::run() {
  const PriorityGranted granted = raiseThisThread(ThreadRole::ToneClock);
  std::unique_lock lock(mutex_);
  priority_ = granted;
  for (;;) {
    // Asleep while the player is stopped; started() or the end wakes it.
    wake_.wait(lock, [&] { return quit_ || startRequested_ || player_.running(); });
    if (quit_) return;
    startRequested_ = false;
    for (;;) {
      const con::Clocks due = player_.nextTickAt();
      if (due == con::kNever || quit_) break;
      // A wait on the condition variable, not a plain sleep, so that the
      // end of the program does not wait for the next tick.
      const auto at = steadyTimeOf(due, clock_());
      if (wake_.wait_until(lock, at, [&] { return quit_; })) return;
      const con::Clocks woke = clock_();
      if (woke < due) continue;  // woken a hair early: sleep the rest
      lock.unlock();
      const bool ran = player_.tickIfDue(due);
      if (ran) onTick_();
      const con::Clocks late = clock_() - due;
      lock.lock();
      if (!ran) continue;
      ++ticks_;
      worstLateness_ = std::max(worstLateness_, late);
      wakeLateness_.add(static_cast<double>(woke - due) * 1000 / con::kPitHz);
    }
  }
}

}  // namespace realtime
