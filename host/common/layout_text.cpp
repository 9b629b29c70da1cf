#include "host/common/layout_text.h"

#include "console/scan_codes.h"

namespace common {

namespace {

// Both halves of an AltGr press carry the same millisecond; a player's own
// Left Ctrl and Right Alt are never this close.
constexpr double kAltGrPairWindow_ms = 1;

// The keypad's keys: the plain codes of 7 8 9 - 4 5 6 + 1 2 3 0 . and *,
// and the extended / and Enter (the grey keys share the plain codes only
// as extended ones).
bool isKeypadKey(con::PcKey key) {
  if (key.extended) return key.scanCode == con::scan::kSlash || key.scanCode == con::scan::kEnter;
  return key.scanCode == con::scan::kKeypadMultiply ||
         (key.scanCode >= con::scan::kHome && key.scanCode <= con::scan::kDelete);
}

}  // namespace

bool isShiftCtrlOrAlt(con::PcKey key) {
  return key.scanCode == con::scan::kLeftShift || key.scanCode == con::scan::kRightShift ||
         key.scanCode == con::scan::kCtrl || key.scanCode == con::scan::kAlt;
}

bool isAltGrPair(double ctrlDown_ms, double rightAltDown_ms) {
  const double apart_ms = rightAltDown_ms - ctrlDown_ms;
  return apart_ms >= 0 && apart_ms <= kAltGrPairWindow_ms;
}

bool mapMovesShift(const KeyMaps& maps, con::PcKey physical) {
  if (!maps.maps(physical)) return false;
  return isShiftCtrlOrAlt(physical) || isShiftCtrlOrAlt(maps.apply(physical));
}

LayoutText layoutTextOf(const KeyMaps& maps, con::PcKey physical, int shiftMapsHeld) {
  if (maps.maps(physical) || shiftMapsHeld > 0 || isKeypadKey(physical)) return LayoutText::Left;
  return LayoutText::Kept;
}

bool pcCharacterWithCtrlAlt(RightAlt rightAlt) {
  return rightAlt != RightAlt::AltGr;
}

}  // namespace common
