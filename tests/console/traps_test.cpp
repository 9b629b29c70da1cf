// The trap table: which presses each slot captures, and how dispatchTraps
// serves the captured events. The capturing side is driven as the host drives
// it: TrapTable::capture with the press's shift byte for the table's own
// rules, Keyboard::keyEvent where the key buffer and the shift state matter,
// and console-script runs of the fixtures in tests/fixtures/traps/.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/scan_codes.h"
#include "console/test_access.h"
#include "host/headless/headless_host.h"

namespace {

using namespace std::literals;
using con::PcKey;
using con::TrapState;

namespace scan = con::scan;
constexpr PcKey kKeypadUp{scan::kUp, false};
constexpr PcKey kGreyUp{scan::kUp, true};
constexpr PcKey kKeypadLeft{scan::kLeft, false};
constexpr PcKey kRightAlt{scan::kAlt, true};
constexpr PcKey kLeftAlt{scan::kAlt, false};
constexpr std::uint8_t kExtendedOnly = con::shift::kExtended;
// The shooter's fire key: Right Alt with no modifier held and both locks off.
const std::string kRightAltBinding = con::trapBinding(kExtendedOnly, scan::kAlt);

class Traps : public ::testing::Test {
 protected:
  Traps() { host.attach(console); }

  // A press on the input side with the given shift byte; true when captured.
  bool press(PcKey key, std::uint8_t shiftByte = 0) {
    return con::testing::access(console).traps().capture(
        key.extended ? shiftByte | kExtendedOnly : shiftByte, key);
  }
  // A handler that writes "run NAME" into the log, then does `body`.
  con::TrapHandler logging(std::string name, std::function<void()> body = {}) {
    return [this, name, body] {
      log.push_back("run " + name);
      if (body) body();
    };
  }
  // dispatchTraps, with a mark in the log, so that the log shows which
  // dispatch point ran what.
  void dispatchPoint(const std::string& mark) {
    log.push_back(mark);
    console.dispatchTraps();
  }
  void fireBinding(int slot) {
    console.defineTrapKey(static_cast<std::int16_t>(slot), kRightAltBinding);
  }
  con::TrapTable& table() { return con::testing::access(console).traps(); }

  headless::HeadlessHost host;
  con::Console console{host, {"VELDRAK ", false}};
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(Traps, StartDisarmedWithoutHandlersBindingsOrEvents) {
  for (int slot : {1, 10, 11, 14, 15, 25, 30, 31}) {
    EXPECT_EQ(table().state(slot), TrapState::Disarmed) << slot;
    EXPECT_FALSE(table().hasHandler(slot)) << slot;
    EXPECT_FALSE(table().pending(slot)) << slot;
  }
  EXPECT_TRUE(table().queue().empty());
  EXPECT_FALSE(table().hasEvents());
  EXPECT_FALSE(press(kKeypadUp));
  EXPECT_FALSE(press({87, false}));
  EXPECT_FALSE(press({0, false}));
  EXPECT_FALSE(press({127, true}));
}

// Slots 1-14, 30 and 31: the key by its scan code alone, whatever the shift
// byte; 1-14 only for keys that are not extended.
TEST_F(Traps, PredefinedSlotsMatchTheirKeyByScanCode) {
  struct Case {
    PcKey key;
    int slot;  // 0: captured by none
  };
  const Case cases[] = {
      {{59, false}, 1},  {{60, false}, 2},  {{68, false}, 10}, {{59, true}, 0},   {{72, false}, 11},
      {{75, false}, 12}, {{77, false}, 13}, {{80, false}, 14}, {{72, true}, 0},   {{75, true}, 0},
      {{77, true}, 0},   {{80, true}, 0},   {{87, false}, 30}, {{88, false}, 31}, {{87, true}, 30},
      {{88, true}, 31},  {{58, false}, 0},  {{69, false}, 0},  {{71, false}, 0},  {{76, false}, 0},
      {{79, false}, 0},  {{86, false}, 0},  {{89, false}, 0},  {{56, true}, 0},
  };
  console.enableTrap(0);
  for (const Case& c : cases) {
    for (int held : {0, 3, 4, 8, 32, 64, 3 | 4 | 8 | 32 | 64}) {
      const auto shiftByte = static_cast<std::uint8_t>(held);
      SCOPED_TRACE(::testing::Message() << "scan code " << int(c.key.scanCode) << " extended "
                                        << c.key.extended << " shift byte " << int(shiftByte));
      EXPECT_EQ(press(c.key, shiftByte), c.slot != 0);
      if (c.slot != 0) {
        EXPECT_TRUE(table().captured(c.slot));
      }
      console.disableTrap(0);  // drops the flag again
      console.enableTrap(0);
    }
  }
}

// User slots: the shift byte and the scan code must both equal the binding.
TEST_F(Traps, RightAltBindingMatchesOnlyWithNoModifierAndLocksOff) {
  fireBinding(15);
  console.enableTrap(15);
  struct Case {
    PcKey key;
    std::uint8_t held;  // shift byte without the extended bit
    bool captured;
  };
  const Case cases[] = {
      {kRightAlt, 0, true},
      {kRightAlt, con::shift::kShift, false},
      {kRightAlt, con::shift::kCtrl, false},
      {kRightAlt, con::shift::kAlt, false},
      {kRightAlt, con::shift::kNumLock, false},
      {kRightAlt, con::shift::kCapsLock, false},
      {kLeftAlt, 0, false},
      {{72, true}, 0, false},
      {{19, true}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "scan code " << int(c.key.scanCode) << " held " << int(c.held));
    EXPECT_EQ(press(c.key, c.held), c.captured);
  }
}

TEST_F(Traps, BindingsOfOtherKeysAndEitherShift) {
  // Shift byte 128 with scan codes 72 and 80 are the grey up and down keys.
  console.defineTrapKey(16, "\x80\x48"sv);
  console.defineTrapKey(17, "\x80\x50"sv);
  // A binding naming one Shift key matches either.
  console.defineTrapKey(18, "\x01\x1e"sv);  // Shift+A
  for (int slot : {16, 17, 18}) console.enableTrap(static_cast<std::int16_t>(slot));
  EXPECT_TRUE(press(kGreyUp));
  EXPECT_TRUE(table().captured(16));
  EXPECT_FALSE(press(kKeypadUp));  // slot 11 disarmed; not extended, so not slot 16's
  EXPECT_TRUE(press({80, true}));
  EXPECT_TRUE(table().captured(17));
  EXPECT_TRUE(press({30, false}, con::shift::kShift));
  EXPECT_TRUE(table().captured(18));
  EXPECT_FALSE(press({30, false}, 0));
  EXPECT_FALSE(press({30, false}, con::shift::kShift | con::shift::kCtrl));
}

TEST_F(Traps, FirstArmedUserSlotWithTheBindingCaptures) {
  fireBinding(16);
  fireBinding(20);
  EXPECT_FALSE(press(kRightAlt)) << "bound but never armed";
  console.enableTrap(20);
  EXPECT_TRUE(press(kRightAlt));
  EXPECT_TRUE(table().captured(20));
  console.enableTrap(16);
  EXPECT_TRUE(press(kRightAlt));
  EXPECT_TRUE(table().captured(16));
  // A new binding replaces the old one and leaves state, handler and flags.
  console.setTrapHandler(16, logging("16"));
  console.defineTrapKey(16, "\x00\x1e"sv);
  EXPECT_EQ(table().state(16), TrapState::Armed);
  EXPECT_TRUE(table().captured(16));
  EXPECT_TRUE(table().hasHandler(16));
  EXPECT_TRUE(press({30, false}));
  console.disableTrap(20);
  EXPECT_FALSE(press(kRightAlt));
}

TEST_F(Traps, CapturedEventRunsItsHandlerOnceAtTheNextDispatchPoint) {
  console.setTrapHandler(11, logging("up"));
  console.enableTrap(11);
  dispatchPoint("a");
  EXPECT_TRUE(press(kKeypadUp));
  EXPECT_TRUE(table().hasEvents());
  dispatchPoint("b");
  dispatchPoint("c");
  EXPECT_EQ(log, (Log{"a", "b", "run up", "c"}));
  EXPECT_EQ(table().state(11), TrapState::Armed);
  EXPECT_FALSE(table().pending(11));
  EXPECT_FALSE(table().hasEvents());
}

TEST_F(Traps, RepeatsBetweenDispatchPointsMakeOneRun) {
  console.setTrapHandler(12, logging("left"));
  console.enableTrap(12);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(press(kKeypadLeft));
  dispatchPoint("a");
  dispatchPoint("b");
  EXPECT_EQ(log, (Log{"a", "run left", "b"}));
}

TEST_F(Traps, RepeatsDuringTheHandlerMakeExactlyOneMoreRunLater) {
  int runs = 0;
  console.setTrapHandler(12, logging("left", [&] {
                           if (++runs > 1) return;
                           // Held key: repeats arrive while the handler runs,
                           // around its own dispatch points.
                           press(kKeypadLeft);
                           dispatchPoint("inner 1");
                           press(kKeypadLeft);
                           press(kKeypadLeft);
                           dispatchPoint("inner 2");
                           EXPECT_EQ(table().state(12), TrapState::Suspended);
                           EXPECT_TRUE(table().pending(12));
                         }));
  console.enableTrap(12);
  press(kKeypadLeft);
  dispatchPoint("a");
  dispatchPoint("b");
  dispatchPoint("c");
  EXPECT_EQ(log, (Log{"a", "run left", "inner 1", "inner 2", "b", "run left", "c"}));
}

TEST_F(Traps, RepeatAfterTheHandlersLastDispatchPointRunsOnceMore) {
  int runs = 0;
  console.setTrapHandler(12, logging("left", [&] {
                           if (++runs == 1) press(kKeypadLeft);
                         }));
  console.enableTrap(12);
  press(kKeypadLeft);
  dispatchPoint("a");
  dispatchPoint("b");
  dispatchPoint("c");
  EXPECT_EQ(log, (Log{"a", "run left", "b", "run left", "c"}));
}

TEST_F(Traps, KeysCapturedTogetherAreServedInSlotOrderOnePerDispatchPoint) {
  fireBinding(15);
  console.setTrapHandler(15, logging("fire"));
  console.setTrapHandler(12, logging("left"));
  console.enableTrap(12);
  console.enableTrap(15);
  // Right Alt first: the order within one poll is lost.
  press(kRightAlt);
  press(kKeypadLeft);
  dispatchPoint("a");
  dispatchPoint("b");
  dispatchPoint("c");
  EXPECT_EQ(log, (Log{"a", "run left", "b", "run fire", "c"}));
}

TEST_F(Traps, SecondEventRunsAtADispatchPointInsideTheFirstHandler) {
  fireBinding(15);
  console.setTrapHandler(15, logging("fire"));
  console.setTrapHandler(12, logging("left", [&] {
                           dispatchPoint("left 1");
                           dispatchPoint("left 2");
                         }));
  console.enableTrap(12);
  console.enableTrap(15);
  press(kKeypadLeft);
  press(kRightAlt);
  dispatchPoint("a");
  dispatchPoint("b");
  EXPECT_EQ(log, (Log{"a", "run left", "left 1", "run fire", "left 2", "b"}));
}

TEST_F(Traps, EventOfARunningSlotIsServedAfterEverythingQueuedBefore) {
  console.setTrapHandler(11, logging("up"));
  console.setTrapHandler(13, logging("right"));
  int runs = 0;
  console.setTrapHandler(12, logging("left", [&] {
                           if (++runs > 1) return;
                           press(kKeypadLeft);  // its own key again: remembered
                           press({77, false});
                           press(kKeypadUp);
                           dispatchPoint("left 1");  // queues 11 and 13, serves 11
                         }));
  for (int slot : {11, 12, 13}) console.enableTrap(static_cast<std::int16_t>(slot));
  press(kKeypadLeft);
  dispatchPoint("a");
  dispatchPoint("b");
  dispatchPoint("c");
  dispatchPoint("d");
  EXPECT_EQ(log,
            (Log{"a", "run left", "left 1", "run up", "b", "run right", "c", "run left", "d"}));
}

TEST_F(Traps, QueueIsFirstComeFirstServed) {
  fireBinding(15);
  for (int slot : {11, 12, 15})
    console.setTrapHandler(static_cast<std::int16_t>(slot), logging(std::to_string(slot)));
  for (int slot : {11, 12, 15}) console.enableTrap(static_cast<std::int16_t>(slot));
  console.setTrapHandler(13, logging("13", [&] {
                           press(kKeypadUp);        // slot 11
                           press(kRightAlt);        // slot 15
                           dispatchPoint("in 13");  // polls 11 and 15, serves 11
                           press(kKeypadLeft);      // slot 12, queued behind 15
                         }));
  console.enableTrap(13);
  press({77, false});
  dispatchPoint("a");
  dispatchPoint("b");
  dispatchPoint("c");
  dispatchPoint("d");
  EXPECT_EQ(log, (Log{"a", "run 13", "in 13", "run 11", "b", "run 15", "c", "run 12", "d"}));
}

TEST_F(Traps, DisableTrapDropsAWaitingEvent) {
  console.setTrapHandler(12, logging("left"));
  console.setTrapHandler(11, logging("up"));
  console.enableTrap(11);
  console.enableTrap(12);
  // Captured, not yet polled.
  press(kKeypadLeft);
  console.disableTrap(12);
  EXPECT_FALSE(table().captured(12));
  dispatchPoint("a");
  // Polled and queued behind another event.
  console.enableTrap(12);
  press(kKeypadUp);
  press(kKeypadLeft);
  dispatchPoint("b");
  EXPECT_EQ(table().queue().size(), 1u);
  console.disableTrap(12);
  EXPECT_TRUE(table().queue().empty());
  EXPECT_FALSE(table().pending(12));
  dispatchPoint("c");
  EXPECT_EQ(log, (Log{"a", "b", "run up", "c"}));
  // The key goes to the key buffer again; handler and binding stay.
  EXPECT_FALSE(press(kKeypadLeft));
  EXPECT_TRUE(table().hasHandler(12));
}

TEST_F(Traps, HandlerThatDisablesItsSlotLeavesItDisarmed) {
  console.setTrapHandler(12, logging("left", [&] {
                           press(kKeypadLeft);
                           dispatchPoint("in left");
                           console.disableTrap(12);
                         }));
  console.enableTrap(12);
  press(kKeypadLeft);
  dispatchPoint("a");
  dispatchPoint("b");
  EXPECT_EQ(table().state(12), TrapState::Disarmed);
  EXPECT_FALSE(table().pending(12));
  EXPECT_EQ(log, (Log{"a", "run left", "in left", "b"}));
}

TEST_F(Traps, EnableTrapInsideItsOwnHandlerEndsTheSuspension) {
  int runs = 0;
  console.setTrapHandler(12, logging("left", [&] {
                           if (++runs > 1) return;
                           press(kKeypadLeft);
                           dispatchPoint("in left 1");  // remembered, not served
                           console.enableTrap(12);      // queued now
                           EXPECT_EQ(table().state(12), TrapState::Armed);
                           dispatchPoint("in left 2");  // served nested
                         }));
  console.enableTrap(12);
  press(kKeypadLeft);
  dispatchPoint("a");
  dispatchPoint("b");
  EXPECT_EQ(log, (Log{"a", "run left", "in left 1", "in left 2", "run left", "b"}));
}

// --- How deep handlers nest ---------------------------------------------------

// The key a press of which slot `slot` captures; user slots get bindings of
// their own first (Q, W, E, ... with no shift).
PcKey keyOfSlot(int slot) {
  if (slot <= 10) return {static_cast<std::uint8_t>(con::scan::kF1 + slot - 1), false};
  if (slot == con::trap::kCursorUp) return kKeypadUp;
  if (slot == con::trap::kCursorLeft) return kKeypadLeft;
  if (slot == con::trap::kCursorRight) return {con::scan::kRight, false};
  if (slot == con::trap::kCursorDown) return {con::scan::kDown, false};
  if (slot == con::trap::kF11Slot) return {con::scan::kF11, false};
  if (slot == con::trap::kF12Slot) return {con::scan::kF12, false};
  return {static_cast<std::uint8_t>(con::scan::kQ + slot - con::trap::kFirstUserSlot), false};
}

// Each slot's handler presses the next slot's key and dispatches, so every
// handler runs inside the one before: as deep as slots alone can nest.
TEST_F(Traps, ChainThroughEverySlotNestsWithoutError) {
  std::vector<int> slots;
  for (int slot = 1; slot <= con::trap::kF12Slot; ++slot)
    if (con::trap::slotExists(slot)) slots.push_back(slot);
  ASSERT_EQ(slots.size(), 27u);
  for (const std::size_t length : {std::size_t{16}, slots.size()}) {
    SCOPED_TRACE(::testing::Message() << length << " slots");
    log.clear();
    int depth = 0, deepest = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const auto slot = static_cast<std::int16_t>(slots[i]);
      if (slot >= con::trap::kFirstUserSlot && slot <= con::trap::kLastUserSlot)
        console.defineTrapKey(slot, con::trapBinding(0, keyOfSlot(slot).scanCode));
      console.setTrapHandler(slot, logging(std::to_string(slot), [&, i] {
                               deepest = std::max(deepest, ++depth);
                               if (i + 1 < length) press(keyOfSlot(slots[i + 1]));
                               console.dispatchTraps();
                               --depth;
                             }));
      console.enableTrap(slot);
    }
    press(keyOfSlot(slots[0]));
    console.dispatchTraps();
    EXPECT_EQ(log.size(), length);
    EXPECT_EQ(deepest, static_cast<int>(length));
    for (const int slot : slots) EXPECT_NE(table().state(slot), TrapState::Suspended) << slot;
    console.disableTrap(0);
  }
}

// A handler that re-arms its own slot and dispatches again, or two that
// re-arm each other, would nest without end: the dispatch that would start
// one handler too many stops the program with error 7 at that dispatch point,
// and every slot returns from its handler on the way out.
TEST(TrapNesting, RunawayStopsWithOutOfMemory) {
  struct Case {
    const char* name;
    std::vector<int> slots;  // each handler re-arms and presses the next one's slot
  };
  const Case cases[] = {{"own slot", {11}}, {"each other", {11, 12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::HeadlessHost host;
    con::Console console{host, {"VELDRAK ", false}};
    host.attach(console);
    const auto press = [&](int slot) {
      con::testing::access(console).traps().capture(0, keyOfSlot(slot));
    };
    int runs = 0;
    std::uint_least32_t dispatchLine = 0;
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
      const int next = c.slots[(i + 1) % c.slots.size()];
      console.setTrapHandler(static_cast<std::int16_t>(c.slots[i]), [&, next] {
        ++runs;
        console.enableTrap(static_cast<std::int16_t>(next));
        press(next);
        dispatchLine = __LINE__ + 1;
        console.dispatchTraps();
      });
      console.enableTrap(static_cast<std::int16_t>(c.slots[i]));
    }
    press(c.slots[0]);
    try {
      console.dispatchTraps();
      ADD_FAILURE() << "no error";
    } catch (const con::RunTimeError& e) {
      EXPECT_EQ(e.number, con::error::kOutOfMemory);
      EXPECT_EQ(e.where.line(), dispatchLine);
    }
    EXPECT_EQ(runs, con::trap::kNestingLimit);
    for (const int slot : c.slots)
      EXPECT_EQ(con::testing::access(console).traps().state(slot), TrapState::Armed) << slot;
  }
}

TEST_F(Traps, EventCapturedWithoutAHandlerRunsOnceOneIsAttached) {
  console.enableTrap(11);
  press(kKeypadUp);
  dispatchPoint("a");  // pending, but nothing to run
  EXPECT_TRUE(table().pending(11));
  EXPECT_TRUE(table().queue().empty());
  console.setTrapHandler(11, logging("up"));
  EXPECT_EQ(table().queue().size(), 1u);
  dispatchPoint("b");
  dispatchPoint("c");
  EXPECT_EQ(log, (Log{"a", "b", "run up", "c"}));
}

TEST_F(Traps, SettingTheHandlerOfAQueuedSlotAgainRunsItOnce) {
  console.setTrapHandler(11, logging("old"));
  console.enableTrap(11);
  press(kKeypadUp);
  console.setTrapHandler(12, logging("left"));
  console.enableTrap(12);
  press(kKeypadLeft);
  dispatchPoint("a");  // runs 11; 12 waits in the queue
  console.setTrapHandler(12, logging("left"));
  console.setTrapHandler(12, logging("new left"));
  EXPECT_EQ(table().queue().size(), 1u);
  dispatchPoint("b");
  dispatchPoint("c");
  EXPECT_EQ(log, (Log{"a", "run old", "b", "run new left", "c"}));
}

TEST_F(Traps, HandlerMayReplaceItselfWhileItRuns) {
  std::string text = "first handler, with enough captured text to live on the heap";
  console.setTrapHandler(11, [&, text] {
    console.setTrapHandler(11, logging("second"));
    log.push_back(text);  // its own captures are still alive
  });
  console.enableTrap(11);
  press(kKeypadUp);
  dispatchPoint("a");
  press(kKeypadUp);
  dispatchPoint("b");
  EXPECT_EQ(log, (Log{"a", text, "b", "run second"}));
}

// However a handler is left, its slot returns from it as from a return: Armed
// again, its key captured and dispatched at the next press.
TEST_F(Traps, AHandlerLeftByAnExceptionLeavesItsSlotArmed) {
  struct GameJump {};  // a game abandoning the routines of a pass
  struct Case {
    const char* what;
    std::function<void()> leave;
  };
  const std::vector<Case> cases = {
      {"a run-time error", [&] { console.setCursor(0, 1); }},
      {"a jump of the game", [] { throw GameJump{}; }},
      {"any other exception", [] { throw std::runtime_error("out"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int runs = 0;
    console.setTrapHandler(11, [&] {
      ++runs;
      if (runs == 1) c.leave();
    });
    console.enableTrap(11);
    ASSERT_TRUE(press(kKeypadUp));
    try {
      console.dispatchTraps();
      ADD_FAILURE() << "the handler returned";
    } catch (...) {
    }
    EXPECT_EQ(table().state(11), TrapState::Armed);
    EXPECT_TRUE(press(kKeypadUp)) << "the key went dead";
    console.dispatchTraps();
    EXPECT_EQ(runs, 2);
    console.disableTrap(11);
  }
}

// Every dispatch point is an operation: the count stamps where keys arrive.
TEST_F(Traps, EveryDispatchPointCountsAsAnOperation) {
  const std::uint64_t before = console.operationCount();
  for (int i = 0; i < 5; ++i) console.dispatchTraps();
  EXPECT_EQ(console.operationCount(), before + 5);
  console.setTrapHandler(11, logging("up"));
  console.enableTrap(11);
  ASSERT_TRUE(press(kKeypadUp));
  const std::uint64_t beforeRun = console.operationCount();
  console.dispatchTraps();
  EXPECT_EQ(log, (Log{"run up"}));
  EXPECT_EQ(console.operationCount(), beforeRun + 1);
}

TEST_F(Traps, RemovingTheHandlerKeepsTheEventForTheNextOne) {
  console.setTrapHandler(11, logging("up"));
  console.enableTrap(11);
  press(kKeypadUp);
  console.setTrapHandler(12, logging("left"));
  console.enableTrap(12);
  press(kKeypadLeft);
  dispatchPoint("a");
  console.setTrapHandler(12, nullptr);
  EXPECT_TRUE(table().queue().empty());
  dispatchPoint("b");
  console.setTrapHandler(12, logging("left again"));
  dispatchPoint("c");
  EXPECT_EQ(log, (Log{"a", "run up", "b", "c", "run left again"}));
}

// Handlers of every kind a game or a tool attaches: a plain function, lambdas
// capturing one to four pointers, one capturing text, a std::function. Each
// runs for its own slot's key.
int plainHandlerRuns = 0;
void plainHandler() {
  ++plainHandlerRuns;
}

TEST_F(Traps, HandlersOfEveryKindRunForTheirSlot) {
  plainHandlerRuns = 0;
  int a = 0;
  int b = 0;
  int c = 0;
  const std::string text = "a text long enough that no small buffer holds it whole";
  std::vector<std::pair<int, con::TrapHandler>> handlers;
  handlers.emplace_back(1, plainHandler);
  handlers.emplace_back(2, &plainHandler);
  handlers.emplace_back(3, [this] { log.push_back("one pointer"); });
  handlers.emplace_back(4, [this, &a] { log.push_back("two pointers " + std::to_string(++a)); });
  handlers.emplace_back(5, [this, &a, &b] { log.push_back("three " + std::to_string(++a + ++b)); });
  handlers.emplace_back(6, [this, &a, &b, &c] { log.push_back("four " + std::to_string(++c)); });
  handlers.emplace_back(7, [this, text] { log.push_back(text); });
  handlers.emplace_back(8, std::function<void()>([this] { log.push_back("function"); }));
  for (auto& [slot, handler] : handlers) {
    console.setTrapHandler(static_cast<std::int16_t>(slot), handler);
    console.enableTrap(static_cast<std::int16_t>(slot));
    EXPECT_TRUE(table().hasHandler(slot)) << slot;
  }
  for (int round = 0; round < 2; ++round) {
    for (const auto& [slot, handler] : handlers) {
      ASSERT_TRUE(press({static_cast<std::uint8_t>(58 + slot), false})) << slot;  // F1-F8
      dispatchPoint(std::to_string(slot));
    }
  }
  EXPECT_EQ(plainHandlerRuns, 4);
  EXPECT_EQ(log, (Log{"1", "2",
                      "3", "one pointer",
                      "4", "two pointers 1",
                      "5", "three 3",
                      "6", "four 1",
                      "7", text,
                      "8", "function",
                      "1", "2",
                      "3", "one pointer",
                      "4", "two pointers 3",
                      "5", "three 6",
                      "6", "four 2",
                      "7", text,
                      "8", "function"}));
}

// A null function pointer and an empty std::function are no handler: the slot
// has none, and its event waits for the next one attached.
TEST_F(Traps, EmptyHandlersAreNoHandler) {
  void (*none)() = nullptr;
  console.enableTrap(11);
  for (con::TrapHandler empty :
       {con::TrapHandler{}, con::TrapHandler{nullptr}, con::TrapHandler{none},
        con::TrapHandler{std::function<void()>{}}}) {
    EXPECT_FALSE(empty);
    console.setTrapHandler(11, logging("up"));
    console.setTrapHandler(11, empty);
    EXPECT_FALSE(table().hasHandler(11));
    press(kKeypadUp);
    dispatchPoint("a");
    EXPECT_TRUE(table().pending(11));
    EXPECT_TRUE(table().queue().empty());
    console.setTrapHandler(11, logging("up"));
    dispatchPoint("b");
  }
  EXPECT_EQ(log,
            (Log{"a", "b", "run up", "a", "b", "run up", "a", "b", "run up", "a", "b", "run up"}));
}

// Each run is a run of a copy of the handler as attached: what a mutable
// handler changes in itself lasts for that run only.
TEST_F(Traps, EachRunStartsFromTheHandlerAsAttached) {
  console.setTrapHandler(11, [this, n = 0]() mutable { log.push_back(std::to_string(++n)); });
  std::string grown = "x";
  console.setTrapHandler(12, [this, grown]() mutable {
    grown += grown;
    log.push_back(grown);
  });
  console.enableTrap(11);
  console.enableTrap(12);
  for (int i = 0; i < 3; ++i) {
    press(kKeypadUp);
    dispatchPoint("up");
    press(kKeypadLeft);
    dispatchPoint("left");
  }
  EXPECT_EQ(log, (Log{"up", "1", "left", "xx", "up", "1", "left", "xx", "up", "1", "left", "xx"}));
}

// A handler attached is a copy: the caller's handler stays whole (the fuzzer
// attaches one handler object to several slots), and a replaced or removed
// handler lets go of what it captured, once.
TEST_F(Traps, AttachingCopiesAndReplacingReleasesTheHandler) {
  const auto token = std::make_shared<int>(0);
  const con::TrapHandler shared = [token] { ++*token; };
  console.setTrapHandler(11, shared);
  console.setTrapHandler(12, shared);
  EXPECT_TRUE(shared);
  EXPECT_EQ(token.use_count(), 4);
  console.enableTrap(11);
  console.enableTrap(12);
  press(kKeypadUp);
  press(kKeypadLeft);
  console.dispatchTraps();
  console.dispatchTraps();
  shared();
  EXPECT_EQ(*token, 3);
  EXPECT_EQ(token.use_count(), 4);
  console.setTrapHandler(11, [] {});
  EXPECT_EQ(token.use_count(), 3);
  console.setTrapHandler(12, nullptr);
  EXPECT_EQ(token.use_count(), 2);
  con::TrapHandler moved = shared;
  con::TrapHandler target = std::move(moved);
  EXPECT_EQ(token.use_count(), 3);
  target = [] {};
  EXPECT_EQ(token.use_count(), 2);
}

// The shooter's pattern: the same handler attached again on every pass, while
// its event waits in the queue or its key is pressed in between. Each event
// still runs its handler once, in its turn.
TEST_F(Traps, TheSameHandlerAttachedEveryPassRunsOncePerEvent) {
  int runs = 0;
  const auto attach = [&] {
    console.setTrapHandler(12, [&runs] { ++runs; });
    console.setTrapHandler(11, [this] { log.push_back("run up"); });
  };
  attach();
  console.enableTrap(11);
  console.enableTrap(12);
  for (int pass = 0; pass < 6; ++pass) {
    if (pass % 2 == 0) press(kKeypadLeft);
    if (pass == 1) press(kKeypadUp);
    attach();
    dispatchPoint("p" + std::to_string(pass));
    attach();
    attach();
    dispatchPoint("q" + std::to_string(pass));
  }
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(
      log, (Log{"p0", "q0", "p1", "run up", "q1", "p2", "q2", "p3", "q3", "p4", "q4", "p5", "q5"}));
  EXPECT_TRUE(table().queue().empty());
}

TEST_F(Traps, SlotZeroEnablesAndDisablesEverySlot) {
  console.enableTrap(0);
  for (int slot = 1; slot <= 31; ++slot)
    EXPECT_EQ(table().state(slot),
              con::trap::slotExists(slot) ? TrapState::Armed : TrapState::Disarmed)
        << slot;
  console.disableTrap(0);
  for (int slot = 1; slot <= 31; ++slot) EXPECT_EQ(table().state(slot), TrapState::Disarmed);
}

// Every refusal is error 5, and the refused operation changes nothing.
TEST_F(Traps, BadArgumentsStopWithIllegalFunctionCall) {
  auto expectError5 = [&](const std::function<void()>& operation, const std::string& what) {
    SCOPED_TRACE(what);
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const con::RunTimeError& e) {
      EXPECT_EQ(e.number, con::error::kIllegalFunctionCall);
    }
  };
  fireBinding(15);
  expectError5([&] { console.defineTrapKey(15, "\x80"sv); }, "1 character");
  expectError5([&] { console.defineTrapKey(15, "\x80\x38\x01"sv); }, "3 characters");
  expectError5([&] { console.defineTrapKey(15, ""sv); }, "empty");
  for (std::int16_t slot :
       std::initializer_list<std::int16_t>{-1, 0, 27, 28, 29, 32, 255, -32768, 32767}) {
    const std::string s = "slot " + std::to_string(slot);
    expectError5([&] { console.defineTrapKey(slot, "\x00\x1e"sv); }, "define " + s);
  }
  for (std::int16_t slot :
       std::initializer_list<std::int16_t>{-1, 0, 26, 27, 28, 29, 32, 100, -32768, 32767}) {
    const std::string s = "slot " + std::to_string(slot);
    expectError5([&] { console.setTrapHandler(slot, logging("x")); }, "handler " + s);
    if (slot == 0) continue;  // every slot, for enable and disable
    expectError5([&] { console.enableTrap(slot); }, "enable " + s);
    expectError5([&] { console.disableTrap(slot); }, "disable " + s);
  }
  // Slot 15 still has its first binding and nothing else changed.
  EXPECT_EQ(table().state(15), TrapState::Disarmed);
  console.enableTrap(15);
  EXPECT_TRUE(press(kRightAlt));
  EXPECT_FALSE(press({30, false}));
}

TEST_F(Traps, ErrorStopNamesTheCallersStep) {
  const auto line = __LINE__ + 2;
  try {
    console.enableTrap(26);
    FAIL();
  } catch (const con::RunTimeError& e) {
    EXPECT_EQ(e.where.line(), line);
  }
}

TEST_F(Traps, DefineTrapKeyOnAFixedKeySlotChangesNothing) {
  console.defineTrapKey(11, "\x00\x1e"sv);
  console.defineTrapKey(26, "\x00\x1e"sv);
  console.enableTrap(11);
  EXPECT_FALSE(press({30, false}));
  EXPECT_TRUE(press(kKeypadUp));
}

// --- Through the keyboard, as the host's input side drives it -----------------

constexpr PcKey kLeftShift{scan::kLeftShift, false};
constexpr PcKey kRightShift{scan::kRightShift, false};
constexpr PcKey kLeftCtrl{scan::kCtrl, false};
constexpr PcKey kRightCtrl{scan::kCtrl, true};
constexpr PcKey kNumLock{scan::kNumLock, false};
constexpr PcKey kCapsLock{scan::kCapsLock, false};
constexpr PcKey kA{scan::kA, false};
constexpr PcKey kGreyLeft{scan::kLeft, true};

class TrapKeys : public Traps {
 protected:
  void down(PcKey key) {
    con::testing::access(console).keyboard().keyEvent({key, con::KeyAction::Press, {}});
  }
  void repeat(PcKey key) {
    con::testing::access(console).keyboard().keyEvent({key, con::KeyAction::Repeat, {}});
  }
  void up(PcKey key) {
    con::testing::access(console).keyboard().keyEvent({key, con::KeyAction::Release, {}});
  }
  void tap(PcKey key) {
    down(key);
    up(key);
  }
  // Everything pollKey hands out, until the buffer is empty.
  std::vector<std::string> polled() {
    std::vector<std::string> keys;
    for (std::string k = console.pollKey(); !k.empty(); k = console.pollKey()) keys.push_back(k);
    return keys;
  }
};

TEST_F(TrapKeys, KeypadUpIsCapturedWhileGreyUpReachesPollKey) {
  console.setTrapHandler(11, logging("up"));
  console.enableTrap(11);
  tap(kKeypadUp);
  tap(kGreyUp);
  EXPECT_EQ(polled(), (Log{"\0\x48"s}));
  dispatchPoint("a");
  dispatchPoint("b");
  EXPECT_EQ(log, (Log{"a", "run up", "b"}));
  EXPECT_TRUE(polled().empty());
}

TEST_F(TrapKeys, RightAltFireBindingNeedsNoModifierAndBothLocksOff) {
  struct Case {
    const char* what;
    std::vector<PcKey> heldBefore;  // pressed and kept down before Right Alt
    std::vector<PcKey> tappedBefore;
    bool captured;
  };
  const Case cases[] = {
      {"nothing held", {}, {}, true},
      {"Left Shift", {kLeftShift}, {}, false},
      {"Right Shift", {kRightShift}, {}, false},
      {"Left Ctrl", {kLeftCtrl}, {}, false},
      {"Right Ctrl", {kRightCtrl}, {}, false},
      {"Left Alt", {kLeftAlt}, {}, false},
      {"NumLock on", {}, {kNumLock}, false},
      {"CapsLock on", {}, {kCapsLock}, false},
      {"NumLock on and off again", {}, {kNumLock, kNumLock}, true},
      {"Shift pressed and released", {}, {kLeftShift}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::HeadlessHost freshHost;
    con::Console fresh{freshHost, {"VELDRAK ", false}};
    freshHost.attach(fresh);
    fresh.defineTrapKey(15, kRightAltBinding);
    fresh.enableTrap(15);
    auto event = [&](PcKey key, con::KeyAction action) {
      con::testing::access(fresh).keyboard().keyEvent({key, action, {}});
    };
    for (PcKey k : c.tappedBefore) {
      event(k, con::KeyAction::Press);
      event(k, con::KeyAction::Release);
    }
    for (PcKey k : c.heldBefore) event(k, con::KeyAction::Press);
    event(kRightAlt, con::KeyAction::Press);
    EXPECT_EQ(con::testing::access(fresh).traps().captured(15), c.captured);
  }
}

TEST_F(TrapKeys, UncapturedRightAltActsAsAlt) {
  fireBinding(15);
  console.enableTrap(15);
  tap(kNumLock);
  down(kRightAlt);  // NumLock on: not the binding, so Alt is held
  tap(kA);
  up(kRightAlt);
  EXPECT_FALSE(table().captured(15));
  EXPECT_EQ(polled(), (Log{"\0\x1e"s}));
}

TEST_F(TrapKeys, CapturedAltPressDoesNotCountAsAltHeld) {
  fireBinding(15);
  console.enableTrap(15);
  down(kRightAlt);
  repeat(kRightAlt);
  tap(kA);
  up(kRightAlt);
  EXPECT_TRUE(table().captured(15));
  EXPECT_EQ(polled(), (Log{"a"}));
}

TEST_F(TrapKeys, BoundButUnarmedSlotCapturesNothing) {
  fireBinding(15);
  console.defineTrapKey(16, "\x80\x48"sv);  // grey up
  console.defineTrapKey(17, "\x80\x13"sv);  // sent by no key
  console.setTrapHandler(15, logging("fire"));
  console.setTrapHandler(16, logging("grey up"));
  tap(kGreyUp);
  down(kRightAlt);
  tap(kA);
  up(kRightAlt);
  dispatchPoint("a");
  EXPECT_EQ(log, (Log{"a"}));
  EXPECT_EQ(polled(), (Log{"\0\x48"s, "\0\x1e"s}));
}

TEST_F(TrapKeys, RepeatsAreCapturedAndReleasesNever) {
  console.setTrapHandler(12, logging("left"));
  console.enableTrap(12);
  down(kKeypadLeft);
  dispatchPoint("a");
  repeat(kKeypadLeft);
  dispatchPoint("b");
  up(kKeypadLeft);
  EXPECT_FALSE(table().captured(12));
  dispatchPoint("c");
  EXPECT_EQ(log, (Log{"a", "run left", "b", "run left", "c"}));
  EXPECT_TRUE(polled().empty());
}

TEST_F(TrapKeys, UncapturedKeysStayInTheBufferInTheOrderTyped) {
  fireBinding(15);
  for (int slot : {11, 12, 13, 14, 15}) {
    console.setTrapHandler(static_cast<std::int16_t>(slot), logging(std::to_string(slot)));
    console.enableTrap(static_cast<std::int16_t>(slot));
  }
  tap(kA);
  tap(kKeypadUp);
  tap({48, false});  // b
  tap(kGreyLeft);
  tap(kRightAlt);
  tap({46, false});  // c
  tap({80, false});  // keypad down
  dispatchPoint("a");
  dispatchPoint("b");
  dispatchPoint("c");
  dispatchPoint("d");
  EXPECT_EQ(log, (Log{"a", "run 11", "b", "run 14", "c", "run 15", "d"}));
  EXPECT_EQ(polled(), (Log{"a", "b", "\0\x4b"s, "c"}));
}

TEST_F(TrapKeys, DisarmedKeyGoesToTheBufferAtOnce) {
  console.setTrapHandler(12, logging("left"));
  console.enableTrap(12);
  tap(kKeypadLeft);
  console.disableTrap(12);
  tap(kKeypadLeft);
  console.enableTrap(12);
  tap(kKeypadLeft);
  dispatchPoint("a");
  dispatchPoint("b");
  EXPECT_EQ(log, (Log{"a", "run left", "b"}));
  EXPECT_EQ(polled(), (Log{"\0\x4b"s}));
}

TEST_F(TrapKeys, DetachedCaptureLeavesTheKeyboardNormal) {
  console.setTrapHandler(12, logging("left"));
  console.enableTrap(12);
  con::testing::access(console).keyboard().detachCapture();
  tap(kKeypadLeft);
  dispatchPoint("a");
  EXPECT_EQ(log, (Log{"a"}));
  EXPECT_EQ(polled(), (Log{"\0\x4b"s}));
}

// A real input thread beside the game thread, as in the window. Each round
// hands the key over only after enableTrap or disableTrap has returned: the
// press must see the new state.
TEST_F(TrapKeys, ThreadPressAfterEnableOrDisableSeesTheNewState) {
  constexpr int kRounds = 2000;
  std::atomic<int> turn{0};  // odd: the input thread's turn to press
  std::thread input([&] {
    for (int round = 0; round < kRounds; ++round) {
      const int mine = 2 * round + 1;
      for (int t = turn.load(); t != mine; t = turn.load()) turn.wait(t);
      tap(kKeypadLeft);
      turn.store(mine + 1);
      turn.notify_all();
    }
  });
  int runs = 0;
  console.setTrapHandler(12, [&] { ++runs; });
  int captured = 0;
  int buffered = 0;
  for (int round = 0; round < kRounds; ++round) {
    const bool armed = round % 2 == 0;
    if (armed) {
      console.enableTrap(12);
    } else {
      console.disableTrap(12);
    }
    turn.store(2 * round + 1);
    turn.notify_all();
    for (int t = turn.load(); t != 2 * round + 2; t = turn.load()) turn.wait(t);
    const int before = runs;
    console.dispatchTraps();
    captured += runs - before;
    const std::vector<std::string> keys = polled();
    buffered += static_cast<int>(keys.size());
    ASSERT_EQ(runs - before, armed ? 1 : 0) << "round " << round;
    ASSERT_EQ(keys, armed ? Log{} : Log{"\0\x4b"s}) << "round " << round;
  }
  input.join();
  EXPECT_EQ(captured, kRounds / 2);
  EXPECT_EQ(buffered, kRounds / 2);
}

// The input thread hammers the keyboard while the game thread toggles the
// slots, re-attaches handlers and dispatches, nested too. Clean under the
// thread sanitizer; every press is accounted for at most once.
TEST_F(TrapKeys, ThreadPressesWhileTheGameDispatches) {
  constexpr int kPresses = 20000;
  fireBinding(15);
  std::atomic<bool> done{false};
  // The input side reads the operation count as it would to stamp each
  // event: it only ever grows.
  bool stampsGrew = true;
  // Game thread's counts, read by the input side: it goes on pressing past
  // kPresses until both handlers have run, however the threads are scheduled.
  std::atomic<int> leftRuns{0};
  std::atomic<int> fireRuns{0};
  int presses = 0;
  std::thread input([&] {
    std::uint64_t lastStamp = 0;
    for (; presses < kPresses || leftRuns.load() == 0 || fireRuns.load() == 0; ++presses) {
      const int i = presses;
      const std::uint64_t stamp = console.operationCount();
      stampsGrew = stampsGrew && stamp >= lastStamp;
      lastStamp = stamp;
      down(kKeypadLeft);
      repeat(kKeypadLeft);
      up(kKeypadLeft);
      tap(kRightAlt);
      if (i % 64 == 0) std::this_thread::yield();
    }
    done.store(true);
  });
  int leftBuffered = 0;
  for (int pass = 0; !done.load() || table().hasEvents(); ++pass) {
    console.setTrapHandler(12, [&] {
      ++leftRuns;
      console.dispatchTraps();
    });
    console.setTrapHandler(15, [&] { ++fireRuns; });
    if (pass % 7 == 0) console.disableTrap(12);
    if (pass % 7 == 3) console.enableTrap(12);
    if (pass % 11 == 0) console.enableTrap(15);
    console.dispatchTraps();
    for (const std::string& key : polled())
      if (key == "\0\x4b"s) ++leftBuffered;
    if (done.load()) console.enableTrap(0);
  }
  input.join();
  EXPECT_TRUE(stampsGrew);
  // Each press and repeat was captured, buffered, or dropped by a full buffer.
  EXPECT_GT(leftRuns, 0);
  EXPECT_GT(fireRuns, 0);
  EXPECT_LE(leftRuns + leftBuffered, 2 * presses);
  EXPECT_LE(fireRuns, presses);
  EXPECT_TRUE(table().queue().empty());
  for (int slot : {12, 15}) EXPECT_FALSE(table().pending(slot)) << slot;
}

// --- Once the program has begun to end ------------------------------------------

TEST_F(TrapKeys, NoHandlerRunsOnceTheProgramHasBegunToEnd) {
  console.setTrapHandler(11, logging("up", [&] { console.endProgram(); }));
  console.setTrapHandler(12, logging("left"));
  console.enableTrap(11);
  console.enableTrap(12);
  console.run([&](con::Console& c) {
    tap(kKeypadUp);
    tap(kKeypadLeft);
    c.dispatchTraps();  // up ends the program; left is left waiting
    ADD_FAILURE() << "endProgram returned";
  });
  console.dispatchTraps();
  console.dispatchTraps();
  EXPECT_EQ(log, (Log{"run up"}));
  // The capture is detached: the keyboard is an ordinary one again.
  tap(kKeypadLeft);
  EXPECT_EQ(polled(), (Log{"\0\x4b"s}));
}

// --- console-script fixtures: SCRIPT.script prints SCRIPT.out -------------------

struct ScriptRun {
  int status = -1;
  std::string output;
};

ScriptRun runConsoleScript(const std::string& arguments) {
  ScriptRun run;
  const std::string command = std::string(CONSOLE_SCRIPT_BIN) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.output.append(buffer, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TrapScripts, PrintWhatTheHandlersDid) {
  const std::string dir = std::string(FIXTURES_DIR) + "/traps/";
  for (const char* name : {"together", "keypad_and_grey", "held_key", "handler_later"}) {
    SCOPED_TRACE(name);
    const ScriptRun run = runConsoleScript(dir + name + ".script");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, fileText(dir + name + ".out"));
  }
}

TEST(TrapScripts, BadBindingStopsWithIllegalFunctionCall) {
  const std::string dir = std::string(FIXTURES_DIR) + "/traps/";
  const std::string dump = ::testing::TempDir() + "traps_bad_binding.json";
  const ScriptRun run = runConsoleScript("--dump " + dump + " " + dir + "bad_binding.script");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "") << "the line after the error never ran";
  EXPECT_NE(fileText(dump).find("Illegal function call in line"), std::string::npos);
  std::remove(dump.c_str());
}

TEST(TrapScripts, RunawayNestingStopsWithOutOfMemory) {
  const std::string dir = std::string(FIXTURES_DIR) + "/traps/";
  for (const char* name : {"runaway", "runaway_pair"}) {
    SCOPED_TRACE(name);
    const std::string dump = ::testing::TempDir() + "traps_" + name + ".json";
    const ScriptRun run = runConsoleScript("--dump " + dump + " " + dir + name + ".script");
    EXPECT_EQ(run.status, 0);
    std::size_t runs = 0;
    for (std::size_t at = 0; (at = run.output.find("run ", at)) != std::string::npos; at += 4)
      ++runs;
    EXPECT_EQ(runs, static_cast<std::size_t>(con::trap::kNestingLimit));
    EXPECT_EQ(run.output.find("after"), std::string::npos);
    EXPECT_NE(fileText(dump).find("Out of memory in line No line number in module CONSOLE  at "),
              std::string::npos);
    std::remove(dump.c_str());
  }
}

}  // namespace
