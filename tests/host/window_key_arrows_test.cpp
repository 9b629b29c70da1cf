// The shooter's keys in the window: the keypad's arrows, the grey arrows as
// they are or mapped to the keypad's (--arrows-as-keypad, for keyboards
// without a keypad), and Right Alt
// however the desktop names it. Each press goes through the window's key
// input into a real console keyboard whose traps are armed as the shooter
// arms them, so what is checked is what the game's handlers would see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/scan_codes.h"
#include "console/traps.h"
#include "host/common/key_maps.h"
#include "host/sdl/key_input.h"

namespace {

using con::PcKey;

// What the four grey arrows are to the console: their own extended keys, or
// mapped to the keypad's arrows.
enum class GreyArrows : std::uint8_t { Extended, AsKeypad };

common::KeyMaps keyMapsOf(GreyArrows g) {
  return g == GreyArrows::AsKeypad ? common::KeyMaps(common::arrowsAsKeypadMaps())
                                   : common::KeyMaps{};
}

// A key event as SDL sends it: down or up, at an SDL time in ms.
struct SdlKey {
  SDL_Scancode scancode;
  bool down;
  std::uint32_t time_ms;
};

class ShooterKeys {
 public:
  explicit ShooterKeys(GreyArrows greyArrows)
      : input_(keyMapsOf(greyArrows), {
                                          .deliver =
                                              [this](const con::PcKeyEvent& e) {
                                                events.push_back(e);
                                                keyboard_.keyEvent(e);
                                              },
                                          .releaseAll = [this] { keyboard_.releaseAll(); },
                                          .hotkey = [](sdl::Hotkey) {},
                                      }) {}

  // The shooter's five slots, armed; fire is Right Alt alone.
  void armShooterTraps() {
    traps_.bind(15, {con::shift::kExtended, con::scan::kAlt});
    for (int slot : {con::trap::kCursorUp, con::trap::kCursorLeft, con::trap::kCursorRight,
                     con::trap::kCursorDown, 15})
      traps_.enable(slot);
  }

  void send(const std::vector<SdlKey>& keys) {
    for (const SdlKey& k : keys) {
      if (k.down)
        input_.keyDown(k.scancode, k.time_ms, 0);
      else
        input_.keyUp(k.scancode);
    }
    input_.flush();
  }
  // A press and release at SDL time t.
  void press(SDL_Scancode s, std::uint32_t t = 1000) { send({{s, true, t}, {s, false, t + 50}}); }

  // The slots whose captured flag is set, in ascending order.
  std::vector<int> capturedSlots() const {
    std::vector<int> slots;
    for (int slot = 1; slot <= con::trap::kLastUserSlot; ++slot)
      if (traps_.captured(slot)) slots.push_back(slot);
    return slots;
  }
  // The key buffer's entries as (character, scan code).
  using Entries = std::vector<std::pair<int, int>>;
  Entries drain() {
    Entries entries;
    while (auto e = buffer_.pop()) entries.emplace_back(e->character, e->scanCode);
    return entries;
  }
  sdl::KeyInput& input() { return input_; }

  std::vector<con::PcKeyEvent> events;

 private:
  con::KeyBuffer buffer_;
  con::TrapTable traps_;
  con::Keyboard keyboard_{buffer_, traps_};
  sdl::KeyInput input_;
};

const char* nameOf(GreyArrows g) {
  return g == GreyArrows::Extended ? "grey arrows extended" : "grey arrows as keypad";
}

TEST(WindowShooterKeys, EachKeyReachesItsTrapOrTheKeyBuffer) {
  using Entries = ShooterKeys::Entries;
  const std::vector<int> none;
  struct Case {
    std::string what;
    std::vector<SdlKey> keys;
    std::vector<int> slotsExtended;  // with the grey arrows as they are
    Entries bufferExtended;
    std::vector<int> slotsAsKeypad;  // with the grey arrows as the keypad's
    Entries bufferAsKeypad;
  };
  const auto press = [](SDL_Scancode s) {
    return std::vector<SdlKey>{{s, true, 1000}, {s, false, 1050}};
  };
  const std::vector<Case> cases = {
      {"keypad 8", press(SDL_SCANCODE_KP_8), {11}, {}, {11}, {}},
      {"keypad 4", press(SDL_SCANCODE_KP_4), {12}, {}, {12}, {}},
      {"keypad 6", press(SDL_SCANCODE_KP_6), {13}, {}, {13}, {}},
      {"keypad 2", press(SDL_SCANCODE_KP_2), {14}, {}, {14}, {}},
      {"grey up", press(SDL_SCANCODE_UP), none, {{224, 72}}, {11}, {}},
      {"grey left", press(SDL_SCANCODE_LEFT), none, {{224, 75}}, {12}, {}},
      {"grey right", press(SDL_SCANCODE_RIGHT), none, {{224, 77}}, {13}, {}},
      {"grey down", press(SDL_SCANCODE_DOWN), none, {{224, 80}}, {14}, {}},
      // The other grey keys stay what they are.
      {"grey home", press(SDL_SCANCODE_HOME), none, {{224, 71}}, none, {{224, 71}}},
      {"grey delete", press(SDL_SCANCODE_DELETE), none, {{224, 83}}, none, {{224, 83}}},
      {"keypad 7", press(SDL_SCANCODE_KP_7), none, {{0, 71}}, none, {{0, 71}}},
      // Fire: Right Alt, whatever SDL calls it, and AltGr sent as a Left
      // Ctrl at the same moment as Right Alt.
      {"right alt", press(SDL_SCANCODE_RALT), {15}, {}, {15}, {}},
      {"right alt named MODE", press(SDL_SCANCODE_MODE), {15}, {}, {15}, {}},
      {"altgr as left ctrl and right alt",
       {{SDL_SCANCODE_LCTRL, true, 1000},
        {SDL_SCANCODE_RALT, true, 1000},
        {SDL_SCANCODE_LCTRL, false, 1050},
        {SDL_SCANCODE_RALT, false, 1050}},
       {15},
       {},
       {15},
       {}},
      {"altgr as left ctrl and MODE",
       {{SDL_SCANCODE_LCTRL, true, 1000},
        {SDL_SCANCODE_MODE, true, 1001},
        {SDL_SCANCODE_MODE, false, 1050},
        {SDL_SCANCODE_LCTRL, false, 1050}},
       {15},
       {},
       {15},
       {}},
      // A real Ctrl held with Right Alt is another binding: no shot.
      {"left ctrl, later right alt",
       {{SDL_SCANCODE_LCTRL, true, 1000},
        {SDL_SCANCODE_RALT, true, 1200},
        {SDL_SCANCODE_RALT, false, 1250},
        {SDL_SCANCODE_LCTRL, false, 1300}},
       none,
       {},
       none,
       {}},
      // Fire held down while the ship moves: the captured Right Alt does not
      // count as Alt held, so the arrow is the plain one.
      {"grey left with right alt held",
       {{SDL_SCANCODE_RALT, true, 1000},
        {SDL_SCANCODE_LEFT, true, 1100},
        {SDL_SCANCODE_LEFT, false, 1150},
        {SDL_SCANCODE_RALT, false, 1200}},
       {15},
       {{224, 75}},
       {12, 15},
       {}},
  };
  for (GreyArrows greyArrows : {GreyArrows::Extended, GreyArrows::AsKeypad}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what + ", " + nameOf(greyArrows));
      ShooterKeys keys(greyArrows);
      keys.armShooterTraps();
      keys.send(c.keys);
      const bool asKeypad = greyArrows == GreyArrows::AsKeypad;
      EXPECT_EQ(keys.capturedSlots(), asKeypad ? c.slotsAsKeypad : c.slotsExtended);
      EXPECT_EQ(keys.drain(), asKeypad ? c.bufferAsKeypad : c.bufferExtended);
    }
  }
}

TEST(WindowShooterKeys, GreyArrowsAsTheKeypadsAreTheKeypadsInEveryWay) {
  // Untrapped, as in the text mode: the keypad's codes (character 0, not 224),
  // and with the console's NumLock on they type digits as the keypad does.
  ShooterKeys keys(GreyArrows::AsKeypad);
  keys.press(SDL_SCANCODE_LEFT);
  keys.press(SDL_SCANCODE_NUMLOCKCLEAR);
  keys.press(SDL_SCANCODE_RIGHT);
  keys.press(SDL_SCANCODE_KP_6);
  EXPECT_EQ(keys.drain(), (ShooterKeys::Entries{{0, 75}, {'6', 77}, {'6', 77}}));

  // A held grey arrow repeats, and is released, as the keypad key.
  keys.events.clear();
  keys.input().keyDown(SDL_SCANCODE_DOWN, 2000, 0);
  keys.input().flush();
  keys.input().runRepeats(con::clocksFromMs(500));
  keys.input().keyUp(SDL_SCANCODE_DOWN);
  ASSERT_EQ(keys.events.size(), 3u);
  for (const con::PcKeyEvent& e : keys.events) EXPECT_EQ(e.key, (PcKey{con::scan::kDown, false}));
  EXPECT_EQ(keys.events[1].action, con::KeyAction::Repeat);
  EXPECT_EQ(keys.events[2].action, con::KeyAction::Release);
}

}  // namespace
