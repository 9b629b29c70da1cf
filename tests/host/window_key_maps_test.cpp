// The player's key maps on the window's input side: SDL's physical keys in,
// through the maps, into a real console keyboard, so that what is checked is
// what the game would see. Also the mute hotkey.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/scan_codes.h"
#include "console/traps.h"
#include "host/common/settings.h"
#include "host/sdl/key_input.h"

namespace {

using con::PcKey;

// The maps of settings lines.
common::KeyMaps mapsOf(const std::string& lines) {
  std::vector<std::string> warnings;
  const common::Settings s = common::parseSettings(lines, "maps", warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  return common::KeyMaps(s.keyMaps);
}

class MappedKeys {
 public:
  explicit MappedKeys(const std::string& lines)
      : input(mapsOf(lines), {
                                 .deliver =
                                     [this](const con::PcKeyEvent& e) {
                                       events.push_back(e);
                                       keyboard_.keyEvent(e);
                                     },
                                 .releaseAll = [this] { keyboard_.releaseAll(); },
                                 .hotkey = [this](sdl::Hotkey h) { hotkeys.push_back(h); },
                             }) {}

  void down(SDL_Scancode s, con::Clocks at = 0) { input.keyDown(s, sdlTime_ms_++, at); }
  void up(SDL_Scancode s) { input.keyUp(s); }
  // A key with the text the desktop types for it.
  void typed(SDL_Scancode s, const char* text) {
    down(s);
    input.text(text, sdl::KeyInput::RightAlt::Alt);
    up(s);
  }
  void armFire() {
    traps_.bind(15, {con::shift::kExtended, con::scan::kAlt});
    traps_.enable(15);
  }
  bool fireCaptured() const { return traps_.captured(15); }
  using Entries = std::vector<std::pair<int, int>>;
  Entries drain() {
    Entries entries;
    while (auto e = buffer_.pop()) entries.emplace_back(e->character, e->scanCode);
    return entries;
  }

  std::vector<con::PcKeyEvent> events;
  std::vector<sdl::Hotkey> hotkeys;

 private:
  con::KeyBuffer buffer_;
  con::TrapTable traps_;
  con::Keyboard keyboard_{buffer_, traps_};
  std::uint32_t sdlTime_ms_ = 1000;

 public:
  sdl::KeyInput input;
};

TEST(WindowKeyMaps, AMappedKeyIsTheKeyItActsAsInEveryEvent) {
  // Space fires the shooter as Right Alt does: pressed, repeated, released.
  MappedKeys keys("map space = ralt");
  keys.armFire();
  keys.down(SDL_SCANCODE_SPACE, 0);
  keys.input.text(" ", sdl::KeyInput::RightAlt::Alt);
  keys.input.runRepeats(con::clocksFromMs(500));
  keys.up(SDL_SCANCODE_SPACE);
  EXPECT_TRUE(keys.fireCaptured());
  ASSERT_EQ(keys.events.size(), 3u);
  for (const con::PcKeyEvent& e : keys.events) {
    EXPECT_EQ(e.key, (PcKey{con::scan::kAlt, true}));
    EXPECT_FALSE(e.character);  // the desktop's " " is not Right Alt's
  }
  EXPECT_EQ(keys.events[1].action, con::KeyAction::Repeat);
  EXPECT_EQ(keys.events[2].action, con::KeyAction::Release);
  EXPECT_TRUE(keys.drain().empty());
  // Right Alt itself is still Right Alt.
  keys.typed(SDL_SCANCODE_RALT, "");
  EXPECT_EQ(keys.events.back().key, (PcKey{con::scan::kAlt, true}));
}

TEST(WindowKeyMaps, MappedKeysTypeWhatTheirKeyTypesAndOthersKeepTheLayout) {
  struct Case {
    std::string what;
    std::string maps;
    std::vector<std::pair<SDL_Scancode, const char*>> typed;  // keys and the desktop's text
    MappedKeys::Entries entries;
  };
  const std::vector<Case> cases = {
      {"a mapped letter", "map a = q", {{SDL_SCANCODE_A, "a"}}, {{'q', 16}}},
      {"a swap does not chain",
       "map a = b\nmap b = a",
       {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}},
       {{'b', 48}, {'a', 30}}},
      {"the unmapped keys keep the desktop's layout (French: the key of Q types a)",
       "map z = comma",
       {{SDL_SCANCODE_Q, "a"}, {SDL_SCANCODE_Z, "w"}},
       {{'a', 16}, {',', 51}}},
      {"a key mapped to itself is itself", "map q = q", {{SDL_SCANCODE_Q, "a"}}, {{'a', 16}}},
      {"a grey arrow as the keypad's", "map up = kp8", {{SDL_SCANCODE_UP, ""}}, {{0, 72}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MappedKeys keys(c.maps);
    for (const auto& [scancode, text] : c.typed) keys.typed(scancode, text);
    EXPECT_EQ(keys.drain(), c.entries);
  }
}

TEST(WindowKeyMaps, AKeyMappedToShiftShiftsWhatTheDesktopDoesNotSee) {
  MappedKeys keys("map capslock = lshift\nmap lshift = z");
  keys.down(SDL_SCANCODE_CAPSLOCK);
  keys.typed(SDL_SCANCODE_A, "a");  // the desktop sees no Shift
  keys.up(SDL_SCANCODE_CAPSLOCK);
  keys.typed(SDL_SCANCODE_A, "a");
  // The physical Shift is Z now: the desktop's "B" is not what the console types.
  keys.down(SDL_SCANCODE_LSHIFT);
  keys.typed(SDL_SCANCODE_B, "B");
  keys.up(SDL_SCANCODE_LSHIFT);
  keys.typed(SDL_SCANCODE_B, "b");
  EXPECT_EQ(keys.drain(),
            (MappedKeys::Entries{{'A', 30}, {'a', 30}, {'z', 44}, {'b', 48}, {'b', 48}}));
}

TEST(WindowKeyMaps, TheHotkeysAreThePhysicalKeys) {
  MappedKeys keys("map m = n\nmap capslock = lctrl");
  keys.down(SDL_SCANCODE_LCTRL);
  keys.down(SDL_SCANCODE_LALT);
  keys.down(SDL_SCANCODE_M);
  keys.input.flush();
  keys.up(SDL_SCANCODE_M);
  EXPECT_EQ(keys.hotkeys, std::vector{sdl::Hotkey::Mute});
  keys.up(SDL_SCANCODE_LCTRL);
  // CapsLock acts as Ctrl for the game, but is no Ctrl of the window's hotkeys.
  keys.down(SDL_SCANCODE_CAPSLOCK);
  keys.down(SDL_SCANCODE_F);
  keys.input.flush();
  EXPECT_EQ(keys.hotkeys.size(), 1u);
  EXPECT_EQ(keys.events.back().key, (PcKey{33, false}));
}

TEST(WindowKeyInputHotkeys, CtrlAltMIsTheMuteHotkeyAndNeverReachesTheConsole) {
  MappedKeys keys("");
  keys.down(SDL_SCANCODE_RCTRL);
  keys.down(SDL_SCANCODE_LALT);
  keys.down(SDL_SCANCODE_M);
  keys.up(SDL_SCANCODE_M);
  keys.down(SDL_SCANCODE_M);
  keys.input.flush();
  keys.up(SDL_SCANCODE_M);
  keys.up(SDL_SCANCODE_LALT);
  keys.up(SDL_SCANCODE_RCTRL);
  EXPECT_EQ(keys.hotkeys, (std::vector{sdl::Hotkey::Mute, sdl::Hotkey::Mute}));
  for (const con::PcKeyEvent& e : keys.events) EXPECT_NE(e.key.scanCode, 50);  // no M
  // M alone is a key like any other.
  keys.typed(SDL_SCANCODE_M, "m");
  EXPECT_EQ(keys.drain(), (MappedKeys::Entries{{'m', 50}}));
}

}  // namespace
