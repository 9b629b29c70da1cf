#include "host/sdl/key_input.h"

#include <vector>

#include "host/common/cp437.h"
#include "host/sdl/pc_keys.h"

namespace sdlhost {

namespace {

// SDL stamps both halves of an AltGr press with the same millisecond.
constexpr std::uint32_t kAltGrPairWindow_ms = 1;

bool isKeypad(SDL_Scancode s) {
  return s >= SDL_SCANCODE_KP_DIVIDE && s <= SDL_SCANCODE_KP_PERIOD;
}

bool isModifierOrLock(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool KeyInput::ctrlAndAltHeld() const {
  const bool ctrl = held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
  const bool alt = held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT);
  return ctrl && alt;
}

void KeyInput::keyDown(SDL_Scancode scancode, std::uint32_t timestamp_ms, con::Clocks at) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
  if (pendingCtrl_) {
    const bool altGrPair = scancode == SDL_SCANCODE_RALT &&
                           timestamp_ms - pendingCtrl_->timestamp_ms <= kAltGrPairWindow_ms;
    if (altGrPair) {
      pendingCtrl_.reset();
      phantomCtrl_ = true;
    } else {
      flushCtrl();
    }
  }
  flush();
  if (held(scancode)) return;  // a second down without an up: SDL's repeat in disguise

  if ((scancode == SDL_SCANCODE_F || scancode == SDL_SCANCODE_S) && ctrlAndAltHeld()) {
    consumed_[scancode] = true;
    hooks_.hotkey(scancode == SDL_SCANCODE_F ? Hotkey::Fullscreen : Hotkey::Screenshot);
    return;
  }
  const std::optional<con::PcKey> key = pcKeyFromScancode(scancode);
  if (!key) return;
  const PendingPress press{scancode, *key, at, timestamp_ms};
  if (scancode == SDL_SCANCODE_LCTRL) {
    pendingCtrl_ = press;
    return;
  }
  pendingPress_ = press;
}

void KeyInput::keyUp(SDL_Scancode scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
  flushCtrl();
  flush();
  if (scancode == SDL_SCANCODE_LCTRL && phantomCtrl_ && !delivered_[scancode]) {
    phantomCtrl_ = false;
    return;
  }
  consumed_[scancode] = false;
  if (!delivered_[scancode]) return;
  delivered_[scancode] = false;
  const std::optional<con::PcKey> key = pcKeyFromScancode(scancode);
  typematic_.released(*key);
  hooks_.deliver({*key, con::KeyAction::Release, std::nullopt});
}

void KeyInput::text(std::string_view utf8, bool altGrActive) {
  flushCtrl();
  const std::vector<std::uint8_t> codes = common::cp437FromUtf8(utf8);
  if (codes.empty()) return;
  if (!pendingPress_) return;  // text of no press of ours (an input method): nothing to pair
  const PendingPress press = *pendingPress_;
  pendingPress_.reset();
  if (isKeypad(press.scancode)) {
    deliverPress(press, std::nullopt);
    return;
  }
  // Ctrl or Alt with a key types what the PC makes of it, not the desktop's
  // text; AltGr is the layout's own way to type and keeps its text.
  const bool pcWithCtrlAlt = !(altGrActive || phantomCtrl_);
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
  typematic_.pressed(press.key, press.at);
  repeatCharacter_ = character;
  repeatPcWithCtrlAlt_ = pcWithCtrlAlt;
  if (!isModifierOrLock(press.scancode)) ++keyPresses_;
  hooks_.deliver({press.key, con::KeyAction::Press, character, pcWithCtrlAlt});
}

void KeyInput::focusLost() {
  flushCtrl();
  flush();
  delivered_.fill(false);
  consumed_.fill(false);
  phantomCtrl_ = false;
  typematic_.releaseAll();
  hooks_.releaseAll();
}

void KeyInput::runRepeats(con::Clocks now) {
  while (typematic_.nextRepeatAt() <= now) {
    const con::PcKey key = typematic_.takeRepeat();
    hooks_.deliver({key, con::KeyAction::Repeat, repeatCharacter_, repeatPcWithCtrlAlt_});
  }
}

}  // namespace sdlhost
