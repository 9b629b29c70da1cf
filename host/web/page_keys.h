// The page's key input: the browser's key events become PC key events for
// the console's keyboard, by the window's rules (host/common/layout_text.h).
//
// Called by the page's key handlers, for each keydown and keyup that is not
// one of the browser's repeats, in order. Free of the browser itself, so
// that tests can feed it events by hand.
//
// - The key's place (KeyboardEvent.code) is the PC key; the character the
//   layout types with it (KeyboardEvent.key, when that is one character)
//   goes with the press, as the window's SDL text does. Named keys (Enter,
//   Tab, Esc, the arrows, "Dead") and the keypad go without one: the console
//   takes the character from the scan code and its own shift state, and so
//   it does for a key typed with Ctrl or Alt held there.
// - AltGr: a Right Alt that the browser calls "AltGraph" types the layout's
//   further characters, which keep their text. Windows-style layouts send a
//   Left Ctrl with it, stamped with the same millisecond: that Left Ctrl is
//   held back until the next key event or flush(), and dropped, with its
//   release, when it was AltGr's.
// - The player's key maps act before anything else sees a key; a mapped key,
//   and any key pressed while a map gives or takes Shift, Ctrl or Alt, types
//   what its PC key types on a US layout.
// - Ctrl+Alt with F, S, M or R are the page's own hotkeys, by the physical
//   keys held, whatever the maps make of them; they never reach the game.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "console/keyboard.h"
#include "host/common/key_maps.h"
#include "host/common/layout_text.h"

namespace web {

enum class PageHotkey : std::uint8_t { Fullscreen, Screenshot, Mute, Recording };

class PageKeys {
 public:
  struct Hooks {
    // A press for the console, with its character (WebHost::keyDown).
    std::function<void(const con::PcKeyEvent&)> press;
    // A release for the console (WebHost::keyUp).
    std::function<void(con::PcKey)> release;
    std::function<void(PageHotkey)> hotkey;
    // A Left Ctrl is held back: flush() is due in a few milliseconds.
    std::function<void()> flushSoon;
  };
  PageKeys(common::KeyMaps keyMaps, Hooks hooks)
      : hooks_(std::move(hooks)), keyMaps_(std::move(keyMaps)) {}

  // A keydown of `code` typing `key` (KeyboardEvent.code and .key) at the
  // event's time `timestamp_ms`. False for a key the PC keyboard has not,
  // which the page leaves to the browser.
  bool keyDown(std::string_view code, std::string_view key, double timestamp_ms);
  bool keyUp(std::string_view code);
  // A Left Ctrl held back goes on, pressed for the console.
  void flush();
  // The page lost the focus: the held keys are forgotten (the host releases
  // them for the console).
  void focusLost();

 private:
  struct HeldBack {
    con::PcKey physical;
    double timestamp_ms = 0;
  };
  void press(con::PcKey physical, std::optional<std::uint8_t> character);
  bool held(con::PcKey physical) const {
    return held_.contains({physical.scanCode, physical.extended});
  }
  bool ctrlAndAltHeld() const;

  Hooks hooks_;
  common::KeyMaps keyMaps_;
  // The physical keys pressed for the console.
  std::set<std::pair<std::uint8_t, bool>> held_;
  std::optional<HeldBack> heldBackCtrl_;
  // The Left Ctrl half of an AltGr press: dropped, and so is its release.
  bool phantomCtrl_ = false;
  // What the browser called Right Alt as it went down.
  common::RightAlt rightAlt_ = common::RightAlt::Alt;
  // Keys held for the console whose map takes or gives Shift, Ctrl or Alt.
  int shiftMapsHeld_ = 0;
};

}  // namespace web
