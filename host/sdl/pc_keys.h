// The physical keys SDL reports, as the PC keys of a 101/102-key keyboard.
// Called by the window's key input for every key event.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "console/keyboard.h"

namespace sdlhost {

// What the four grey arrow keys are to the console.
enum class GreyArrows : std::uint8_t {
  // Their own keys, extended, as on a 101/102-key keyboard: the shooter's
  // traps, which match the keypad's arrows, never see them.
  Extended,
  // The keypad's arrows (the 8, 4, 6 and 2 keys, 72, 75, 77 and 80, not
  // extended), for a keyboard without a keypad: the console cannot tell them
  // from the keypad's own.
  AsKeypad,
};

// The PC key (scan code set 1 and the extended flag) of an SDL physical key,
// or nullopt for keys a PC keyboard of this kind does not have (the GUI keys,
// media keys). The keypad keys are the keypad's own codes whatever the
// desktop's NumLock says; the grey keys are extended, the grey arrows unless
// `greyArrows` makes them the keypad's.
std::optional<con::PcKey> pcKeyFromScancode(SDL_Scancode scancode,
                                            GreyArrows greyArrows = GreyArrows::Extended);

}  // namespace sdlhost
