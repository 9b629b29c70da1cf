#include "console/tones.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"

namespace con {

namespace {

// The PIT input divided by the frequency gives the pitch divisor; the divisor
// uses 1193180, two less than the clock itself, so high pitches sound a little
// sharp (14000 Hz gives 85, 14037 Hz).
constexpr std::int32_t kDivisorDividend = 1193180;
// Frequency 0 is a silent tone: a divisor far above hearing (about 66 kHz).
constexpr std::uint16_t kSilentDivisor = 18;
constexpr std::int16_t kLowestFrequency_Hz = 37;
// A duration counts in clock ticks; 22 of its units make 32 tone ticks once
// the half is added on (length = u + u / 2).
constexpr long double kUnitsPerClockTick = 22;
constexpr std::int64_t kLongestDuration = 65535;  // rounded clock ticks
constexpr std::int64_t kLargestUnits = 65535;
constexpr std::int64_t kLongestTone = 65535;  // tone ticks

// The line editor's beep when its line is full: a short, plain note that the
// editor does not wait for. About a quarter second (146 tone ticks) at 800 Hz.
constexpr std::int32_t kBeepFrequency_Hz = 800;
constexpr std::uint16_t kBeepToneTicks = 146;

// Rounds to the nearest whole number, a half to the even neighbour, as
// roundToInt does, but to a 32-bit integer: error 6 beyond it (and for a
// value that is not a number).
std::int64_t roundToLong(long double x, Loc where) {
  const long double r = std::nearbyintl(x);  // the default mode: nearest, ties to even
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) throw RunTimeError{error::kOverflow, where};
  return static_cast<std::int64_t>(r);
}

}  // namespace

bool TonePlayer::enqueue(QueuedTone tone) {
  std::lock_guard guard(lock_);
  const int waiting = tonesWaiting_.load(std::memory_order_relaxed);
  if (waiting >= kQueueCapacity) return false;
  queue_[(head_ + waiting) % kQueueCapacity] = tone;
  tonesWaiting_.store(static_cast<std::uint16_t>(waiting + 1), std::memory_order_release);
  return true;
}

bool TonePlayer::startIfStopped(Clocks at) {
  std::lock_guard guard(lock_);
  if (nextTickAt_.load(std::memory_order_relaxed) != kNever) return false;
  // The speaker goes on and the tone tick starts; its first tick is now.
  nextTickAt_.store(at, std::memory_order_release);
  tickLocked(at);
  return true;
}

void TonePlayer::tick() {
  std::lock_guard guard(lock_);
  const Clocks at = nextTickAt_.load(std::memory_order_relaxed);
  if (at == kNever) return;
  tickLocked(at);
}

bool TonePlayer::tickIfDue(Clocks due) {
  std::lock_guard guard(lock_);
  if (nextTickAt_.load(std::memory_order_relaxed) != due || due == kNever) return false;
  tickLocked(due);
  return true;
}

void TonePlayer::tickLocked(Clocks at) {
  lastEventAt_ = at;
  std::uint16_t remaining = ticksRemaining_.load(std::memory_order_relaxed);
  if (remaining != 0) {
    --remaining;
    ticksRemaining_.store(remaining, std::memory_order_release);
    if (remaining != 0) {
      nextTickAt_.store(at + kToneTickClocks, std::memory_order_release);
      return;
    }
  }
  const std::uint16_t waiting = tonesWaiting_.load(std::memory_order_relaxed);
  if (waiting == 0) {
    // The queue ran dry: the speaker goes off and the clock back to its rate.
    nextTickAt_.store(kNever, std::memory_order_release);
    speaker_.playerStopped(at);
    return;
  }
  const QueuedTone next = queue_[head_];
  head_ = (head_ + 1) % kQueueCapacity;
  tonesWaiting_.store(static_cast<std::uint16_t>(waiting - 1), std::memory_order_release);
  ticksRemaining_.store(next.length, std::memory_order_release);
  nextTickAt_.store(at + kToneTickClocks, std::memory_order_release);
  sounding_ = next.divisor;
  speaker_.toneStarted(at, next.divisor, next.length);
}

void TonePlayer::suspend(Clocks at) {
  std::lock_guard guard(lock_);
  // Ticks already due that the tone clock has not run yet (a late thread)
  // run first, so that the player stands exactly where `at` finds it.
  Clocks next = nextTickAt_.load(std::memory_order_relaxed);
  while (next != kNever && next <= at) {
    tickLocked(next);
    next = nextTickAt_.load(std::memory_order_relaxed);
  }
  if (next == kNever) return;
  if (at < lastEventAt_) at = lastEventAt_;
  suspended_ = true;
  suspendedTickIn_ = std::max<Clocks>(0, next - at);
  nextTickAt_.store(kNever, std::memory_order_release);
  lastEventAt_ = at;
  speaker_.playerStopped(at);
}

bool TonePlayer::resume(Clocks at) {
  std::lock_guard guard(lock_);
  if (!suspended_) return false;
  suspended_ = false;
  if (at < lastEventAt_) at = lastEventAt_;
  lastEventAt_ = at;
  nextTickAt_.store(at + suspendedTickIn_, std::memory_order_release);
  const std::uint16_t remaining = ticksRemaining_.load(std::memory_order_relaxed);
  if (remaining != 0) speaker_.toneStarted(at, sounding_, remaining);
  return true;
}

void TonePlayer::stop(Clocks at) {
  std::lock_guard guard(lock_);
  stopLocked(at);
}

void TonePlayer::stopLocked(Clocks at) {
  const bool wasRunning = nextTickAt_.load(std::memory_order_relaxed) != kNever;
  suspended_ = false;
  head_ = 0;
  tonesWaiting_.store(0, std::memory_order_release);
  ticksRemaining_.store(0, std::memory_order_release);
  nextTickAt_.store(kNever, std::memory_order_release);
  if (wasRunning) {
    // In the window the game thread's clock may read a hair before the tick
    // the tone clock has just run; the speaker's timeline stays in order.
    if (at < lastEventAt_) at = lastEventAt_;
    lastEventAt_ = at;
    speaker_.playerStopped(at);
  }
}

void Console::beep() {
  // Queued like a tone but never waited for: the editor goes on at once, and
  // a full queue simply leaves the beep out.
  const auto divisor = static_cast<std::uint16_t>(kDivisorDividend / kBeepFrequency_Hz);
  if (!tonePlayer_.enqueue({divisor, kBeepToneTicks})) return;
  if (tonePlayer_.startIfStopped(host_.now())) host_.toneClockStarted();
}

void Console::tone(std::int16_t frequency, float duration, Loc where) {
  beginOperation();
  if (duration < 0) throw RunTimeError{error::kIllegalFunctionCall, where};
  if (duration == 0) {
    tonePlayer_.stop(host_.now());
    return;
  }
  const std::int64_t wholeDuration = roundToLong(duration, where);
  if (wholeDuration > kLongestDuration) throw RunTimeError{error::kIllegalFunctionCall, where};
  std::int64_t units = roundToLong(kUnitsPerClockTick * static_cast<long double>(duration), where);
  if (units > kLargestUnits) units = kLargestUnits;
  if (units == 0) return;

  // Wait until at most one tone is queued and the sounding one has at most
  // one tick left. The host wakes this thread after every tick, so tone()
  // returns on the tick itself; the deadline only bounds the sleep. A tone
  // that has to wait is where the program rests (the flying shot stands on
  // the screen for that wait); one that goes on at once is only a step.
  const bool waits = (tonePlayer_.tonesWaiting() | tonePlayer_.ticksRemaining()) >= 2 &&
                     tonePlayer_.nextTickAt() != kNever;
  changed(waits ? ScreenMoment::Resting : ScreenMoment::Drawing);
  for (;;) {
    const unsigned busy = tonePlayer_.tonesWaiting() | tonePlayer_.ticksRemaining();
    if (busy < 2) break;
    const Clocks next = tonePlayer_.nextTickAt();
    if (next == kNever) break;  // the player stopped meanwhile: nothing to wait for
    rest(next + kToneTickClocks, WaitReason::Tone);
  }

  std::uint16_t divisor = kSilentDivisor;
  if (frequency != 0) {
    if (frequency < kLowestFrequency_Hz) throw RunTimeError{error::kIllegalFunctionCall, where};
    divisor = static_cast<std::uint16_t>(kDivisorDividend / frequency);
  }
  std::int64_t length = units + units / 2;
  if (length > kLongestTone) length = kLongestTone;

  const QueuedTone queued{divisor, static_cast<std::uint16_t>(length)};
  // A full queue cannot happen after the wait above; should it, wait for room.
  while (!tonePlayer_.enqueue(queued)) {
    const Clocks next = tonePlayer_.nextTickAt();
    rest(next == kNever ? host_.now() + kToneTickClocks : next + kToneTickClocks, WaitReason::Tone);
  }
  if (tonePlayer_.startIfStopped(host_.now())) host_.toneClockStarted();
}

}  // namespace con
