// The window's key input: SDL events in, PC key events out, through a real
// console keyboard so that shift bytes and key buffer entries are the ones a
// game would see.
#include <gtest/gtest.h>

#include <vector>

#include "console/keyboard.h"
#include "console/traps.h"
#include "host/sdl/key_input.h"

namespace {

using con::KeyAction;
using con::PcKey;

constexpr con::Clocks ms(std::int64_t n) {
  return con::clocksFromMs(n);
}

class WindowKeyInput : public testing::Test {
 protected:
  con::KeyBuffer buffer;
  con::TrapTable traps;
  con::Keyboard keyboard{buffer, traps};
  std::vector<con::PcKeyEvent> events;
  std::vector<sdl::Hotkey> hotkeys;
  int releasedAll = 0;
  sdl::KeyInput input{{
      .deliver =
          [this](const con::PcKeyEvent& e) {
            events.push_back(e);
            keyboard.keyEvent(e);
          },
      .releaseAll =
          [this] {
            ++releasedAll;
            keyboard.releaseAll();
          },
      .hotkey = [this](sdl::Hotkey h) { hotkeys.push_back(h); },
  }};
  std::uint32_t sdlTime_ms = 1000;

  // A key going down at SDL time t, then the batch ends unless more follows.
  void down(SDL_Scancode s, con::Clocks at = 0) { input.keyDown(s, sdlTime_ms, at); }
  void up(SDL_Scancode s) { input.keyUp(s); }
  // The key buffer's entries as (character, scan code).
  using Entries = std::vector<std::pair<int, int>>;
  Entries drain() {
    Entries entries;
    while (auto e = buffer.pop()) entries.emplace_back(e->character, e->scanCode);
    return entries;
  }
};

TEST_F(WindowKeyInput, TextOfTheLayoutGoesWithItsKeyDown) {
  // On a French layout the key in the place of Q types "a".
  down(SDL_SCANCODE_Q);
  input.text("a", sdl::KeyInput::RightAlt::Alt);
  up(SDL_SCANCODE_Q);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, (PcKey{16, false}));
  EXPECT_EQ(events[0].action, KeyAction::Press);
  EXPECT_EQ(events[0].character, std::optional<std::uint8_t>('a'));
  EXPECT_EQ(events[1].action, KeyAction::Release);
  EXPECT_EQ(drain(), (Entries{{'a', 16}}));
}

TEST_F(WindowKeyInput, KeysWithoutTextTakeTheirCharacterFromTheScanCode) {
  down(SDL_SCANCODE_RETURN);
  input.flush();  // the batch ends: no text came
  up(SDL_SCANCODE_RETURN);
  down(SDL_SCANCODE_UP);
  down(SDL_SCANCODE_KP_8);  // the next key-down also ends the wait for text
  input.flush();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_FALSE(events[0].character);
  EXPECT_EQ(drain(), (Entries{{13, 28}, {224, 72}, {0, 72}}));
}

TEST_F(WindowKeyInput, CtrlOrAltWithAKeyIgnoresTheDesktopsText) {
  down(SDL_SCANCODE_LALT);
  down(SDL_SCANCODE_F);
  input.text("f", sdl::KeyInput::RightAlt::Alt);
  up(SDL_SCANCODE_F);
  up(SDL_SCANCODE_LALT);
  down(SDL_SCANCODE_LCTRL);
  down(SDL_SCANCODE_C);
  input.text("c", sdl::KeyInput::RightAlt::Alt);
  EXPECT_EQ(drain(), (Entries{{0, 33}, {3, 46}}));
}

TEST_F(WindowKeyInput, AltGrKeepsTheLayoutsText) {
  // German layout: AltGr+Q types "@".
  down(SDL_SCANCODE_RALT);
  down(SDL_SCANCODE_Q);
  input.text("@", sdl::KeyInput::RightAlt::AltGr);
  EXPECT_EQ(drain(), (Entries{{'@', 16}}));
}

TEST_F(WindowKeyInput, KeypadTextFollowsTheEmulatedNumLockNotTheDesktops) {
  down(SDL_SCANCODE_KP_8);
  input.text("8",
             sdl::KeyInput::RightAlt::Alt);  // the desktop's NumLock is on; the console's is off
  EXPECT_EQ(drain(), (Entries{{0, 72}}));
}

TEST_F(WindowKeyInput, AltGrSentAsLeftCtrlAndRightAltLosesTheCtrl) {
  input.keyDown(SDL_SCANCODE_LCTRL, 5000, 0);
  input.keyDown(SDL_SCANCODE_RALT, 5000, 0);
  input.flush();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, (PcKey{56, true}));
  // Right Alt alone: a further grey key sees Alt and extended only.
  EXPECT_EQ(keyboard.shiftByte({72, true}), con::shift::kAlt | con::shift::kExtended);
  input.keyUp(SDL_SCANCODE_LCTRL);
  input.keyUp(SDL_SCANCODE_RALT);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].key, (PcKey{56, true}));
  EXPECT_EQ(events[1].action, KeyAction::Release);
}

TEST_F(WindowKeyInput, ARealLeftCtrlGoesThrough) {
  input.keyDown(SDL_SCANCODE_LCTRL, 5000, 0);
  input.flush();
  input.keyDown(SDL_SCANCODE_RALT, 5200, 0);  // pressed later by hand
  input.flush();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, (PcKey{29, false}));
  EXPECT_EQ(events[1].key, (PcKey{56, true}));
  EXPECT_EQ(keyboard.shiftByte({72, false}), con::shift::kCtrl | con::shift::kAlt);
}

TEST_F(WindowKeyInput, HotkeysNeverReachTheConsole) {
  down(SDL_SCANCODE_LCTRL);
  down(SDL_SCANCODE_LALT);
  down(SDL_SCANCODE_F);
  down(SDL_SCANCODE_S);
  input.flush();
  up(SDL_SCANCODE_S);
  up(SDL_SCANCODE_F);
  EXPECT_EQ(hotkeys, (std::vector{sdl::Hotkey::Fullscreen, sdl::Hotkey::Screenshot}));
  ASSERT_EQ(events.size(), 2u);  // only Ctrl and Alt themselves
  EXPECT_TRUE(drain().empty());
  // Without both modifiers F is a key like any other.
  up(SDL_SCANCODE_LALT);
  down(SDL_SCANCODE_F);
  input.flush();
  EXPECT_TRUE(hotkeys.size() == 2u);
  EXPECT_EQ(drain(), (Entries{{6, 33}}));  // Ctrl+F
}

TEST_F(WindowKeyInput, FocusLossReleasesHeldKeysAndStopsTheRepeat) {
  down(SDL_SCANCODE_LSHIFT);
  down(SDL_SCANCODE_A, 0);
  input.flush();
  input.focusLost();
  EXPECT_EQ(releasedAll, 1);
  EXPECT_EQ(keyboard.shiftByte({30, false}), 0);
  EXPECT_EQ(input.nextRepeatAt(), con::kNever);
  // SDL's late key-ups for the released keys are not passed on again.
  const std::size_t before = events.size();
  up(SDL_SCANCODE_A);
  up(SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(events.size(), before);
}

TEST_F(WindowKeyInput, HeldKeysRepeatOnTheTypematicTimer) {
  down(SDL_SCANCODE_PERIOD, 0);
  input.text(".", sdl::KeyInput::RightAlt::Alt);
  input.runRepeats(ms(500) - 1);
  EXPECT_EQ(events.size(), 1u);
  input.runRepeats(ms(500));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].action, KeyAction::Repeat);
  EXPECT_EQ(events[1].character, std::optional<std::uint8_t>('.'));
  // About 10.9 a second from then on.
  input.runRepeats(ms(1500));
  EXPECT_EQ(events.size(), 2u + 10u);
  up(SDL_SCANCODE_PERIOD);
  input.runRepeats(ms(5000));
  EXPECT_EQ(events.size(), 13u);
}

TEST_F(WindowKeyInput, OnlyTheLastKeyPressedRepeats) {
  down(SDL_SCANCODE_COMMA, 0);
  input.flush();
  down(SDL_SCANCODE_PERIOD, ms(100));
  input.flush();
  input.runRepeats(ms(650));  // 500 ms after the second press
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].key, (PcKey{52, false}));
  up(SDL_SCANCODE_PERIOD);
  EXPECT_EQ(input.nextRepeatAt(), con::kNever);
}

TEST_F(WindowKeyInput, KeyPressesCountOnlyKeysThatAreNotModifiers) {
  down(SDL_SCANCODE_LSHIFT);
  down(SDL_SCANCODE_RCTRL);
  down(SDL_SCANCODE_CAPSLOCK);
  input.flush();
  EXPECT_EQ(input.keyPresses(), 0u);
  down(SDL_SCANCODE_SPACE);
  input.flush();
  EXPECT_EQ(input.keyPresses(), 1u);
}

TEST_F(WindowKeyInput, UnknownKeysAndStrayEventsDoNothing) {
  down(SDL_SCANCODE_LGUI);
  input.flush();
  up(SDL_SCANCODE_LGUI);
  up(SDL_SCANCODE_A);                             // never pressed
  input.text("x", sdl::KeyInput::RightAlt::Alt);  // text with no key-down waiting
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(drain().empty());
}

}  // namespace
