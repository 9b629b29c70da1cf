// The tone player on a real tone clock thread while the game thread queues
// tones and waits: the lengths stay exact and nothing races (run under the
// thread sanitizer too).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/test_access.h"
#include "host/realtime/real_clock_host.h"
#include "host/realtime/tone_clock.h"

namespace {

using con::Clocks;
using con::kToneTickClocks;

// A host on the steady clock whose sleeps end early when the tone clock ticks,
// as the window's does.
class RealTimeHost : public con::Host, public con::SpeakerSink {
 public:
  struct Event {
    Clocks at;
    bool start;
    std::uint16_t length;
  };

  Clocks now() override {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count();
    return ns / 1'000'000'000 * con::kPitHz + ns % 1'000'000'000 * con::kPitHz / 1'000'000'000;
  }
  void sleepUntil(Clocks deadline, con::WaitReason) override {
    std::unique_lock lock(mutex_);
    const std::uint64_t seen = wakeups_;
    const Clocks ahead = std::max<Clocks>(0, deadline - now());
    wake_.wait_for(lock, std::chrono::microseconds(ahead * 1'000'000 / con::kPitHz + 1),
                   [&] { return wakeups_ != seen; });
  }
  void screenChanged(const con::Screen&, con::ScreenMoment) override {}
  void toneClockStarted() override { clock_->started(); }
  con::SpeakerSink& speaker() override { return *this; }
  void programEnding(const con::Screen&, con::RunEnd) override {}

  void toneStarted(Clocks at, std::uint16_t, std::uint16_t length) override {
    std::lock_guard lock(mutex_);
    events_.push_back({at, true, length});
  }
  void playerStopped(Clocks at) override {
    std::lock_guard lock(mutex_);
    events_.push_back({at, false, 0});
  }

  void wakeGame() {
    std::lock_guard lock(mutex_);
    ++wakeups_;
    wake_.notify_all();
  }
  void useClock(realtime::ToneClock& clock) { clock_ = &clock; }
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  realtime::ToneClock* clock_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t wakeups_ = 0;
  std::vector<Event> events_;
};

TEST(ToneThread, ARealToneClockKeepsEveryLengthExact) {
  RealTimeHost host;
  con::Console console(host, {"TEST    ", true});
  realtime::ToneClock clock(
      con::testing::access(console).tonePlayer(), [&] { return host.now(); },
      [&] { host.wakeGame(); });
  host.useClock(clock);

  std::vector<Clocks> returned;
  for (int round = 0; round < 3; ++round) {
    for (int i = 1; i <= 14; ++i) {
      console.tone(static_cast<std::int16_t>(100 * i), 0.025f);
      returned.push_back(host.now());
    }
    console.tone(500, 0.1f);
    console.tone(9000, 0.1f);
    console.tone(500, 1);
  }
  auto drain = [&] {
    while (con::testing::access(console).tonePlayer().running())
      host.sleepUntil(host.now() + 4 * kToneTickClocks, con::WaitReason::Tone);
  };
  drain();

  // Every tone sounds exactly its length: the next tone or the stop follows
  // on the tick it ends, however the game thread was scheduled.
  const std::vector<RealTimeHost::Event> played = host.events();
  int starts = 0;
  for (std::size_t i = 0; i < played.size(); ++i) {
    if (!played[i].start) continue;
    ++starts;
    ASSERT_LT(i + 1, played.size());
    EXPECT_EQ(played[i + 1].at - played[i].at, played[i].length * kToneTickClocks)
        << "tone " << starts;
  }
  EXPECT_EQ(starts, 3 * 17);
  ASSERT_FALSE(played.empty());
  EXPECT_FALSE(played.back().start);
  EXPECT_GE(clock.ticksRun(), 3 * (14 + 3 + 3 + 33) - 3);  // less the first ticks, run by tone()

  // A cut from the game thread while the clock thread runs: the speaker goes
  // off at once, the queued tone never starts.
  console.tone(500, 1);
  console.tone(500, 1);
  console.tone(0, 0);
  EXPECT_EQ(con::testing::access(console).tonePlayer().tonesWaiting(), 0);
  EXPECT_FALSE(con::testing::access(console).tonePlayer().running());
  host.sleepUntil(host.now() + 40 * kToneTickClocks, con::WaitReason::Pace);
  const std::vector<RealTimeHost::Event> after = host.events();
  ASSERT_GE(after.size(), played.size() + 2);
  EXPECT_TRUE(after[played.size()].start);
  EXPECT_FALSE(after.back().start);
  // The second tone starts only if the cut came late; and should this thread
  // wake more than a tick late on a busy machine, the queue runs dry first
  // and the second tone starts the player again: start, stop, start, stop.
  EXPECT_LE(after.size(), played.size() + 4);
  if (after.size() == played.size() + 4) {
    EXPECT_FALSE(after[played.size() + 1].start);
    EXPECT_TRUE(after[played.size() + 2].start);
  }
}

// Pause while a tone sounds on the real tone clock: the speaker goes off, the
// clock thread stops ticking, and after the key that ends the pause the tone
// sounds the rest of its length: both parts together are exactly its length.
TEST(ToneThread, APauseStopsTheToneClockAndTheToneGoesOnAfterIt) {
  RealTimeHost host;
  con::Console console(host, {"TEST    ", true});
  realtime::ToneClock clock(
      con::testing::access(console).tonePlayer(), [&] { return host.now(); },
      [&] { host.wakeGame(); });
  host.useClock(clock);
  console.tone(500, 3);  // 99 tone ticks, about 170 ms
  const std::uint16_t length = 99;
  host.sleepUntil(host.now() + con::clocksFromMs(40), con::WaitReason::Pace);
  console.port().postKey({con::kPauseKey, con::KeyAction::Press, std::nullopt});
  std::thread input([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    console.port().postKey({{45, false}, con::KeyAction::Press, std::nullopt});
    host.wakeGame();
  });
  const Clocks before = host.now();
  console.setScreenMode(0);  // the next operation pauses until the key
  const Clocks paused = host.now() - before;
  input.join();
  while (con::testing::access(console).tonePlayer().running())
    host.sleepUntil(host.now() + 4 * kToneTickClocks, con::WaitReason::Tone);

  EXPECT_GE(paused, con::clocksFromMs(140));
  EXPECT_TRUE(con::testing::access(console).keyBuffer().empty())
      << "the key that ended the pause is dropped";
  const std::vector<RealTimeHost::Event> played = host.events();
  ASSERT_EQ(played.size(), 4u);
  EXPECT_TRUE(played[0].start);
  EXPECT_FALSE(played[1].start);
  EXPECT_TRUE(played[2].start);
  EXPECT_FALSE(played[3].start);
  EXPECT_GE(played[2].at - played[1].at, con::clocksFromMs(140));
  EXPECT_EQ(played[2].length, length - (played[1].at - played[0].at) / kToneTickClocks);
  EXPECT_EQ((played[1].at - played[0].at) + (played[3].at - played[2].at),
            length * kToneTickClocks);
}

TEST(ToneThread, TheWindowHostPacesTonesOnTheDummyAudioDriver) {
  // The window's own host: its tone clock thread and its SDL sound, on the
  // driver that has no device behind it. tone() never returns before the
  // tick its rule names, and the player ends by itself.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  realtime::RealClockHost host(
      100, realtime::Sound::On, [] {}, nullptr);
  con::Console console(host, {"TEST    ", true});
  host.attach(console);
  // The player starts during the first call; read before it, so that a tick
  // of the tone clock that comes before this thread runs again cannot move
  // the start later than it was.
  const Clocks start = host.now();
  console.tone(500, 1);
  for (long n = 2; n <= 12; ++n) {
    console.tone(n % 2 ? 500 : 9000, 1);
    // Call n may return on tick 33 (n - 2) - 1 at the earliest (the third at
    // once, as one queued tone and one tick left give 1 | 1 < 2).
    EXPECT_GE(host.now(), start + (33 * std::max(1L, n - 2) - 1) * kToneTickClocks) << n;
  }
  while (con::testing::access(console).tonePlayer().running())
    host.sleepUntil(host.now() + 8 * kToneTickClocks, con::WaitReason::Tone);
  EXPECT_GE(host.now(), start + 12 * 33 * kToneTickClocks);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
