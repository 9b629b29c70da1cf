// Where key events take effect: the keyboard's Pause rules, and the console's
// inbox, whose keys the game thread takes in at counted points of the program
// (operation boundaries and waits), so that a watcher can stamp each exactly.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "console/scan_codes.h"
#include "console/test_access.h"
#include "tests/console/text_test_keys.h"
#include "tests/support/headless_console.h"

namespace {

using con::KeyAction;
using con::PcKey;

constexpr PcKey kLeftCtrl{con::scan::kCtrl, false};
constexpr PcKey kNumLock{con::scan::kNumLock, false};
constexpr PcKey kLeftShift{con::scan::kLeftShift, false};
// Scan code 45 types "x" in the US layout. The second member tells the extended keys from the
// others.
constexpr PcKey kLetterX{45, false};

struct Step {
  PcKey key;
  KeyAction action;
};

TEST(KeyboardPause, WhatPausesAndWhatEndsThePause) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool paused;
    int buffered;  // key buffer entries made
  };
  // In the last case X is pressed twice: the first press only ends the pause and is dropped, the
  // second makes the one entry counted.
  const std::vector<Case> cases = {
      {"Pause", {{con::kPauseKey, KeyAction::Press}}, true, 0},
      {"its release and repeat do nothing more",
       {{con::kPauseKey, KeyAction::Press},
        {con::kPauseKey, KeyAction::Repeat},
        {con::kPauseKey, KeyAction::Release}},
       true,
       0},
      {"Ctrl+NumLock", {{kLeftCtrl, KeyAction::Press}, {kNumLock, KeyAction::Press}}, true, 0},
      {"Ctrl+Pause is Break, not a pause",
       {{kLeftCtrl, KeyAction::Press}, {con::kPauseKey, KeyAction::Press}},
       false,
       0},
      {"Shift and the locks do not end it",
       {{con::kPauseKey, KeyAction::Press},
        {kLeftShift, KeyAction::Press},
        {kLeftShift, KeyAction::Release},
        {{con::scan::kCapsLock, false}, KeyAction::Press}},
       true,
       0},
      {"another key ends it and is dropped",
       {{con::kPauseKey, KeyAction::Press}, {kLetterX, KeyAction::Press}},
       false,
       0},
      {"the next key goes on as usual",
       {{con::kPauseKey, KeyAction::Press},
        {kLetterX, KeyAction::Press},
        {kLetterX, KeyAction::Release},
        {kLetterX, KeyAction::Press}},
       false,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so no pause, held key or buffered entry carries over to the next.
    con::KeyBuffer buffer;
    con::TrapTable traps;
    con::Keyboard keyboard(buffer, traps);
    for (const Step& s : c.steps) keyboard.keyEvent({s.key, s.action, std::nullopt});
    EXPECT_EQ(keyboard.paused(), c.paused);
    // Counted by emptying the buffer, which belongs to this case alone.
    int buffered = 0;
    while (buffer.pop()) ++buffered;
    EXPECT_EQ(buffered, c.buffered);
    // This covers Ctrl+NumLock too: there the press pauses and must not toggle the lock as well.
    EXPECT_FALSE(keyboard.numLock()) << "NumLock never toggles here";
  }
}

TEST(KeyboardPause, CtrlOrAltHeldWhenThePressTakesEffectDropsTheLayoutsCharacter) {
  con::KeyBuffer buffer;
  con::TrapTable traps;
  con::Keyboard keyboard(buffer, traps);
  const con::PcKeyEvent layoutC{{46, false}, KeyAction::Press, 'c', true};
  keyboard.keyEvent(layoutC);
  keyboard.keyEvent({kLeftCtrl, KeyAction::Press, std::nullopt});
  // The same event as before, but Ctrl is down by now. The modifiers count when the press takes
  // effect, so the host's 'c' gives way to 3, C being the third letter.
  keyboard.keyEvent(layoutC);
  EXPECT_EQ(buffer.pop()->character, 'c');
  EXPECT_EQ(buffer.pop()->character, 3) << "Ctrl+C as the PC types it";
}

// Records where every key took effect.
class Stamps : public con::OperationWatcher {
 public:
  // Called on the game thread as it takes a key in, releases included, so the list needs no lock.
  void keyTakenIn(const con::PcKeyEvent& event, std::uint64_t position) override {
    taken.push_back({event.key, position});
  }
  std::uint64_t positionReached(std::uint64_t, con::IntakePoint) override {
    return con::kNoPosition;
  }
  struct Taken {
    PcKey key;
    std::uint64_t position;
  };
  std::vector<Taken> taken;
};

TEST(KeyIntake, APostedKeyTakesEffectAtTheNextOperation) {
  test_support::HeadlessConsole t;
  Stamps stamps;
  t.console.port().watchOperations(&stamps, con::kNoPosition);
  t.console.setScreenMode(0);
  t.console.port().postKey({kLetterX, KeyAction::Press, std::nullopt});
  EXPECT_TRUE(con::testing::access(t.console).keyBuffer().empty())
      << "not before the program's next operation";
  EXPECT_EQ(t.console.pollKey(), "x");
  ASSERT_EQ(stamps.taken.size(), 1u);
  EXPECT_EQ(stamps.taken[0].position, 1u) << "after the first operation, before the second";
}

// A paused program stands still: its own clock leaves the paused time out,
// so that a game's pace goes on from where it was.
TEST(KeyIntake, TheProgramsClockLeavesThePausedTimeOut) {
  test_support::HeadlessConsole t;
  texttest::Typist(t.host, 100).press(con::kPauseKey);
  texttest::Typist(t.host, 600).press(kLetterX);  // ends the pause, and is dropped
  t.console.waitUntil(con::clocksFromMs(1000));
  EXPECT_NEAR(static_cast<double>(con::msFromClocks(t.host.now())), 1500, 2);
  EXPECT_GE(t.console.now(), con::clocksFromMs(1000));
  EXPECT_LT(t.console.now(), con::clocksFromMs(1001));
  EXPECT_TRUE(t.console.pollKey().empty());
}

// The input side posts presses while the game thread polls: every press is
// taken in once, in order, stamped with counts that never go back, and
// polled at or after the count it was stamped with.
TEST(KeyIntakeThread, PostedKeysAreStampedWhereTheyTookEffect) {
  test_support::HeadlessConsole t;
  Stamps stamps;
  t.console.port().watchOperations(&stamps, con::kNoPosition);
  constexpr int kPresses = 5000;
  std::atomic<bool> done{false};
  std::thread input([&] {
    for (int i = 0; i < kPresses; ++i) {
      t.console.port().postKey({kLetterX, KeyAction::Press, std::nullopt});
      t.console.port().postKey({kLetterX, KeyAction::Release, std::nullopt});
      if (i % 16 == 0) std::this_thread::yield();
    }
    done.store(true);
  });
  int polled = 0;
  std::uint64_t lastPollAt = 0;
  bool polledAfterStamp = true;
  for (int idle = 0; idle < 3;) {
    const bool finished = done.load();
    // Another operation between the polls: no wait loop, no rests.
    t.console.setScreenMode(0);
    const std::string key = t.console.pollKey();
    if (!key.empty()) {
      ++polled;
      lastPollAt = t.console.operationCount();
      const std::size_t index = static_cast<std::size_t>(polled - 1) * 2;
      if (index < stamps.taken.size())
        polledAfterStamp = polledAfterStamp && stamps.taken[index].position < lastPollAt;
    }
    if (finished && key.empty()) ++idle;
  }
  input.join();
  EXPECT_EQ(stamps.taken.size(), 2u * kPresses);
  bool ordered = true;
  for (std::size_t i = 1; i < stamps.taken.size(); ++i)
    ordered = ordered && stamps.taken[i].position >= stamps.taken[i - 1].position;
  EXPECT_TRUE(ordered);
  EXPECT_TRUE(polledAfterStamp);
  EXPECT_GT(polled, 0);
  EXPECT_LE(polled, kPresses);  // a full buffer drops some
}

}  // namespace
