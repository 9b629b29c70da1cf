// Typed text as the PC's character set. Called by the window's key input for
// the text SDL gives with a key press.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sdlhost {

// The code-page-437 codes of a UTF-8 text, one per character: printable ASCII
// as itself, the characters of the upper half at their codes, 0 for a
// character the code page lacks (and for malformed bytes, one 0 each).
std::vector<std::uint8_t> cp437FromUtf8(std::string_view text);

}  // namespace sdlhost
