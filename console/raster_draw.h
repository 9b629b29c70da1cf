// The shapes of mode 7, drawn straight into a picture. Called by the drawing
// operations of Console (raster.cpp) once they have checked their arguments
// and fixed the colour; these never fail, and cut off whatever falls off the
// screen.
#pragma once

#include <cstdint>

#include "console/raster.h"
#include "console/screen.h"

namespace con::raster {

constexpr bool onScreen(std::int32_t x, std::int32_t y) {
  return x >= 0 && x < kRasterWidth && y >= 0 && y < kRasterHeight;
}

// The straight line from (x1,y1) to (x2,y2), both ends included: level and
// upright lines as runs, others stepped along the longer extent from the left
// end, clipped to the screen with each cut end rounded to the nearest pixel.
void drawLine(Screen& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              std::uint8_t colour);

// The outline of radius r (whole, 0-32767) around (cx,cy), its vertical
// offsets scaled by the mode's aspect ratio 213/256.
void drawCircle(Screen& screen, std::int32_t cx, std::int32_t cy, std::int32_t r,
                std::uint8_t colour);

// A vertical offset scaled by the aspect ratio, rounded: S(v).
constexpr std::int32_t aspectScaled(std::int32_t v) {
  return (213 * v + 128) / 256;
}

// How a fill ended.
enum class FillResult : std::uint8_t { Done, OutOfRuns };

// Fills the area around the on-screen seed (x,y) up to the border colour.
// When more runs wait than the scratch holds, puts back every pixel it changed
// and returns OutOfRuns.
FillResult floodFill(Screen& screen, FloodFillScratch& scratch, std::int32_t x, std::int32_t y,
                     std::uint8_t paint, std::uint8_t border);

}  // namespace con::raster
