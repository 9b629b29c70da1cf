// Code page 437 as Unicode, for the "text" of a dump.
#pragma once

#include <cstdint>
#include <string>

namespace hl {

// The Unicode character that shows the glyph of `code` (1 is U+263A, 219 U+2588).
char32_t unicodeOfGlyph(std::uint8_t code);

// Appends `c` (below U+10000) as UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace hl
