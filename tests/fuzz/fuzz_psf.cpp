// The PSF reader on any bytes, plain or gzip-compressed: a font of 256
// glyphs whose rows all came from the input, or one FontError; never a
// crash, a hang or a leak.
#include <cstdint>
#include <span>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "tools/psf/psf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const psf::Font font = psf::readFont(std::span(data, size));
    FUZZ_CHECK(font.height >= 1);
    FUZZ_CHECK(font.rows.size() == 256 * font.height);
    // Uncompressed, the glyphs lie inside the input, after a header.
    if (size < 2 || data[0] != 0x1F || data[1] != 0x8B) FUZZ_CHECK(font.rows.size() < size);
  } catch (const psf::FontError& e) {
    FUZZ_CHECK(!std::string(e.what()).empty());
  }
  return 0;
}
