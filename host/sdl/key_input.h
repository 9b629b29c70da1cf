// The window's key input: SDL's key and text events become PC key events for
// the console's keyboard.
//
// Called by the window's main thread, for each SDL event in order, and once
// after each batch of events (flush). Free of SDL's video side, so that tests
// can feed it events by hand.
//
// - A key-down waits for the text SDL sends right after it, so that the key
//   buffer gets the character of the player's own keyboard layout. Keys SDL
//   gives no text for (Enter, Backspace, Tab, Esc, Ctrl or Alt with a key, the
//   keypad) go on without one: the console takes the character from the scan
//   code and its emulated shift state. So does a key typed with Ctrl or Alt
//   held in the console's own shift state, which the console looks at when
//   the press takes effect (PcKeyEvent::pcCharacterWithCtrlAlt).
// - SDL's own key repeat is ignored: keys repeat on the PC's typematic timer.
// - AltGr sent as Left Ctrl immediately followed by Right Alt loses the Left
//   Ctrl, so Right Alt alone still has the shift byte 128 (SDL may name that
//   Right Alt RALT or MODE: both are the PC's Right Alt).
// - The player's key maps (host/common/key_maps.h) turn a physical key into
//   another PC key before anything else sees it. SDL's text for a mapped key
//   is its own key's, so it goes on without it and the console types what
//   the key it acts as types on a US layout; so do the keys pressed while a
//   map makes Shift, Ctrl or Alt differ from what the desktop sees.
// - Ctrl+Alt with F, S or M are the window's own hotkeys and never reach the
//   game. They are the physical keys, whatever the maps make of them.
// - A gamepad's controls (host/sdl/gamepad.h) come as presses and releases
//   of controls, which the pad maps (host/common/pad_maps.h) turn into PC
//   keys that go on as the keyboard's do: no text, the typematic repeat, and
//   the lock keys and Shift, Ctrl and Alt as the console's keyboard takes
//   them. Two controls or two pads that hold one key press it once.
#pragma once

#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "console/keyboard.h"
#include "host/common/key_maps.h"
#include "host/common/layout_text.h"
#include "host/common/pad_maps.h"
#include "host/common/typematic.h"
#include "host/sdl/pc_keys.h"

namespace sdl {

enum class Hotkey : std::uint8_t { Fullscreen, Screenshot, Mute };

class KeyInput {
 public:
  struct Hooks {
    // Hands a PC key event to the console (Keyboard::keyEvent).
    std::function<void(const con::PcKeyEvent&)> deliver;
    // Every held key is released for the console (Keyboard::releaseAll).
    std::function<void()> releaseAll;
    std::function<void(Hotkey)> hotkey;
  };
  explicit KeyInput(Hooks hooks) : KeyInput(common::KeyMaps{}, std::move(hooks)) {}
  KeyInput(common::KeyMaps keyMaps, Hooks hooks)
      : KeyInput(std::move(keyMaps), common::PadMaps{}, std::move(hooks)) {}
  KeyInput(common::KeyMaps keyMaps, common::PadMaps padMaps, Hooks hooks)
      : hooks_(std::move(hooks)), keyMaps_(std::move(keyMaps)), padMaps_(std::move(padMaps)) {}

  // SDL_KEYDOWN that is not one of SDL's repeats. `timestamp_ms` is SDL's
  // event time, `at` the host's time of the event.
  void keyDown(SDL_Scancode scancode, std::uint32_t timestamp_ms, con::Clocks at);
  void keyUp(SDL_Scancode scancode);
  // What the desktop makes of a held Right Alt when text comes: the PC's Alt,
  // or AltGr, so that text typed with it is the layout's own.
  using RightAlt = common::RightAlt;
  // SDL_TEXTINPUT, with how the desktop took Right Alt for it.
  void text(std::string_view utf8, RightAlt rightAlt);
  // After each batch of SDL events: a key-down still waiting for its text
  // goes on without one.
  void flush();
  // The window lost the keyboard focus: every held key is released.
  void focusLost();

  // A gamepad's control went down or up, at the host's time `at`. A control
  // without a map does nothing; a release of a control not held neither.
  void padPressed(common::PadControl control, con::Clocks at);
  void padReleased(common::PadControl control);

  // The typematic timer: when the next repeat is due (kNever for none), and
  // the repeats due up to `now`.
  con::Clocks nextRepeatAt() const { return typematic_.nextRepeatAt(); }
  void runRepeats(con::Clocks now);

  // How many presses of keys other than Shift, Ctrl, Alt and the locks have
  // gone to the console: the window's end screen waits for one of them.
  std::uint64_t keyPresses() const { return keyPresses_; }

 private:
  struct PendingPress {
    SDL_Scancode scancode;
    con::PcKey key;  // as the maps make it
    con::Clocks at;
    std::uint32_t timestamp_ms;
  };
  // The PC key the console gets for a physical key, or nullopt for none.
  std::optional<con::PcKey> consoleKey(SDL_Scancode scancode) const;
  void deliverPress(const PendingPress& press, std::optional<std::uint8_t> character,
                    bool pcWithCtrlAlt = false);
  // What every press and release for the console goes through.
  void pressForConsole(con::PcKey key, con::Clocks at, std::optional<std::uint8_t> character,
                       bool pcWithCtrlAlt);
  void releaseForConsole(con::PcKey key);
  // A pad's press or release of `key`: the console sees the first press and
  // the last release of the pads' holds of it.
  void padKeyDown(con::PcKey key, con::Clocks at);
  void padKeyUp(con::PcKey key);
  // A Left Ctrl held back to see whether Right Alt follows at the same moment.
  void flushCtrl();
  bool held(SDL_Scancode scancode) const { return delivered_[scancode] || consumed_[scancode]; }
  bool ctrlAndAltHeld() const;
  // Whether a map of this physical key takes or gives Shift, Ctrl or Alt
  // (common::mapMovesShift).
  bool mapMovesShift(SDL_Scancode scancode) const;

  Hooks hooks_;
  common::KeyMaps keyMaps_;
  common::PadMaps padMaps_;
  std::optional<PendingPress> pendingPress_;
  std::optional<PendingPress> pendingCtrl_;
  // The Left Ctrl half of an AltGr press: dropped, and so is its release.
  bool phantomCtrl_ = false;
  std::array<bool, SDL_NUM_SCANCODES> delivered_{};  // pressed for the console
  std::array<bool, SDL_NUM_SCANCODES> consumed_{};   // pressed as a hotkey
  // Keys held for the console whose map takes or gives Shift, Ctrl or Alt.
  int shiftMapsHeld_ = 0;
  std::array<bool, common::kPadControlCount> padControlsHeld_{};
  // How many held pad controls hold each key, by scan code and extension.
  std::array<std::uint8_t, 256 * 2> padHoldsOfKey_{};
  common::TypematicRepeat typematic_;
  std::optional<std::uint8_t> repeatCharacter_;
  bool repeatPcWithCtrlAlt_ = false;
  std::uint64_t keyPresses_ = 0;
};

}  // namespace sdl
