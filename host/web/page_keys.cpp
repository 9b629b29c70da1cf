/*
 * Follows the physical keys through press and release and passes them to the hooks as mapped PC
 * keys. A Left Ctrl waits in heldBackCtrl_ until the next known key event or flush shows whether
 * it belongs to AltGr; other keys go straight to press. held_ stores keys as they were before
 * mapping, so a release finds its press and goes through the same map.
 */
#include "host/web/page_keys.h"

#include <vector>

#include "console/scan_codes.h"
#include "host/common/cp437.h"
#include "host/web/browser_keys.h"

namespace web {

namespace {

// The left and right keys share a scan code and differ in the extended flag alone, which is why
// held_ stores both values.
constexpr con::PcKey kLeftCtrl{con::scan::kCtrl, false};
constexpr con::PcKey kRightCtrl{con::scan::kCtrl, true};
constexpr con::PcKey kLeftAlt{con::scan::kAlt, false};
constexpr con::PcKey kRightAlt{con::scan::kAlt, true};

// The character `key` (KeyboardEvent.key) types, in code page 437, or
// nullopt for a key's name ("Enter", "ArrowUp", "Dead"): one character is
// one code point of its UTF-8.
std::optional<std::uint8_t> characterOf(std::string_view key) {
  // Bytes of the form 10xxxxxx continue a character and are not counted: a two-byte letter counts
  // 1, "Enter" counts 5 and an empty string 0.
  int codePoints = 0;
  for (const char c : key)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++codePoints;
  if (codePoints != 1) return std::nullopt;
  return common::cp437FromUtf8(key).front();
}

std::optional<PageHotkey> hotkeyOf(std::string_view code) {
  if (code == "KeyF") return PageHotkey::Fullscreen;
  if (code == "KeyS") return PageHotkey::Screenshot;
  if (code == "KeyM") return PageHotkey::Mute;
  if (code == "KeyR") return PageHotkey::Recording;
  return std::nullopt;
}

}  // namespace

// A Left Ctrl dropped as half of AltGr never enters held_, so AltGr with F is not taken for
// Ctrl+Alt+F.
bool PageKeys::ctrlAndAltHeld() const {
  return (held(kLeftCtrl) || held(kRightCtrl)) && (held(kLeftAlt) || held(kRightAlt));
}

bool PageKeys::keyDown(std::string_view code, std::string_view key, double timestamp_ms) {
  const std::optional<con::PcKey> physical = pcKeyOfCode(code);
  if (!physical) return false;
  // Settled before the new key is handled, so that a real Ctrl is pressed first and counts for the
  // hotkey test below.
  if (heldBackCtrl_) {
    if (*physical == kRightAlt && common::isAltGrPair(heldBackCtrl_->timestamp_ms, timestamp_ms)) {
      heldBackCtrl_.reset();
      phantomCtrl_ = true;
    } else {
      flush();
    }
  }
  if (held(*physical)) return true;  // a second down without an up
  // The hotkey's key is not put in held_, so its keyup finds nothing to erase and sends no
  // release.
  if (const std::optional<PageHotkey> hotkey = hotkeyOf(code); hotkey && ctrlAndAltHeld()) {
    hooks_.hotkey(*hotkey);
    return true;
  }
  if (*physical == kRightAlt)
    rightAlt_ = key == "AltGraph" ? common::RightAlt::AltGr : common::RightAlt::Alt;
  if (*physical == kLeftCtrl) {
    heldBackCtrl_ = HeldBack{*physical, timestamp_ms};
    hooks_.flushSoon();
    return true;
  }
  press(*physical, characterOf(key));
  return true;
}

bool PageKeys::keyUp(std::string_view code) {
  const std::optional<con::PcKey> physical = pcKeyOfCode(code);
  if (!physical) return false;
  // A quick tap of Left Ctrl can end while it is still held back; flushing first gives the console
  // its press before the release.
  flush();
  if (*physical == kLeftCtrl && phantomCtrl_ && !held(*physical)) {
    phantomCtrl_ = false;
    return true;
  }
  // Ends quietly for a key with no press on record, such as one let go after focusLost.
  if (held_.erase({physical->scanCode, physical->extended}) == 0) return true;
  if (common::mapMovesShift(keyMaps_, *physical)) --shiftMapsHeld_;
  hooks_.release(keyMaps_.apply(*physical));
  return true;
}

void PageKeys::flush() {
  if (!heldBackCtrl_) return;
  const con::PcKey physical = heldBackCtrl_->physical;
  heldBackCtrl_.reset();
  press(physical, std::nullopt);
}

void PageKeys::focusLost() {
  heldBackCtrl_.reset();
  held_.clear();
  phantomCtrl_ = false;
  shiftMapsHeld_ = 0;
}

// The layout's text is judged before this key joins shiftMapsHeld_, so the count covers the keys
// already down. keyUp takes back the same step, which keeps the count balanced.
void PageKeys::press(con::PcKey physical, std::optional<std::uint8_t> character) {
  if (common::layoutTextOf(keyMaps_, physical, shiftMapsHeld_) == common::LayoutText::Left)
    character.reset();
  // The Left Ctrl half of an AltGr press says AltGr as well.
  const common::RightAlt rightAlt = phantomCtrl_      ? common::RightAlt::AltGr
                                    : held(kRightAlt) ? rightAlt_
                                                      : common::RightAlt::Alt;
  held_.insert({physical.scanCode, physical.extended});
  if (common::mapMovesShift(keyMaps_, physical)) ++shiftMapsHeld_;
  hooks_.press({keyMaps_.apply(physical), con::KeyAction::Press, character,
                common::pcCharacterWithCtrlAlt(rightAlt)});
}

}  // namespace web
