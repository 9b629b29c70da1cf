// A program that does nothing but dispatch waits for a trap key: after 1000
// dispatch points in a row with nothing to dispatch and no other operation
// between them, each further one rests a turn of a wait loop. What ends such
// a run, and what does not, decides where a headless clock first moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/scan_codes.h"
#include "tests/support/headless_console.h"

namespace {

using con::Clocks;

constexpr int kRun = 1000;
constexpr con::PcKey kKeypadLeft{con::scan::kLeft, false};
constexpr con::PcKey kLetterA{30, false};
constexpr con::PcKey kEnter{28, false};
constexpr int kLeftSlot = 12;

void tap(con::Console& c, con::PcKey key) {
  c.takeKey({key, con::KeyAction::Press, std::nullopt});
  c.takeKey({key, con::KeyAction::Release, std::nullopt});
}

void idleDispatches(con::Console& c, int count) {
  for (int i = 0; i < count; ++i) c.dispatchTraps();
}

// Dispatch points until one of them rests (the clock moves); how many it took.
int dispatchesUntilTheFirstRest(test_support::HeadlessConsole& t) {
  const Clocks before = t.host.now();
  for (int made = 1; made <= 10 * kRun; ++made) {
    t.console.dispatchTraps();
    if (t.host.now() != before) return made;
  }
  return -1;
}

TEST(DispatchWaitLoop, WhatEndsARunOfIdleDispatchPoints) {
  struct Case {
    std::string name;
    std::function<void(test_support::HeadlessConsole&)> before;
    int dispatchesUntilRest;
  };
  const std::vector<Case> cases = {
      {"a console that has done nothing yet", [](auto&) {}, kRun},
      {"idle dispatch points go on counting", [](auto& t) { idleDispatches(t.console, 400); },
       kRun - 400},
      {"any other operation ends the run",
       [](auto& t) {
         idleDispatches(t.console, 400);
         (void)t.console.nextRandom();
       },
       kRun},
      {"a dispatch point that runs a handler ends it",
       [](auto& t) {
         t.console.setTrapHandler(kLeftSlot, [] {});
         t.console.enableTrap(kLeftSlot);
         idleDispatches(t.console, 400);
         tap(t.console, kKeypadLeft);
         t.console.dispatchTraps();
       },
       kRun},
      {"so does one that finds a press for a slot with no handler",
       [](auto& t) {
         t.console.enableTrap(kLeftSlot);
         idleDispatches(t.console, 400);
         tap(t.console, kKeypadLeft);
         t.console.dispatchTraps();
       },
       kRun},
      {"the keys the line editor takes are one operation each, and end it too",
       [](auto& t) {
         idleDispatches(t.console, 400);
         tap(t.console, kLetterA);
         tap(t.console, kEnter);
         EXPECT_EQ(t.console.inputLine("?"), "a");
       },
       kRun},
      {"a pollKey loop whose turns the host passed over",
       [](auto& t) {
         t.host.addEvent({con::clocksFromMs(90'000),
                          con::PcKeyEvent{kLetterA, con::KeyAction::Press, std::nullopt},
                          {}});
         const std::uint64_t before = t.console.operationCount();
         while (t.console.pollKey().empty()) {
         }
         // Far more looks than pollKey calls: the turns passed over count.
         ASSERT_GT(t.console.operationCount() - before, 80'000U);
       },
       kRun},
      {"a loop of dispatch points that waited, and ran its handler",
       [](auto& t) {
         bool ran = false;
         t.console.setTrapHandler(kLeftSlot, [&ran] { ran = true; });
         t.console.enableTrap(kLeftSlot);
         t.host.addEvent({con::clocksFromMs(90'000),
                          con::PcKeyEvent{kKeypadLeft, con::KeyAction::Press, std::nullopt},
                          {}});
         while (!ran) t.console.dispatchTraps();
         ASSERT_EQ(t.host.now(), con::clocksFromMs(90'000));
       },
       kRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::HeadlessConsole t;
    c.before(t);
    EXPECT_EQ(dispatchesUntilTheFirstRest(t), c.dispatchesUntilRest);
  }
}

TEST(DispatchWaitLoop, OnceRestingEveryIdleDispatchPointRestsATurn) {
  test_support::HeadlessConsole t;
  idleDispatches(t.console, kRun);
  const Clocks turn = con::clocksFromMs(1);
  ASSERT_EQ(t.host.now(), turn);
  for (int more = 1; more <= 5; ++more) {
    t.console.dispatchTraps();
    EXPECT_EQ(t.host.now(), (more + 1) * turn) << more;
  }
  // Another operation, and the next run is a whole one again.
  (void)t.console.nextRandom();
  const Clocks resting = t.host.now();
  idleDispatches(t.console, kRun - 1);
  EXPECT_EQ(t.host.now(), resting);
  t.console.dispatchTraps();
  EXPECT_EQ(t.host.now(), resting + turn);
}

}  // namespace
