/*
 * A key-down waits in one of two single slots, pendingCtrl_ for the physical Left Ctrl and
 * pendingPress_ for other keys, until text or a later input settles what goes with it. Unless it
 * is dropped as half of AltGr, it leaves through deliverPress, which records it as held, and
 * pressForConsole, which pad presses enter directly. Key-ups, pad changes and a focus loss empty
 * the slots before they deliver anything, so the console gets events in the order they happened.
 * shiftMapsHeld_ is shared by keyboard and pad, and its rises and falls must stay paired, because
 * text() consults it.
 */
#include "host/sdl/key_input.h"

#include <vector>

#include "console/scan_codes.h"
#include "host/common/cp437.h"
#include "host/common/key_names.h"
#include "host/sdl/pc_keys.h"

namespace sdl {

namespace {

// Shift, Ctrl, Alt (left or right) and the three locks, as the console gets them.
bool isModifierOrLock(con::PcKey key) {
  // The extended flag is not looked at, so the right-hand Ctrl and Alt count too.
  switch (key.scanCode) {
    case con::scan::kLeftShift:
    case con::scan::kRightShift:
    case con::scan::kCtrl:
    case con::scan::kAlt:
    case con::scan::kCapsLock:
    case con::scan::kNumLock:
    case con::scan::kScrollLock:
      return true;
    default:
      return false;
  }
}

// Takes SDL's scancode and not the mapped key, so a map cannot move or hide a hotkey.
std::optional<Hotkey> hotkeyOf(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_F:
      return Hotkey::Fullscreen;
    case SDL_SCANCODE_S:
      return Hotkey::Screenshot;
    case SDL_SCANCODE_M:
      return Hotkey::Mute;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<con::PcKey> KeyInput::consoleKey(SDL_Scancode scancode) const {
  const std::optional<con::PcKey> key = pcKeyFromScancode(scancode);
  if (!key) return std::nullopt;
  return keyMaps_.apply(*key);
}

// Asks about the key before mapping, since the answer depends on both what the key was and what it
// becomes.
bool KeyInput::mapMovesShift(SDL_Scancode scancode) const {
  const std::optional<con::PcKey> unmapped = pcKeyFromScancode(scancode);
  return unmapped && common::mapMovesShift(keyMaps_, *unmapped);
}

// Consumed keys count as held too. The Ctrl half of an AltGr press is in neither array, so AltGr
// with F is no hotkey.
bool KeyInput::ctrlAndAltHeld() const {
  const bool ctrl = held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
  const bool alt = held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT) || held(SDL_SCANCODE_MODE);
  return ctrl && alt;
}

void KeyInput::keyDown(SDL_Scancode scancode, std::uint32_t timestamp_ms, con::Clocks at) {
  // The scancode indexes delivered_ and consumed_ below, so an out-of-range one must stop here.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
  // Right Alt close enough behind the waiting Left Ctrl means AltGr: the Ctrl is dropped before
  // the console hears of it. Any other key shows that the Ctrl was real, and it goes out first.
  if (pendingCtrl_) {
    const bool rightAlt = scancode == SDL_SCANCODE_RALT || scancode == SDL_SCANCODE_MODE;
    const bool altGrPair =
        rightAlt && common::isAltGrPair(pendingCtrl_->timestamp_ms, timestamp_ms);
    if (altGrPair) {
      pendingCtrl_.reset();
      phantomCtrl_ = true;
    } else {
      flushCtrl();
    }
  }
  // This must come before the tests below: a Ctrl or Alt still waiting is not yet in delivered_,
  // and the hotkey test would miss it.
  flush();
  if (held(scancode)) return;  // a second down without an up: SDL's repeat in disguise

  if (const std::optional<Hotkey> hotkey = hotkeyOf(scancode); hotkey && ctrlAndAltHeld()) {
    // Marked as held but not delivered, so keyUp clears the mark and sends the console no release
    // for a press it never got.
    consumed_[scancode] = true;
    hooks_.hotkey(*hotkey);
    return;
  }
  const std::optional<con::PcKey> unmapped = pcKeyFromScancode(scancode);
  if (!unmapped) return;
  const con::PcKey key = keyMaps_.apply(*unmapped);
  const PendingPress press{scancode, key, at, timestamp_ms};
  // Tests the physical key, because the AltGr pair comes from the desktop whatever the maps do.
  // The flush after a batch leaves this slot alone.
  if (scancode == SDL_SCANCODE_LCTRL) {
    pendingCtrl_ = press;
    return;
  }
  pendingPress_ = press;
}

void KeyInput::keyUp(SDL_Scancode scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
  // A quick tap can bring the key-up while its press still waits; the press has to go out before
  // the release.
  flushCtrl();
  flush();
  // If a real Left Ctrl was delivered after the AltGr press, this is its release and takes the
  // normal way below.
  if (scancode == SDL_SCANCODE_LCTRL && phantomCtrl_ && !delivered_[scancode]) {
    phantomCtrl_ = false;
    return;
  }
  consumed_[scancode] = false;
  if (!delivered_[scancode]) return;
  delivered_[scancode] = false;
  // Mirrors the count made in deliverPress. Only keys with a PC key are ever delivered, so
  // consoleKey has a value on the next line.
  if (mapMovesShift(scancode)) --shiftMapsHeld_;
  releaseForConsole(*consoleKey(scancode));
}

void KeyInput::releaseForConsole(con::PcKey key) {
  typematic_.released(key);
  hooks_.deliver({key, con::KeyAction::Release, std::nullopt});
}

void KeyInput::text(std::string_view utf8, RightAlt rightAlt) {
  flushCtrl();
  const std::vector<std::uint8_t> codes = common::cp437FromUtf8(utf8);
  // Text without a CP437 character leaves the press waiting, and a later flush sends it without
  // one.
  if (codes.empty()) return;
  if (!pendingPress_) return;  // text of no press of ours (an input method): nothing to pair
  const PendingPress press = *pendingPress_;
  pendingPress_.reset();
  // While a map makes the console's Shift, Ctrl or Alt differ from the
  // desktop's, the desktop's text is not what the console's keyboard types.
  if (common::layoutTextOf(keyMaps_, *pcKeyFromScancode(press.scancode), shiftMapsHeld_) ==
      common::LayoutText::Left) {
    deliverPress(press, std::nullopt);
    return;
  }
  // The Left Ctrl half of an AltGr press says AltGr as well.
  const bool pcWithCtrlAlt =
      common::pcCharacterWithCtrlAlt(phantomCtrl_ ? common::RightAlt::AltGr : rightAlt);
  // The first character belongs to the press and is the one repeats carry. Further ones go
  // straight to the hook, so they neither restart the typematic timer nor count in keyPresses_.
  deliverPress(press, codes.front(), pcWithCtrlAlt);
  // A dead key that could not combine gives two characters with one press.
  for (std::size_t i = 1; i < codes.size(); ++i)
    hooks_.deliver({press.key, con::KeyAction::Press, codes[i], pcWithCtrlAlt});
}

void KeyInput::flush() {
  if (!pendingPress_) return;
  const PendingPress press = *pendingPress_;
  pendingPress_.reset();
  deliverPress(press, std::nullopt);
}

void KeyInput::flushCtrl() {
  if (!pendingCtrl_) return;
  const PendingPress press = *pendingCtrl_;
  pendingCtrl_.reset();
  deliverPress(press, std::nullopt);
}

void KeyInput::deliverPress(const PendingPress& press, std::optional<std::uint8_t> character,
                            bool pcWithCtrlAlt) {
  delivered_[press.scancode] = true;
  if (mapMovesShift(press.scancode)) ++shiftMapsHeld_;
  pressForConsole(press.key, press.at, character, pcWithCtrlAlt);
}

void KeyInput::pressForConsole(con::PcKey key, con::Clocks at,
                               std::optional<std::uint8_t> character, bool pcWithCtrlAlt) {
  typematic_.pressed(key, at);
  repeatCharacter_ = character;
  repeatPcWithCtrlAlt_ = pcWithCtrlAlt;
  if (!isModifierOrLock(key)) ++keyPresses_;
  hooks_.deliver({key, con::KeyAction::Press, character, pcWithCtrlAlt});
}

void KeyInput::padPressed(common::PadControl control, con::Clocks at) {
  const std::optional<common::PadKey>& to = padMaps_.apply(control);
  bool& held = padControlsHeld_[static_cast<std::size_t>(control)];
  if (!to || held) return;
  held = true;
  // A key-down still waiting for its text came first.
  flushCtrl();
  flush();
  // Shift goes down before the key, and padReleased lets it up after the key, so the console sees
  // the key shifted throughout.
  if (to->withShift) padKeyDown(common::kLeftShift, at);
  padKeyDown(to->key, at);
}

void KeyInput::padReleased(common::PadControl control) {
  const std::optional<common::PadKey>& to = padMaps_.apply(control);
  bool& held = padControlsHeld_[static_cast<std::size_t>(control)];
  if (!to || !held) return;
  held = false;
  flushCtrl();
  flush();
  padKeyUp(to->key);
  if (to->withShift) padKeyUp(common::kLeftShift);
}

void KeyInput::padKeyDown(con::PcKey key, con::Clocks at) {
  // Two slots per scan code, plain and extended: Left Shift (42, plain) is slot 84, grey Ctrl (29,
  // extended) slot 59.
  std::uint8_t& holds = padHoldsOfKey_[key.scanCode * 2u + (key.extended ? 1u : 0u)];
  if (holds++ > 0) return;
  // The desktop does not see the pad's Shift, Ctrl or Alt: text typed on the
  // keyboard meanwhile is not what the console's keyboard types.
  if (common::isShiftCtrlOrAlt(key)) ++shiftMapsHeld_;
  pressForConsole(key, at, std::nullopt, false);
}

void KeyInput::padKeyUp(con::PcKey key) {
  std::uint8_t& holds = padHoldsOfKey_[key.scanCode * 2u + (key.extended ? 1u : 0u)];
  // A count of zero is left alone, as after focusLost, where one more step down would wrap to 255.
  if (holds == 0 || --holds > 0) return;
  if (common::isShiftCtrlOrAlt(key)) --shiftMapsHeld_;
  releaseForConsole(key);
}

void KeyInput::focusLost() {
  // Waiting presses go out first, so that releaseAll below covers them too and none is delivered
  // after it.
  flushCtrl();
  flush();
  delivered_.fill(false);
  consumed_.fill(false);
  shiftMapsHeld_ = 0;
  padControlsHeld_.fill(false);
  padHoldsOfKey_.fill(0);
  phantomCtrl_ = false;
  typematic_.releaseAll();
  hooks_.releaseAll();
}

void KeyInput::runRepeats(con::Clocks now) {
  // A late call delivers each repeat that has come due, with the character and flag of the latest
  // press.
  while (typematic_.nextRepeatAt() <= now) {
    const con::PcKey key = typematic_.takeRepeat();
    hooks_.deliver({key, con::KeyAction::Repeat, repeatCharacter_, repeatPcWithCtrlAlt_});
  }
}

}  // namespace sdl
