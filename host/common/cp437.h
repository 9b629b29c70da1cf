// Code page 437 and Unicode: the "text" of a dump, and the typed text of the
// window's key input as the PC's character set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The Unicode character that shows the glyph of `code` (1 is U+263A, 219 U+2588).
char32_t unicodeOfGlyph(std::uint8_t code);

// Appends `c` (below U+10000) as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// The code-page-437 codes of a UTF-8 text, one per character: printable ASCII
// as itself, the characters of the upper half at their codes, 0 for a
// character the code page lacks (and for malformed bytes, one 0 each).
std::vector<std::uint8_t> cp437FromUtf8(std::string_view text);

}  // namespace common
