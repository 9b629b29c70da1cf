// The emulated keyboard: the key buffer, the shift byte, captured presses,
// the emulated locks, and the US layout.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/test_access.h"
#include "tests/console/text_test_keys.h"

namespace {

using texttest::Bench;
namespace key = texttest::key;
using con::KeyAction;
using con::PcKey;

// Passes no host character, so whatever the key types comes from the US layout. Nothing is
// released for the caller: a modifier sent as a Press stays held until its Release or releaseAll.
void send(con::Keyboard& k, PcKey pc, KeyAction action) {
  k.keyEvent({pc, action, std::nullopt});
}
// A complete keystroke. A lock toggles once, and a modifier is no longer held afterwards.
void press(con::Keyboard& k, PcKey pc) {
  send(k, pc, KeyAction::Press);
  send(k, pc, KeyAction::Release);
}

// --- The key buffer ------------------------------------------------------------

TEST(KeyBuffer, Holds15KeysFirstInFirstOutAndDropsTheRest) {
  con::KeyBuffer buffer;
  EXPECT_TRUE(buffer.empty());
  EXPECT_FALSE(buffer.pop());
  // Pushes 'a' to 'o'. All share scan code 30, since the pops below tell the entries apart by
  // character.
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(buffer.push({static_cast<std::uint8_t>('a' + i), 30})) << i;
  }
  // A full buffer refuses the new key and keeps the old ones, so the pops below still start at
  // 'a'.
  EXPECT_FALSE(buffer.push({'z', 44})) << "the 16th key is dropped";
  for (int i = 0; i < 15; ++i) {
    const auto entry = buffer.pop();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->character, 'a' + i);
  }
  EXPECT_TRUE(buffer.empty());

  // Round the ring, then clear.
  for (int i = 0; i < 10; ++i) buffer.push({'x', 45});
  // Ten in and ten out leave the buffer empty but its start moved on. The 15 pushes that follow
  // show that the capacity does not depend on where in the ring the first key lies.
  for (int i = 0; i < 10; ++i) buffer.pop();
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.push({static_cast<std::uint8_t>(i + 1), 0}));
  EXPECT_EQ(buffer.pop()->character, 1);
  // Fourteen entries are still waiting here. If clear left one of them behind, the 'y' pushed next
  // would not be the first to come out.
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_TRUE(buffer.push({'y', 21}));
  EXPECT_EQ(buffer.pop()->character, 'y');
}

// Twenty letters are typed with no read in between, so 'a' to 'o' stay and 'p' to 't' are lost.
// The releases must make no entries, or fewer than 15 letters would fit.
TEST(KeyBuffer, KeysTypedIntoAFullBufferAreDropped) {
  Bench b;
  for (const char c : std::string("abcdefghijklmnopqrst")) {
    press(con::testing::access(b.console).keyboard(), texttest::keyTyping(c)->first);
  }
  std::string read;
  // An empty string means that no key is waiting, which ends the loop. Keys without a character
  // come back as two characters, so they cannot be mistaken for the end.
  for (std::string k; !(k = b.console.pollKey()).empty();) read += k;
  EXPECT_EQ(read, "abcdefghijklmno");
}

// --- The shift byte --------------------------------------------------------------

TEST(ShiftByte, FromTheHeldKeysAndTheLocksJustBeforeThePress) {
  struct Case {
    const char* name;
    std::vector<PcKey> held;     // pressed and still down
    std::vector<PcKey> toggled;  // pressed and released
    PcKey pressed;
    std::uint8_t shiftByte;
  };
  // The byte is a sum: 3 for either Shift or both, 4 for Ctrl, 8 for Alt, 32 for NumLock, 64 for
  // CapsLock and 128 for an extended key. With all of them it is 3 + 4 + 8 + 32 + 64 + 128 = 239.
  // Right Alt pressed while Left Alt is held gives 128 + 8 = 136, because its own press does not
  // count as Alt yet.
  const std::vector<Case> cases = {
      {"nothing", {}, {}, key::a, 0},
      {"left Shift", {key::lshift}, {}, key::a, 3},
      {"right Shift", {key::rshift}, {}, key::a, 3},
      {"both Shifts", {key::lshift, key::rshift}, {}, key::a, 3},
      {"left Ctrl", {key::lctrl}, {}, key::a, 4},
      {"right Ctrl", {key::rctrl}, {}, key::a, 4},
      {"left Alt", {key::lalt}, {}, key::a, 8},
      {"right Alt", {key::ralt}, {}, key::a, 8},
      {"Shift, Ctrl and Alt", {key::lshift, key::lctrl, key::lalt}, {}, key::a, 15},
      {"NumLock on", {}, {key::numlock}, key::a, 32},
      {"CapsLock on", {}, {key::capslock}, key::a, 64},
      {"NumLock twice is off again", {}, {key::numlock, key::numlock}, key::a, 0},
      {"ScrollLock never counts", {}, {key::scrolllock}, key::a, 0},
      {"an extended key", {}, {}, key::up, 128},
      {"Right Alt's own press is not Alt held", {}, {}, key::ralt, 128},
      {"Left Alt's own press", {}, {}, key::lalt, 0},
      {"Right Alt with Left Alt held", {key::lalt}, {}, key::ralt, 136},
      {"everything",
       {key::rshift, key::rctrl, key::ralt},
       {key::numlock, key::capslock},
       key::del,
       239},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh console for each case, so that held keys and locks do not carry over.
    Bench b;
    con::Keyboard& k = con::testing::access(b.console).keyboard();
    // The locks go first, while no modifier is down. In the last case Ctrl is held too, and
    // NumLock pressed with Ctrl held is a pause and does not toggle the lock.
    for (PcKey t : c.toggled) press(k, t);
    for (PcKey h : c.held) send(k, h, KeyAction::Press);
    // The key asked about is not sent as an event, so the answer shows the state just before its
    // press.
    EXPECT_EQ(k.shiftByte(c.pressed), c.shiftByte);
  }
}

TEST(ShiftByte, ReleasesAndLostFocusDropTheHeldKeysButNotTheLocks) {
  Bench b;
  con::Keyboard& k = con::testing::access(b.console).keyboard();
  send(k, key::lshift, KeyAction::Press);
  send(k, key::lshift, KeyAction::Release);
  // The release alone clears the Shift bits; no other key has to be pressed in between.
  EXPECT_EQ(k.shiftByte(key::a), 0);

  press(k, key::numlock);
  press(k, key::capslock);
  send(k, key::lshift, KeyAction::Press);
  send(k, key::rctrl, KeyAction::Press);
  send(k, key::lalt, KeyAction::Press);
  // 3 + 4 + 8 + 32 + 64 = 111: both locks are on, and one key of each modifier is down.
  EXPECT_EQ(k.shiftByte(key::a), 3 + 4 + 8 + 32 + 64);
  // Stands for the window losing focus, when the releases of held keys may not arrive. The three
  // modifiers are dropped without a Release event, while the locks are toggled states and stay on.
  k.releaseAll();
  EXPECT_EQ(k.shiftByte(key::a), 32 + 64);
  EXPECT_TRUE(k.numLock());
  EXPECT_TRUE(k.capsLock());
}

TEST(Locks, StartOffAndToggleOnPressesOnly) {
  Bench b;
  con::Keyboard& k = con::testing::access(b.console).keyboard();
  EXPECT_FALSE(k.numLock());
  EXPECT_FALSE(k.capsLock());
  send(k, key::numlock, KeyAction::Press);
  EXPECT_TRUE(k.numLock());
  // A lock key held down sends repeats. If they toggled too, these two would go off and on again,
  // so a single repeat would already leave the wrong state.
  send(k, key::numlock, KeyAction::Repeat);
  send(k, key::numlock, KeyAction::Repeat);
  EXPECT_TRUE(k.numLock()) << "a held lock key does not flicker";
  send(k, key::numlock, KeyAction::Release);
  EXPECT_TRUE(k.numLock());
  // The second complete keystroke switches the lock off; the Release above left it on.
  press(k, key::numlock);
  EXPECT_FALSE(k.numLock());

  press(k, key::capslock);
  EXPECT_TRUE(k.capsLock());
  // CapsLock has its own state: switching it on leaves NumLock off.
  EXPECT_FALSE(k.numLock());
  EXPECT_TRUE(con::testing::access(b.console).keyBuffer().empty()) << "the locks type nothing";
}

TEST(Locks, DecideWhatLettersAndTheKeypadType) {
  Bench b;
  con::Keyboard& k = con::testing::access(b.console).keyboard();
  press(k, key::a);
  press(k, key::kp8);
  press(k, key::capslock);
  press(k, key::numlock);
  press(k, key::a);
  press(k, key::kp8);
  // Shift turns both locks round for as long as it is held: 'a' comes out small in spite of
  // CapsLock, and keypad 8 is the Up key again in spite of NumLock.
  send(k, key::lshift, KeyAction::Press);
  press(k, key::a);
  press(k, key::kp8);
  send(k, key::lshift, KeyAction::Release);
  std::string typed;
  for (std::string s; !(s = b.console.pollKey()).empty();) typed += s;
  // The length of 8 is needed because the text holds NUL characters, at which a plain literal
  // would end. The three pairs read: "a" and NUL H with the locks off, "A" and "8" with them on,
  // "a" and NUL H with Shift added.
  EXPECT_EQ(typed, std::string("a\0HA8a\0H", 8));
}

// --- Captured presses ---------------------------------------------------------------

TEST(CapturedPresses, AreConsumedAndChangeNoKeyboardState) {
  Bench b;
  con::Console& c = b.console;
  con::Keyboard& k = con::testing::access(c).keyboard();
  // The first byte is the shift byte to match and the second the scan code. 0x80 is the
  // extended-key bit, which tells Right Alt from Left Alt, as both have scan code 0x38.
  c.defineTrapKey(15, std::string{'\x80', '\x38'});  // Right Alt, nothing else held
  // Built from a list of characters so that the leading zero byte is kept; a plain string literal
  // would end there and define an empty key.
  c.defineTrapKey(16, std::string{'\x00', '\x45'});  // NumLock
  c.defineTrapKey(17, std::string{'\x00', '\x2a'});  // left Shift
  // Slot 11 gets no defineTrapKey call: it already stands for the Up key of the keypad. Defined
  // slots capture nothing until they are enabled.
  for (const int slot : {15, 16, 17, 11}) c.enableTrap(static_cast<std::int16_t>(slot));

  send(k, key::ralt, KeyAction::Press);
  send(k, key::ralt, KeyAction::Repeat);
  EXPECT_TRUE(con::testing::access(c).traps().captured(15));
  EXPECT_EQ(k.shiftByte(key::a), 0) << "a captured Alt is not held";
  // Shows the same from the typing side: with Alt held this key would give a NUL and its scan
  // code, but the first poll below expects a plain "a".
  press(k, key::a);
  send(k, key::ralt, KeyAction::Release);

  press(k, key::numlock);
  EXPECT_TRUE(con::testing::access(c).traps().captured(16));
  EXPECT_FALSE(k.numLock()) << "a captured NumLock does not toggle";

  // Shift is captured as well, so the 'a' typed while it is down stays small. That is the second
  // "a" polled below.
  send(k, key::lshift, KeyAction::Press);
  EXPECT_TRUE(con::testing::access(c).traps().captured(17));
  press(k, key::a);
  send(k, key::lshift, KeyAction::Release);

  press(k, key::kp8);  // slot 11 takes the keypad up key
  EXPECT_TRUE(con::testing::access(c).traps().captured(11));
  // Both Up keys have scan code 72 and differ in the extended flag, so slot 11 must compare more
  // than the scan code.
  press(k, key::up);  // the grey one is not captured

  EXPECT_EQ(c.pollKey(), "a");
  EXPECT_EQ(c.pollKey(), "a");
  // This is the grey Up key. Its buffer entry has the character 224, but pollKey hands the program
  // NUL and 'H' (72), the same as for the keypad key.
  EXPECT_EQ(c.pollKey(), std::string("\0H", 2));
  // Nothing else is waiting, so none of the captured presses left an entry in the buffer.
  EXPECT_EQ(c.pollKey(), "");
}

TEST(CapturedPresses, ReleasesAreNeverCaptured) {
  Bench b;
  b.console.enableTrap(11);
  // A release without a press before it. Were it captured, the trap would fire as the key comes
  // up.
  send(con::testing::access(b.console).keyboard(), key::kp8, KeyAction::Release);
  EXPECT_FALSE(con::testing::access(b.console).traps().captured(11));
  // No Press came first, so the repeat alone has to mark the slot.
  send(con::testing::access(b.console).keyboard(), key::kp8, KeyAction::Repeat);
  EXPECT_TRUE(con::testing::access(b.console).traps().captured(11)) << "a repeat counts as a press";
}

TEST(CapturedPresses, NothingIsCapturedOnceTheCaptureIsDetached) {
  Bench b;
  b.console.defineTrapKey(15, std::string{'\x80', '\x38'});
  b.console.enableTrap(15);
  b.console.enableTrap(11);
  // The slots stay defined and enabled; the keyboard just stops offering its presses to them.
  con::testing::access(b.console).keyboard().detachCapture();
  send(con::testing::access(b.console).keyboard(), key::ralt, KeyAction::Press);
  EXPECT_FALSE(con::testing::access(b.console).traps().captured(15));
  // Right Alt now counts as held and gives the Alt value 8, where the captured press in the test
  // above gave 0.
  EXPECT_EQ(con::testing::access(b.console).keyboard().shiftByte(key::a), 8)
      << "Right Alt acts as Alt";
  // Alt has to be up before the keypad key is pressed, or that key would be read as an Alt
  // combination.
  send(con::testing::access(b.console).keyboard(), key::ralt, KeyAction::Release);
  press(con::testing::access(b.console).keyboard(), key::kp8);
  // Slot 11 is enabled and would have taken this key, so its arrival shows that the preset slots
  // are cut off too.
  EXPECT_EQ(b.console.pollKey(), std::string("\0H", 2));
}

// --- Characters -------------------------------------------------------------------------

TEST(KeyEvents, TheHostsCharacterWinsOverTheUsLayout) {
  Bench b;
  // A player's own layout: the key left of Enter types e-acute (code page 437: 130).
  con::testing::access(b.console).keyboard().keyEvent({{40}, KeyAction::Press, std::uint8_t{130}});
  // The release carries no character and makes no entry.
  con::testing::access(b.console).keyboard().keyEvent({{40}, KeyAction::Release, std::nullopt});
  const auto entry = con::testing::access(b.console).keyBuffer().pop();
  ASSERT_TRUE(entry);
  // The two halves come from different places: the character from the host's layout and the scan
  // code from the physical key, which types an apostrophe on a US keyboard.
  EXPECT_EQ(entry->character, 130);
  EXPECT_EQ(entry->scanCode, 40);
}

TEST(KeyEvents, RepeatsTypeAgain) {
  Bench b;
  con::Keyboard& k = con::testing::access(b.console).keyboard();
  send(k, key::a, KeyAction::Press);
  send(k, key::a, KeyAction::Repeat);
  send(k, key::a, KeyAction::Repeat);
  send(k, key::a, KeyAction::Release);
  // The order in which the three polls are evaluated is not fixed, which does no harm here because
  // the three keys are alike. The Press and both repeats each made an entry, and the Release made
  // none.
  EXPECT_EQ(b.console.pollKey() + b.console.pollKey() + b.console.pollKey(), "aaa");
  EXPECT_EQ(b.console.pollKey(), "");
}

// --- The US layout --------------------------------------------------------------------

TEST(UsLayout, EntriesAsAPcBiosGivesThem) {
  // The shift states are handed in directly, so the table tests usLayoutEntry as a plain function,
  // without a keyboard, traps or a buffer.
  constexpr std::uint8_t S = con::shift::kShift, C = con::shift::kCtrl, A = con::shift::kAlt;
  constexpr std::uint8_t N = con::shift::kNumLock, L = con::shift::kCapsLock;
  struct Case {
    PcKey pressed;
    std::uint8_t shiftState;
    // Plain int, so that -1 can stand beside every possible byte value.
    int character, scanCode;  // -1: no entry
  };
  // Some codes follow a rule. Alt with the digit row adds 118 to the scan code: 2 gives 120 and 13
  // gives 131. F1 to F10 run in blocks of ten that start at 59 plain, 84 with Shift, 94 with Ctrl
  // and 104 with Alt. F11 and F12 are outside those blocks and go in pairs from 133 to 140.
  const std::vector<Case> cases = {
      // Letters follow Shift and CapsLock; Ctrl gives 1-26, Alt 0 and the scan code.
      {key::a, 0, 'a', 30},
      {key::a, S, 'A', 30},
      {key::a, L, 'A', 30},
      {key::a, S | L, 'a', 30},
      {key::a, C, 1, 30},
      {key::a, C | S, 1, 30},
      {key::a, A, 0, 30},
      {{44}, C, 26, 44},
      {{16}, A, 0, 16},
      {{25}, A, 0, 25},
      {{38}, A, 0, 38},
      {{50}, A, 0, 50},
      // The digit row: Shift, not CapsLock; Alt 120-131; Ctrl+2 the NUL key.
      {{2}, 0, '1', 2},
      {{2}, S, '!', 2},
      {{2}, L, '1', 2},
      {{2}, A, 0, 120},
      {{3}, S, '@', 3},
      {{3}, C, 0, 3},
      {{7}, S, '^', 7},
      {{11}, 0, '0', 11},
      {{11}, S, ')', 11},
      {{11}, A, 0, 129},
      {{12}, 0, '-', 12},
      {{12}, S, '_', 12},
      {{12}, A, 0, 130},
      {{13}, 0, '=', 13},
      {{13}, S, '+', 13},
      {{13}, A, 0, 131},
      {{2}, C, -1, 0},
      // Punctuation.
      {{26}, 0, '[', 26},
      {{26}, S, '{', 26},
      {{27}, S, '}', 27},
      {{39}, 0, ';', 39},
      {{39}, S, ':', 39},
      {{40}, 0, '\'', 40},
      {{40}, S, '"', 40},
      {{41}, 0, '`', 41},
      {{41}, S, '~', 41},
      {{43}, 0, '\\', 43},
      {{43}, S, '|', 43},
      {{51}, 0, ',', 51},
      {{51}, S, '<', 51},
      {{52}, 0, '.', 52},
      {{52}, S, '>', 52},
      {{53}, 0, '/', 53},
      {{53}, S, '?', 53},
      {{86}, 0, '\\', 86},
      // Control keys.
      {key::enter, 0, 13, 28},
      {key::enter, S, 13, 28},
      {key::enter, C, 10, 28},
      {key::backspace, 0, 8, 14},
      {key::tab, 0, 9, 15},
      {key::tab, S, 0, 15},
      {key::escape, 0, 27, 1},
      {key::escape, A, 0, 1},
      {key::space, 0, ' ', 57},
      {key::space, S, ' ', 57},
      // Function keys with Shift, Ctrl and Alt.
      {key::f1, 0, 0, 59},
      {key::f1, S, 0, 84},
      {key::f1, C, 0, 94},
      {key::f1, A, 0, 104},
      {key::f10, 0, 0, 68},
      {key::f10, S, 0, 93},
      {key::f10, C, 0, 103},
      {key::f10, A, 0, 113},
      {key::f11, 0, 0, 133},
      {key::f11, S, 0, 135},
      {key::f11, C, 0, 137},
      {key::f11, A, 0, 139},
      {key::f12, 0, 0, 134},
      {key::f12, S, 0, 136},
      {key::f12, C, 0, 138},
      {key::f12, A, 0, 140},
      // The keypad: digits only with NumLock, and Shift turns them back.
      {key::kp8, 0, 0, 72},
      {key::kp8, N, '8', 72},
      {key::kp8, N | S, 0, 72},
      {key::kp8, S, 0, 72},
      {key::kp5, 0, 0, 76},
      {key::kp5, N, '5', 76},
      {key::kp0, 0, 0, 82},
      {key::kp0, N, '0', 82},
      {key::kpPeriod, 0, 0, 83},
      {key::kpPeriod, N, '.', 83},
      {key::kp7, N, '7', 71},
      {key::kp9, N, '9', 73},
      {key::kp1, N, '1', 79},
      {key::kp3, N, '3', 81},
      {key::kp4, N, '4', 75},
      {key::kp6, N, '6', 77},
      {key::kp2, N, '2', 80},
      {key::kpMinus, 0, '-', 74},
      {key::kpPlus, 0, '+', 78},
      {key::kpMultiply, 0, '*', 55},
      {key::kpEnter, 0, 13, 28},
      {key::kpDivide, 0, '/', 53},
      {key::kpDivide, S, '/', 53},
      // Ctrl with the movement keys, on the keypad and grey alike.
      {key::kp4, C, 0, 115},
      {key::kp6, C, 0, 116},
      {key::kp1, C, 0, 117},
      {key::kp3, C, 0, 118},
      {key::kp7, C, 0, 119},
      {key::kp9, C, 0, 132},
      {key::left, C, 0, 115},
      {key::right, C, 0, 116},
      {key::end, C, 0, 117},
      {key::pgdn, C, 0, 118},
      {key::home, C, 0, 119},
      {key::pgup, C, 0, 132},
      // The grey keys: 224 and the code, whatever Shift and NumLock say.
      {key::home, 0, 224, 71},
      {key::up, 0, 224, 72},
      {key::pgup, 0, 224, 73},
      {key::left, 0, 224, 75},
      {key::right, 0, 224, 77},
      {key::end, 0, 224, 79},
      {key::down, 0, 224, 80},
      {key::pgdn, 0, 224, 81},
      {key::insert, 0, 224, 82},
      {key::del, 0, 224, 83},
      {key::up, S | N, 224, 72},
      // Keys that type nothing by themselves.
      {key::lshift, 0, -1, 0},
      {key::rshift, S, -1, 0},
      {key::lctrl, 0, -1, 0},
      {key::rctrl, 0, -1, 0},
      {key::lalt, 0, -1, 0},
      {key::ralt, 0, -1, 0},
      {key::capslock, 0, -1, 0},
      {key::numlock, 0, -1, 0},
      {key::scrolllock, 0, -1, 0},
      {{0}, 0, -1, 0},
      {{200}, 0, -1, 0},
      {{200, true}, 0, -1, 0},
  };
  for (const Case& c : cases) {
    // The cases have no names, so a failure is identified by key and shift state.
    SCOPED_TRACE("scan " + std::to_string(c.pressed.scanCode) +
                 (c.pressed.extended ? " extended" : "") + " shift state " +
                 std::to_string(c.shiftState));
    const std::optional<con::KeyEntry> entry = con::usLayoutEntry(c.pressed, c.shiftState);
    if (c.character < 0) {
      EXPECT_FALSE(entry);
      continue;
    }
    // The two checks below read the entry, so a missing one must stop the test here. That also
    // ends the loop and leaves the remaining cases unchecked.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->character, c.character);
    EXPECT_EQ(entry->scanCode, c.scanCode);
  }
}

// Every letter of the alphabet and every digit and punctuation key a US
// keyboard has types what its keycap says, through the keyboard itself.
TEST(UsLayout, TypingThroughTheKeyboard) {
  const std::string text =
      "the quick brown fox JUMPS over 13 lazy dogs! @#$%^&*()_+-=[]{};':\",./<>?\\|`~";
  Bench b;
  std::string typed;
  for (const char ch : text) {
    // Gives the key for a character and whether it needs Shift, so that Shift can be held around
    // the keystroke. For 'J' that is the J key with Shift.
    const auto found = texttest::keyTyping(ch);
    ASSERT_TRUE(found) << ch;
    if (found->second)
      send(con::testing::access(b.console).keyboard(), key::lshift, KeyAction::Press);
    press(con::testing::access(b.console).keyboard(), found->first);
    if (found->second)
      send(con::testing::access(b.console).keyboard(), key::lshift, KeyAction::Release);
    // Polled after each character, because the text is far longer than the 15 keys the buffer
    // holds.
    typed += b.console.pollKey();
  }
  EXPECT_EQ(typed, text);
}

}  // namespace

// --- Threads -------------------------------------------------------------------------------

// The input side types while the game thread reads: they share only the key
// buffer (behind its lock) and the lock states (atomics). Every key arrives
// once, in the order typed, or was dropped by a full buffer.
TEST(KeyBufferThread, InputSideAndGameThreadShareOnlyTheBuffer) {
  constexpr int kKeys = 20000;
  con::KeyBuffer buffer;
  // A plain int is enough: the input thread alone writes it, and this thread reads it after the
  // join.
  int dropped = 0;
  std::thread input([&] {
    for (int i = 0; i < kKeys; ++i) {
      // The entry carries its own number, low byte first: key 300 has the character 44 and the
      // scan code 1. The last number, 19999, is 0x4E1F, so no numbered key can look like the end
      // mark of two 0xFF bytes.
      const con::KeyEntry entry{static_cast<std::uint8_t>(i & 0xFF),
                                static_cast<std::uint8_t>((i >> 8) & 0xFF)};
      if (!buffer.push(entry)) ++dropped;
      if (i % 64 == 0) std::this_thread::yield();
    }
    while (!buffer.push({0xFF, 0xFF})) std::this_thread::yield();  // the end
  });
  int received = 0;
  // Starts below 0 so that key 0 counts as in order.
  int last = -1;
  bool inOrder = true;
  for (;;) {
    const std::optional<con::KeyEntry> entry = buffer.pop();
    // An empty buffer means that the input side is behind, not that it has finished. The end mark
    // alone ends the loop, and its sender retries until there is room for it.
    if (!entry) {
      std::this_thread::yield();
      continue;
    }
    if (entry->character == 0xFF && entry->scanCode == 0xFF) break;
    const int index = entry->character | (entry->scanCode << 8);
    // Greater than the last, not the last plus one, because keys dropped by a full buffer leave
    // gaps. A key that arrived twice would fail here as well.
    inOrder = inOrder && index > last;
    last = index;
    ++received;
  }
  input.join();
  EXPECT_TRUE(inOrder);
  // Read after the join, when the count of dropped keys is final. The end mark is in neither
  // count, since the loop breaks before counting it.
  EXPECT_EQ(received + dropped, kKeys);
}

TEST(KeyBufferThread, LockStatesAreSeenByTheGameThread) {
  Bench b;
  con::Keyboard& k = con::testing::access(b.console).keyboard();
  std::atomic<bool> done{false};
  std::thread input([&] {
    for (int i = 0; i < 1000; ++i) {
      // The lock changes on the input thread while the loop below reads it. A thousand keystrokes
      // are an even number, so it must end up off.
      press(k, key::numlock);
      press(k, key::a);
    }
    done = true;
  });
  int keys = 0;
  // The order of the two tests matters. Once done is seen, all keys have been pushed, so an empty
  // buffer is then final. Tested the other way round, a last key could slip in between.
  while (!done || !con::testing::access(b.console).keyBuffer().empty()) {
    (void)k.numLock();
    if (con::testing::access(b.console).keyBuffer().pop()) ++keys;
  }
  input.join();
  EXPECT_FALSE(k.numLock()) << "an even number of presses";
  // The exact number depends on how the threads run, because a full buffer drops keys; up to 1000
  // can arrive.
  EXPECT_GT(keys, 0);
}
