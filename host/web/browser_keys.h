// The browser's names of the physical keys (KeyboardEvent.code, the key's
// place whatever the layout types with it) as the PC keys the console gets.
//
// Called by the page's key input for each key event.
#pragma once

#include <optional>
#include <string_view>

#include "console/keyboard.h"

namespace web {

// The PC key at the place `code` names ("KeyA", "ArrowUp", "Numpad8",
// "Pause"), or nullopt for a key the PC keyboard has not.
std::optional<con::PcKey> pcKeyOfCode(std::string_view code);

}  // namespace web
