/*
 * Turns the bytes of a console font into a table of 256 glyphs, one byte a row. Gzip input is
 * recognised by its two magic bytes and unpacked in memory first; both routes end in the same
 * parser, which checks every header value before copying a row. The file reader collects the whole
 * file, then takes the same path and puts the file name before any error.
 */
#include "tools/psf/psf_font.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <memory>

namespace psf {

namespace {

constexpr std::size_t kGlyphsWanted = 256;
constexpr std::size_t kGlyphWidth = 8;  // one byte a row

bool isGzip(std::span<const std::uint8_t> d) {
  return d.size() >= 2 && d[0] == 0x1F && d[1] == 0x8B;
}

// Every member of a gzip stream, one after the other, as gzip -d gives them.
std::vector<std::uint8_t> gunzip(std::span<const std::uint8_t> in) {
  std::vector<std::uint8_t> out;
  z_stream z{};
  // Adding 16 to the window bits makes zlib accept a gzip wrapper only.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw FontError("cannot decompress");
  // Frees zlib's state on return and on every throw below.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, inflateEnd);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  std::array<std::uint8_t, 16384> chunk;
  for (;;) {
    z.next_out = chunk.data();
    z.avail_out = chunk.size();
    const int status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    if (status == Z_STREAM_END) {
      if (z.avail_in == 0) return out;
      // Input left after a member's end is taken as the next member; the reset keeps the input
      // position.
      if (inflateReset(&z) != Z_OK) throw FontError("cannot decompress");
      continue;
    }
    // All input taken and room left for output, yet no end: the stream was
    // cut short.
    if ((status == Z_OK || status == Z_BUF_ERROR) && z.avail_in == 0 && z.avail_out != 0)
      throw FontError("gzip stream cut short");
    if (status != Z_OK) throw FontError("damaged gzip stream");
  }
}

std::uint32_t le32(std::span<const std::uint8_t> d, std::size_t at) {
  // The top byte is widened before its shift, since 0x80 or more shifted by 24 would not fit an
  // int. The caller makes sure four bytes are there.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

Font parse(std::span<const std::uint8_t> d) {
  std::size_t glyphs = 0, height = 0, width = kGlyphWidth, bytesPerGlyph = 0, offset = 0;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {  // PSF 1
    glyphs = (d[2] & 1) ? 512 : 256;
    height = d[3];
    bytesPerGlyph = height;
    offset = 4;
  } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {  // PSF 2
    offset = le32(d, 8);
    glyphs = le32(d, 16);
    bytesPerGlyph = le32(d, 20);
    height = le32(d, 24);
    width = le32(d, 28);
  } else {
    throw FontError("not a PSF font");
  }
  if (width != kGlyphWidth) throw FontError("glyphs are not 8 pixels wide");
  if (height == 0) throw FontError("glyphs have no rows");
  // A glyph holds its rows one after the other; a header whose glyph size
  // leaves no room for them all describes no font.
  if (bytesPerGlyph < height) throw FontError("glyphs shorter than their rows");
  // The offset is tested first so that the subtraction cannot wrap, and dividing avoids a product
  // that might overflow. With 16-byte glyphs after a 4-byte header, 4100 bytes give 4096 / 256 =
  // 16 and pass; 4099 give 15 and fail.
  if (glyphs < kGlyphsWanted || offset > d.size() ||
      (d.size() - offset) / kGlyphsWanted < bytesPerGlyph)
    throw FontError("fewer than 256 glyphs");
  Font font;
  font.height = height;
  font.rows.reserve(kGlyphsWanted * height);
  for (std::size_t g = 0; g < kGlyphsWanted; ++g) {
    // Steps by the glyph size but takes only the rows, so padding after them is skipped.
    const auto glyph = d.subspan(offset + g * bytesPerGlyph, height);
    font.rows.insert(font.rows.end(), glyph.begin(), glyph.end());
  }
  return font;
}

}  // namespace

Font readFont(std::span<const std::uint8_t> bytes) {
  if (!isGzip(bytes)) return parse(bytes);
  const std::vector<std::uint8_t> plain = gunzip(bytes);
  return parse(plain);
}

Font readFontFile(const std::string& path) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw FontError(path + ": cannot open");
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk;
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0) {
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
  }
  // A read of 0 bytes means either the end or an error.
  if (std::ferror(file.get())) throw FontError(path + ": cannot read");
  try {
    return readFont(bytes);
  } catch (const FontError& e) {
    throw FontError(path + ": " + e.what());
  }
}

}  // namespace psf
