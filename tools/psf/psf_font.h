// Reading a PC console font: PSF 1 or 2, gzip-compressed or not. Used by
// psf2cpp at build time (the glyph tables of console/glyphs.h) and by its
// fuzz target; the bytes may be anything, a font or not.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace psf {

// The first 256 glyphs of a font 8 pixels wide: `height` rows of one byte
// each per glyph (bit 7 the leftmost dot), glyph after glyph.
struct Font {
  std::size_t height = 0;
  std::vector<std::uint8_t> rows;  // 256 × height bytes
  std::uint8_t row(std::size_t glyph, std::size_t line) const {
    return rows[glyph * height + line];
  }
};

// Why the bytes are not a font we can use; what() is a short sentence.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The font held in `bytes`: a gzip stream (as console-data ships its fonts)
// is decompressed first. Throws FontError for anything else: a damaged
// stream, no PSF header, glyphs not 8 pixels wide, fewer than 256 glyphs or
// glyph data shorter than the rows the header claims.
Font readFont(std::span<const std::uint8_t> bytes);

// The same from a file; FontError also when it cannot be read.
Font readFontFile(const std::string& path);

}  // namespace psf
