/*
 * Scans pixels or text cells, by mode, stopping at the first visible one.
 */
#include "host/render/end_screen.h"

#include <algorithm>

#include "console/glyphs.h"

namespace render {

bool screenShowsSomething(const con::Screen& screen) {
  if (screen.mode == con::ScreenMode::Raster)
    return std::any_of(screen.pixels.begin(), screen.pixels.end(),
                       [](std::uint8_t p) { return (p & 15) != 0; });
  return std::any_of(screen.cells.begin(), screen.cells.end(), [](const con::TextCell& c) {
    // The mask 7 leaves out the blink bit: 0x87 gives foreground 7, background 0.
    const int foreground = c.attribute & 15, background = (c.attribute >> 4) & 7;
    if (background != 0) return true;
    const auto& glyph = con::kGlyphs8x16[c.character];
    const bool inked =
        std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t b) { return b != 0; });
    // Attribute 0x00 draws ink in its background's colour, so it does not count.
    return inked && foreground != background;
  });
}

}  // namespace render
