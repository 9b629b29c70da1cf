// The physical keys SDL reports, as the PC keys of a 101/102-key keyboard.
// Called by the window's key input for every key event.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "console/keyboard.h"

namespace sdl {

// The PC key (scan code set 1 and the extended flag) of an SDL physical key,
// or nullopt for keys a PC keyboard of this kind does not have (the GUI keys,
// media keys). The keypad keys are the keypad's own codes whatever the
// desktop's NumLock says; the grey keys are extended (the grey arrows too:
// the shooter's traps, which match the keypad's arrows, never see them).
// The player's key maps apply after this (key_input.h).
std::optional<con::PcKey> pcKeyFromScancode(SDL_Scancode scancode);

}  // namespace sdl
