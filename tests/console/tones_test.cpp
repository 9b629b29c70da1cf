// The tone player and tone(): lengths, pacing and failures on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "console/test_access.h"
#include "host/headless/headless_host.h"

namespace {

using con::Clocks;
using con::kToneTickClocks;

// Plays tones through a console on the headless host and compares the speaker events and return
// times with exact tick counts. The fixture registers Recorder as a speaker listener, so a tone's
// start and the player's stop each arrive as a SpeakerEvent stamped in clocks. A typical test
// calls the fixture's tone(), which gives the virtual time of return, then drain() so that the
// queue plays out before the events are compared. The tests of failures and of the queue limit
// also look at the error number or at the player itself.
constexpr Clocks tick(Clocks n) {
  return n * kToneTickClocks;
}

struct SpeakerEvent {
  Clocks at;
  bool start;  // false: the player stopped
  std::uint16_t divisor;
  std::uint16_t length;
  // Whole event lists are compared with this, so a wrong time, divisor or length fails a test just
  // as a missing event does.
  bool operator==(const SpeakerEvent&) const = default;
};

SpeakerEvent started(Clocks at, std::uint16_t divisor, std::uint16_t length) {
  return {at, true, divisor, length};
}
// Divisor and length are zero because a stop carries neither; both sides of a comparison build
// stops here, so they match on time alone.
SpeakerEvent stopped(Clocks at) {
  return {at, false, 0, 0};
}

std::ostream& operator<<(std::ostream& os, const SpeakerEvent& e) {
  // The time prints as whole ticks plus leftover clocks: a stop at tick(33) reads stop@33t+0, and
  // a nonzero remainder shows an event off the tick grid counted from zero.
  if (!e.start) return os << "stop@" << e.at / kToneTickClocks << "t+" << e.at % kToneTickClocks;
  return os << "start@" << e.at / kToneTickClocks << "t+" << e.at % kToneTickClocks << "(divisor "
            << e.divisor << ", length " << e.length << ")";
}

struct Recorder : con::SpeakerSink {
  std::vector<SpeakerEvent> events;
  void toneStarted(Clocks at, std::uint16_t divisor, std::uint16_t length) override {
    events.push_back(started(at, divisor, length));
  }
  void playerStopped(Clocks at) override { events.push_back(stopped(at)); }
};

// A console on the headless host with its speaker recorded.
struct ToneBench : ::testing::Test {
  // Must stay above console, whose initializer takes it: members are constructed in declaration
  // order.
  headless::HeadlessHost host;
  con::Console console{host, {"TEST    ", true}};
  Recorder speaker;
  ToneBench() {
    host.attach(console);
    host.addSpeakerListener(&speaker);
  }
  // tone(), and the virtual time at which it returned.
  Clocks tone(std::int16_t frequency, float duration) {
    console.tone(frequency, duration);
    return host.now();
  }
  // Lets the virtual clock run on until the player has nothing left.
  void drain() { console.sleepUntil(host.now() + tick(70000), con::WaitReason::Pace); }
  // The run-time error number tone() stops with, if any.
  std::optional<int> errorOf(std::int16_t frequency, float duration) {
    // Only RunTimeError becomes a number; another exception type leaves this method and fails the
    // test.
    try {
      console.tone(frequency, duration);
    } catch (const con::RunTimeError& e) {
      return e.number;
    }
    return std::nullopt;
  }
};

TEST_F(ToneBench, TwoOneTickCallsBackToBackSoundWithoutAGap) {
  EXPECT_EQ(tone(500, 1), 0);
  // The wait comes before queueing and ends once tones waiting | ticks left is below 2. With none
  // waiting that is at tick 32, when 0 | 1 = 1; a tick earlier 0 | 2 = 2 still holds the call.
  EXPECT_EQ(tone(500, 1), tick(32));  // the first has one tick left
  drain();
  EXPECT_EQ(speaker.events,
            (std::vector{started(0, 2386, 33), started(tick(33), 2386, 33), stopped(tick(66))}));
}

TEST_F(ToneBench, FourteenShortTonesInALoopEachSoundOneTick) {
  std::vector<Clocks> returned;
  for (int i = 0; i < 14; ++i) returned.push_back(tone(100, 0.025f));
  drain();
  // Three fit at once (one sounding, two queued as 1 | 1 < 2); after that each
  // call is held back by one tone tick.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(returned[i], tick(std::max(0, i - 2))) << "call " << i;
  std::vector<SpeakerEvent> expected;
  for (int i = 0; i < 14; ++i) expected.push_back(started(tick(i), 11931, 1));
  expected.push_back(stopped(tick(14)));
  EXPECT_EQ(speaker.events, expected);
}

TEST_F(ToneBench, ADurationTooShortForATickNeitherSoundsNorWaits) {
  tone(500, 1);
  tone(500, 1);
  const Clocks before = host.now();
  EXPECT_EQ(tone(440, 0.01f), before);
  EXPECT_EQ(tone(440, 0.0227f), before);  // 22 x 0.0227 is just under a half
  // The one waiting is the second 500 Hz tone, so neither short call was queued.
  EXPECT_EQ(con::testing::access(console).tonePlayer().tonesWaiting(), 1);
  drain();
  EXPECT_EQ(speaker.events.size(), 3u);
}

TEST_F(ToneBench, TheShortestDurationGivingATickGivesOneTick) {
  tone(440, 0.0228f);
  drain();
  EXPECT_EQ(speaker.events, (std::vector{started(0, 2711, 1), stopped(tick(1))}));
}

TEST_F(ToneBench, DurationZeroCutsTheSoundingToneAndDropsTheQueue) {
  tone(500, 1);
  tone(500, 1);
  EXPECT_EQ(tone(440, 0), tick(32));
  EXPECT_EQ(con::testing::access(console).tonePlayer().tonesWaiting(), 0);
  EXPECT_EQ(con::testing::access(console).tonePlayer().ticksRemaining(), 0);
  EXPECT_FALSE(con::testing::access(console).tonePlayer().running());
  drain();
  // The stop falls at tick 32, one tick before the first tone's end, and the second tone leaves no
  // start.
  EXPECT_EQ(speaker.events, (std::vector{started(0, 2386, 33), stopped(tick(32))}));
}

TEST_F(ToneBench, DurationZeroWhileSilentChangesNothing) {
  EXPECT_EQ(tone(-5, 0), 0);  // the frequency is not looked at
  drain();
  EXPECT_TRUE(speaker.events.empty());
}

// The silence is an ordinary 33-tick entry with divisor 18. At 1193182 / 18, about 66 kHz, it is
// far above hearing, yet it takes queue time like another tone.
TEST_F(ToneBench, FrequencyZeroIsSilentAndPacesTheNextTone) {
  tone(0, 1);
  EXPECT_EQ(tone(500, 1), tick(32));
  drain();
  EXPECT_EQ(speaker.events,
            (std::vector{started(0, 18, 33), started(tick(33), 2386, 33), stopped(tick(66))}));
}

TEST_F(ToneBench, LengthsAndDivisors) {
  struct Case {
    std::int16_t frequency;
    float duration;
    std::uint16_t divisor;
    std::uint16_t length;
  };
  // The divisor is 1193182 / frequency cut to a whole number: 440 gives 2711.8, so 2711. The
  // length starts from u = 22 x duration, rounded with halves going to the even neighbour, then
  // takes u x 3 / 2 cut down: 0.1 gives 2.2, u = 2, length 3; 2.5 gives u = 55, then 82.5, so 82.
  const Case cases[] = {
      {37, 1, 32248, 33},         // the lowest frequency that plays
      {14000, 0.1f, 85, 3},       // sounds at 1193182 / 85, about 14037 Hz
      {32767, 0.03f, 36, 1},      // the highest
      {9000, 0.1f, 132, 3},       //
      {3000, 2, 397, 66},         //
      {500, 0.2f, 2386, 6},       //
      {440, 0.25f, 2711, 9},      // u = 5.5 goes to 6
      {440, 0.75f, 2711, 24},     // u = 16.5 goes to 16
      {440, 2.5f, 2711, 82},      // u = 55
      {440, 65535, 2711, 65535},  // u and the length both capped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frequency << " Hz for " << c.duration);
    // Stopping first lets each case start at once instead of waiting for the last one. The clear
    // must follow, since the stop itself records an event.
    con::testing::access(console).tonePlayer().stop(host.now());
    speaker.events.clear();
    tone(c.frequency, c.duration);
    ASSERT_FALSE(speaker.events.empty());
    // The expected time is taken from the event itself, so only the kind, divisor and length are
    // really checked.
    EXPECT_EQ(speaker.events.front(), started(speaker.events.front().at, c.divisor, c.length));
  }
  EXPECT_NEAR(1193182.0 / 85, 14037.4, 0.1);
}

TEST_F(ToneBench, BadArgumentsFailWithIllegalFunctionCall) {
  struct Case {
    std::int16_t frequency;
    float duration;
    std::optional<int> error;
  };
  // Error 5 marks a value out of range and 6 a rounding that overflows. A negative duration is
  // refused before it is rounded: -0.001 would round to zero, and -INFINITY gives 5 where NAN
  // gives 6.
  const Case cases[] =
      {
          {36, 1, 5},          {1, 1, 5},           {-1, 1, 5},        {-32768, 1, 5},
          {37, 1, {}},         {440, -1, 5},        {440, -0.001f, 5}, {440, 70000, 5},
          {440, 65535.5f, 5},  // rounds to 65536 (a half goes to the even neighbour)
          {440, 65535.4f, {}}, {440, 3e9f, 6},  // the rounding itself overflows
          {440, NAN, 6},       {440, -INFINITY, 5},
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frequency << " Hz for " << c.duration);
    con::testing::access(console).tonePlayer().stop(host.now());
    speaker.events.clear();
    EXPECT_EQ(errorOf(c.frequency, c.duration), c.error);
    // A failing call queues nothing.
    if (c.error) {
      EXPECT_TRUE(speaker.events.empty());
    }
  }
}

// The clock tells the order: it still reads 0 after a bad duration, but tick 32 after a bad
// frequency, which has by then sat through the whole wait.
TEST_F(ToneBench, DurationErrorsComeBeforeTheWaitAndFrequencyErrorsAfterIt) {
  tone(500, 1);  // sounding, 33 ticks left
  EXPECT_EQ(errorOf(440, -1), 5);
  EXPECT_EQ(host.now(), 0);
  EXPECT_EQ(errorOf(440, 70000), 5);
  EXPECT_EQ(host.now(), 0);
  EXPECT_EQ(errorOf(36, 1), 5);
  EXPECT_EQ(host.now(), tick(32));
  EXPECT_EQ(con::testing::access(console).tonePlayer().tonesWaiting(), 0);
}

TEST_F(ToneBench, StopWhileSilentWritesNothingAndARestartTicksFromItsOwnStart) {
  con::testing::access(console).tonePlayer().stop(0);
  console.sleepUntil(1000, con::WaitReason::Pace);
  tone(500, 0.1f);
  drain();
  // The stop lies three ticks after clock 1000, so ticks are counted from the player's start and
  // not from clock zero.
  EXPECT_EQ(speaker.events, (std::vector{started(1000, 2386, 3), stopped(1000 + tick(3))}));
}

TEST_F(ToneBench, TheQueueHoldsAtMost38Tones) {
  tone(500, 1);
  tone(500, 1);
  // Calls the player directly, because tone() would wait for room. One tone already waits, so the
  // loop offers three more than fit, and the surplus is dropped.
  for (int i = 0; i < con::TonePlayer::kQueueCapacity + 2; ++i)
    con::testing::access(console).tonePlayer().enqueue({1491, 146});
  EXPECT_EQ(con::testing::access(console).tonePlayer().tonesWaiting(),
            con::TonePlayer::kQueueCapacity);
  EXPECT_EQ(host.now(), tick(32));  // queueing never waits
}

TEST_F(ToneBench, TheEndOfTheProgramCutsTheSoundingTone) {
  const con::RunEnd end = console.run([](con::Console& c) {
    c.tone(500, 1);
    c.tone(500, 1);
    c.endProgram();
  });
  EXPECT_EQ(end, con::RunEnd::Program);
  EXPECT_FALSE(con::testing::access(console).tonePlayer().running());
  // The second call returns at tick 32 and the program ends there, so the first tone loses its
  // last tick and the queued one never starts.
  EXPECT_EQ(speaker.events, (std::vector{started(0, 2386, 33), stopped(tick(32))}));
}

}  // namespace
