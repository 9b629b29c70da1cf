// The circle outline of mode 7: the midpoint walk over one octant, mirrored
// eightfold, with vertical offsets scaled by the mode's aspect ratio.
#include "console/raster_draw.h"

namespace con::raster {
namespace {

void plotIfOnScreen(Screen& screen, std::int32_t x, std::int32_t y, std::uint8_t colour) {
  if (onScreen(x, y)) screen.pixel(x, y) = colour;
}

}  // namespace

void drawCircle(Screen& screen, std::int32_t cx, std::int32_t cy, std::int32_t r,
                std::uint8_t colour) {
  std::int32_t a = 0;
  std::int32_t big = r;  // the walk's A: falls from r while a climbs from 0
  std::int32_t d = 1 - r;
  for (;;) {
    const std::int32_t sa = aspectScaled(a);
    const std::int32_t sBig = aspectScaled(big);
    plotIfOnScreen(screen, cx + big, cy + sa, colour);
    plotIfOnScreen(screen, cx + big, cy - sa, colour);
    plotIfOnScreen(screen, cx - big, cy + sa, colour);
    plotIfOnScreen(screen, cx - big, cy - sa, colour);
    plotIfOnScreen(screen, cx + a, cy + sBig, colour);
    plotIfOnScreen(screen, cx + a, cy - sBig, colour);
    plotIfOnScreen(screen, cx - a, cy + sBig, colour);
    plotIfOnScreen(screen, cx - a, cy - sBig, colour);
    if (a >= big) return;
    if (d >= 0) {
      d += 2 - 2 * big;
      --big;
    }
    d += 2 * a + 3;
    ++a;
  }
}

}  // namespace con::raster
