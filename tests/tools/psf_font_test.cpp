// The PSF reader: what it takes from a font, and the headers it refuses.
#include "tools/psf/psf_font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A PSF 2 header for 256 glyphs 8 pixels wide, then the glyph data.
Bytes psf2(std::uint32_t bytesPerGlyph, std::uint32_t height, const Bytes& glyphs) {
  Bytes b;
  for (std::uint32_t v : {0x864AB572u, 0u, 32u, 0u, 256u, bytesPerGlyph, height, 8u}) put32(b, v);
  b.insert(b.end(), glyphs.begin(), glyphs.end());
  return b;
}

Bytes gzip(const Bytes& plain) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(plain.size() + 1024);
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(PsfFont, Psf1GlyphsRowByRow) {
  Bytes font = {0x36, 0x04, 0, 2};
  for (int g = 0; g < 256; ++g) font.insert(font.end(), {std::uint8_t(g), std::uint8_t(~g)});
  const psf::Font f = psf::readFont(font);
  EXPECT_EQ(f.height, 2u);
  EXPECT_EQ(f.row(65, 0), 65);
  EXPECT_EQ(f.row(65, 1), 0xBE);
}

TEST(PsfFont, Psf2GlyphsLongerThanTheirRowsAreCut) {
  Bytes glyphs;
  for (int g = 0; g < 256; ++g) glyphs.insert(glyphs.end(), {std::uint8_t(g), 1, 2, 0xEE});
  const psf::Font f = psf::readFont(psf2(4, 3, glyphs));
  EXPECT_EQ(f.height, 3u);
  EXPECT_EQ(f.rows.size(), 256u * 3);
  EXPECT_EQ(f.row(200, 0), 200);
  EXPECT_EQ(f.row(200, 2), 2);
}

TEST(PsfFont, GzipStreamsOfOneOrSeveralMembers) {
  Bytes font = {0x36, 0x04, 0, 1};
  for (int g = 0; g < 256; ++g) font.push_back(std::uint8_t(g));
  EXPECT_EQ(psf::readFont(gzip(font)).row(7, 0), 7);
  const Bytes head(font.begin(), font.begin() + 100), tail(font.begin() + 100, font.end());
  Bytes two = gzip(head);
  const Bytes second = gzip(tail);
  two.insert(two.end(), second.begin(), second.end());
  EXPECT_EQ(psf::readFont(two).row(255, 0), 255);
}

// A header whose glyphs are shorter than the rows it claims: the glyph rows
// would be read from the glyphs after them and, for the last, past the end
// of the data.
TEST(PsfFont, GlyphsShorterThanTheirRowsAreRefused) {
  EXPECT_THROW(psf::readFont(psf2(1, 16, Bytes(256, 0))), psf::FontError);
}

TEST(PsfFont, WhatIsNoFontIsRefused) {
  EXPECT_THROW(psf::readFont(Bytes{}), psf::FontError);
  EXPECT_THROW(psf::readFont(Bytes{0x36, 0x04, 0, 16}), psf::FontError);       // no glyphs
  EXPECT_THROW(psf::readFont(Bytes(600, 0x36)), psf::FontError);               // no header
  EXPECT_THROW(psf::readFont(Bytes{0x36, 0x04, 0, 0, 1, 2}), psf::FontError);  // no rows
  Bytes cut = gzip(Bytes(300, 0));
  cut.resize(cut.size() / 2);
  EXPECT_THROW(psf::readFont(cut), psf::FontError);
}

}  // namespace
