#include "host/realtime/real_clock_host.h"

#include <algorithm>

#include "host/realtime/thread_priority.h"

namespace realtime {

namespace {

using Nanos = std::chrono::nanoseconds;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// Host time from the steady clock, rounded down, split so that nothing
// overflows for centuries of run time.
con::Clocks clocksFromNanos(std::int64_t ns) {
  return (ns / kNanosPerSecond) * con::kPitHz +
         (ns % kNanosPerSecond) * con::kPitHz / kNanosPerSecond;
}

// The steady-clock time of a host time, rounded up: a sleep never ends before it.
std::int64_t nanosFromClocks(con::Clocks c) {
  return (c / con::kPitHz) * kNanosPerSecond +
         ((c % con::kPitHz) * kNanosPerSecond + con::kPitHz - 1) / con::kPitHz;
}

// Deadlines further off than this sleep in steps, far from any overflow.
constexpr con::Clocks kLongestSleep = con::kPitHz * 3600;
// A wait for a key sleeps at least this long: every key event wakes it at
// once, so a pollKey wait loop loses no time by it, and the title screen's
// loop wakes 200 times a second rather than 1000.
constexpr con::Clocks kShortestKeyWait = con::clocksFromMs(5);

}  // namespace

RealClockHost::RealClockHost(int volume, Sound sound, std::function<void()> wakeMain,
                             std::function<void(const con::Screen&, con::RunEnd)> onProgramEnding)
    : wakeMain_(std::move(wakeMain)),
      onProgramEnding_(std::move(onProgramEnding)),
      audio_(std::make_unique<SdlAudioOutput>(volume, sound, [this] { return now(); })),
      snapshot_(std::make_unique<con::Screen>()) {}

RealClockHost::~RealClockHost() {
  toneClock_.reset();  // its thread stops before the audio goes
}

void RealClockHost::attach(con::Console& console) {
  toneClock_ = std::make_unique<ToneClock>(
      console.port().tones(), [this] { return now(); }, [this] { wakeGame(); });
}

con::Clocks RealClockHost::now() {
  const auto elapsed = std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now() - start_);
  return clocksFromNanos(elapsed.count());
}

void RealClockHost::sleepUntil(con::Clocks deadline, con::WaitReason why) {
  if (why == con::WaitReason::Key) deadline = std::max(deadline, now() + kShortestKeyWait);
  std::unique_lock lock(wakeMutex_);
  const std::uint64_t seen = wakeups_;
  for (;;) {
    if (closed_) {
      throw con::HostStop{con::RunEnd::Closed};
    }
    // The main thread asked for a frame while changes waited: hand them over
    // now, or they would not show until the game next draws.
    if (lastScreen_ && unpublished_.load() && frameWanted_.exchange(false)) {
      lock.unlock();
      publish(*lastScreen_, Snapshot::Running);
      lock.lock();
      continue;
    }
    const con::Clocks now_ = now();
    // The rest lasts until the program goes on: its drawing counts from here.
    lastRestAt_ = now_;
    if (wakeups_ != seen || now_ >= deadline) return;
    const con::Clocks until = std::min(deadline, now_ + kLongestSleep);
    wakeCv_.wait_until(lock, start_ + Nanos(nanosFromClocks(until)));
  }
}

void RealClockHost::screenChanged(const con::Screen& screen, con::ScreenMoment moment) {
  lastScreen_ = &screen;
  unpublished_.store(true);
  if (moment == con::ScreenMoment::Resting) {
    lastRestAt_ = now();
  } else {
    // Between two drawing operations of one step the picture may be half
    // done (the shooter erases a face and draws it again a few steps later):
    // the frame waits for the program's next rest, unless it has drawn for
    // longer than a frame without one.
    if (!frameWanted_.load() || now() - lastRestAt_ < kLongestDrawing) return;
  }
  if (frameWanted_.exchange(false)) publish(screen, Snapshot::Running);
}

void RealClockHost::publish(const con::Screen& screen, Snapshot kind) {
  const bool ended = kind == Snapshot::Final;
  unpublished_.store(false);
  bool fresh = false;
  {
    std::lock_guard lock(snapshotMutex_);
    // The console reports a change before every sleep, drawn or not: only a
    // screen that differs from the last one handed over makes a new frame.
    if (ended || !sameScreen(screen, *snapshot_)) {
      copyScreen(screen, *snapshot_);
      if (ended) snapshot_->programEnded = true;
      snapshotFresh_ = fresh = true;
    }
  }
  if (!fresh) {
    // Nothing to show: the next change is still wanted.
    frameWanted_.store(true);
    return;
  }
  if (ended) ended_.store(true, std::memory_order_release);
  if (!mainWakePosted_.exchange(true)) wakeMain_();
}

void RealClockHost::toneClockStarted() {
  if (toneClock_) toneClock_->started();
}

void RealClockHost::programStarting() {
  raiseThisThread(ThreadRole::Game);
}

void RealClockHost::programEnding(const con::Screen& screen, con::RunEnd how) {
  if (onProgramEnding_) onProgramEnding_(screen, how);
}

void RealClockHost::programEnded(const con::Screen& screen) {
  publish(screen, Snapshot::Final);
}

void RealClockHost::requestFrame() {
  frameWanted_.store(true);
  // Both flags are sequentially consistent: either the game thread sees the
  // request before it sleeps, or this sees its unpublished change and wakes it.
  if (unpublished_.load()) {
    std::lock_guard lock(wakeMutex_);
    wakeCv_.notify_all();
  }
}

bool RealClockHost::takeSnapshot(con::Screen& out) {
  mainWakePosted_.store(false);
  std::lock_guard lock(snapshotMutex_);
  if (!snapshotFresh_) return false;
  copyScreen(*snapshot_, out);
  snapshotFresh_ = false;
  return true;
}

void RealClockHost::wakeGame() {
  std::lock_guard lock(wakeMutex_);
  ++wakeups_;
  wakeCv_.notify_all();
}

void RealClockHost::stopProgram() {
  std::lock_guard lock(wakeMutex_);
  closed_ = true;
  wakeCv_.notify_all();
}

}  // namespace realtime
