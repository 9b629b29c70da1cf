/*
 * Decodes UTF-8 by hand and looks each code point up in the code page, so that malformed input
 * costs a 0 in the result and never stops the conversion.
 */
#include "host/sdl/cp437.h"

#include "host/headless/cp437.h"

namespace sdlhost {

namespace {

std::uint8_t cp437FromCodePoint(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  if (c == 0x00A0) return 0xFF;  // the blank of code 255
  // The upper half: the characters the glyphs of codes 128-255 show.
  for (int code = 0x80; code <= 0xFF; ++code)
    if (hl::unicodeOfGlyph(static_cast<std::uint8_t>(code)) == c)
      return static_cast<std::uint8_t>(code);
  return 0;
}

}  // namespace

std::vector<std::uint8_t> cp437FromUtf8(std::string_view text) {
  std::vector<std::uint8_t> codes;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    char32_t c = length == 1   ? lead
                 : length == 2 ? (lead & 0x1F)
                 : length == 3 ? (lead & 0x0F)
                               : (lead & 0x07);
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // is not read past it.
    bool good = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; good && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) good = false;
      // Six bits from each continuation byte: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
      c = (c << 6) | (next & 0x3F);
    }
    if (!good) {
      codes.push_back(0);
      // Only the lead byte is skipped, so E2 41 gives 0 and then 65 for the A.
      ++i;
      continue;
    }
    codes.push_back(cp437FromCodePoint(c));
    i += static_cast<std::size_t>(length);
  }
  return codes;
}

}  // namespace sdlhost
