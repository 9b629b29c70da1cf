// The standard PC character set in code-page-437 order, as bitmaps (bit 7 of
// each byte is the leftmost pixel). Generated at build time from the console
// fonts of Debian's console-data package by tools/psf2cpp.
#pragma once

#include <array>
#include <cstdint>

namespace con {

// The VGA text mode's 8 x 16 glyphs.
extern const std::array<std::array<std::uint8_t, 16>, 256> kGlyphs8x16;
// The colour adapters' 8 x 8 glyphs, drawn into the picture in mode 7.
extern const std::array<std::array<std::uint8_t, 8>, 256> kGlyphs8x8;

}  // namespace con
