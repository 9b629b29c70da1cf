// The rules by which a key press carries the character the player's keyboard
// layout types with it, shared by the window's key input (SDL's text) and the
// page's (KeyboardEvent.key). Each host finds the layout's text its own way;
// these say when the console gets it and how it reads it.
#pragma once

#include <cstdint>

#include "console/keyboard.h"
#include "host/common/key_maps.h"

namespace common {

// What the desktop (or the browser) makes of a held Right Alt: the PC's
// Alt, or AltGr, the layout's own way to type further characters.
enum class RightAlt : std::uint8_t { Alt, AltGr };

// Windows-style layouts send AltGr as a Left Ctrl and a Right Alt stamped
// with the same millisecond: called by the key input for a Right Alt going
// down while a Left Ctrl, down at `ctrlDown_ms`, is held back. True when the
// two are one AltGr press, whose Left Ctrl the player never pressed.
bool isAltGrPair(double ctrlDown_ms, double rightAltDown_ms);

// Whether `key` is a Shift, a Ctrl or an Alt (either side): the keys whose
// holding changes what the console's keyboard types.
bool isShiftCtrlOrAlt(con::PcKey key);

// Whether a map of the physical key `physical` takes or gives Shift, Ctrl
// or Alt. While such a key is held for the console, the console's shift
// state differs from the desktop's, so the desktop's text is not what the
// console's keyboard types. The key input counts the held ones.
bool mapMovesShift(const KeyMaps& maps, con::PcKey physical);

// Whether the layout's text of a press of `physical` goes to the console.
// It is left for a mapped key (the console types what the key it acts as
// types on a US layout), while `shiftMapsHeld` keys whose maps move Shift,
// Ctrl or Alt are held, and for the keypad (whose characters follow the
// console's own NumLock, not the desktop's).
enum class LayoutText : std::uint8_t { Kept, Left };
LayoutText layoutTextOf(const KeyMaps& maps, con::PcKey physical, int shiftMapsHeld);

// PcKeyEvent::pcCharacterWithCtrlAlt for text typed with Right Alt taken as
// `rightAlt`: Ctrl or Alt with a key types what the PC makes of it, but
// AltGr's text is the layout's own and stays.
bool pcCharacterWithCtrlAlt(RightAlt rightAlt);

}  // namespace common
