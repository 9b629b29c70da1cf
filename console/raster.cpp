// The drawing operations of mode 7, and mode 7's side of the text operations:
// the mode switch, the cleared picture, characters drawn into their cells,
// the scroll and the line editor's cursor mark.
#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/raster_draw.h"

namespace con {
namespace {

// Draws into the screen's pixel array for mode 7. The public drawing operations begin the
// operation, refuse any other mode, settle the colour, draw directly or through the raster
// functions, and then report the change; one that throws or finds its point off the screen leaves
// without that report. The mode switch, clearing, glyph, scroll and cursor functions work on the
// same pixels and cursor fields but neither check the mode nor report a change, so that is left to
// their caller.
constexpr int kRasterColumns = 40;
constexpr int kCellPixels = 8;

void requireRasterMode(const Screen& screen, const Loc& where) {
  if (screen.mode != ScreenMode::Raster) throw RunTimeError{error::kIllegalFunctionCall, where};
}

// -1 (no colour given) is the foreground colour; anything else goes by the
// colour rule.
std::uint8_t colourOrForeground(std::int16_t colour, const RasterState& state) {
  // The -1 has to be caught before the colour rule, which would turn it into 255 and then 15
  // whatever the foreground is.
  return colour == -1 ? state.foreground : rasterColour(colour);
}

}  // namespace

void Console::plot(std::int16_t x, std::int16_t y, std::int16_t colour, Loc where) {
  beginOperation();
  requireRasterMode(screen_, where);
  if (!raster::onScreen(x, y)) return;
  // No default applies here: -1 goes through the colour rule and gives 15, not the foreground
  // colour.
  screen_.pixel(x, y) = rasterColour(colour);
  changed(ScreenMoment::Drawing);
}

void Console::plotForeground(std::int16_t x, std::int16_t y, Loc where) {
  beginOperation();
  requireRasterMode(screen_, where);
  if (!raster::onScreen(x, y)) return;
  screen_.pixel(x, y) = raster_.foreground;
  changed(ScreenMoment::Drawing);
}

void Console::drawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                       std::int16_t colour, Loc where) {
  beginOperation();
  requireRasterMode(screen_, where);
  raster::drawLine(screen_, x1, y1, x2, y2, colourOrForeground(colour, raster_));
  changed(ScreenMoment::Drawing);
}

void Console::drawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                      std::int16_t colour, Loc where) {
  beginOperation();
  requireRasterMode(screen_, where);
  const std::uint8_t c = colourOrForeground(colour, raster_);
  // Both ends of a line are drawn, so the corners are set twice. That is harmless because the
  // pixels are overwritten, not combined by exclusive or.
  raster::drawLine(screen_, x1, y2, x2, y2, c);
  raster::drawLine(screen_, x1, y1, x2, y1, c);
  raster::drawLine(screen_, x2, y1, x2, y2, c);
  raster::drawLine(screen_, x1, y1, x1, y2, c);
  changed(ScreenMoment::Drawing);
}

void Console::drawCircle(std::int16_t x, std::int16_t y, float radius, std::int16_t colour,
                         Loc where) {
  beginOperation();
  requireRasterMode(screen_, where);
  // Stricter than lines and boxes, where -2 becomes 254 and is drawn as 15.
  if (colour < -1) throw RunTimeError{error::kIllegalFunctionCall, where};
  // Tested before rounding, so -0.3 is refused although it would round to 0. A radius that is not
  // a number passes this test and is stopped by roundToInt.
  if (radius < 0) throw RunTimeError{error::kIllegalFunctionCall, where};
  // A rounded radius of 32768 or more stops here with "Overflow".
  const std::int16_t r = roundToInt(radius, where);
  raster::drawCircle(screen_, x, y, r, colourOrForeground(colour, raster_));
  changed(ScreenMoment::Drawing);
}

void Console::floodFill(std::int16_t x, std::int16_t y, std::int16_t paint, std::int16_t border,
                        Loc where) {
  beginOperation();
  requireRasterMode(screen_, where);
  const std::uint8_t paintColour = colourOrForeground(paint, raster_);
  // A border of -1 means the paint colour after its own default, not the foreground: paint 4 with
  // border -1 fills up to pixels of colour 4.
  const std::uint8_t borderColour = border == -1 ? paintColour : rasterColour(border);
  // The fill reads the seed pixel without a bounds test of its own, so an off-screen seed must end
  // here.
  if (!raster::onScreen(x, y) || screen_.pixel(x, y) == borderColour) return;
  if (!raster_.fillScratch) raster_.fillScratch = std::make_unique<FloodFillScratch>();
  // On OutOfRuns the fill has already restored the rows it painted, so the throw leaves the
  // picture as it was.
  if (raster::floodFill(screen_, *raster_.fillScratch, x, y, paintColour, borderColour) ==
      raster::FillResult::OutOfRuns)
    throw RunTimeError{error::kOutOfMemory, where};
  changed(ScreenMoment::Drawing);
}

void Console::captureBlock(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                           ImageBlock& block, Loc where) {
  beginOperation();
  requireRasterMode(screen_, where);
  // Held in 32 bits because corners at -32768 and 32767 give a width of 65536, too large for the
  // 16-bit arguments.
  const std::int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  const std::int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  const std::int32_t width = right - left + 1, height = bottom - top + 1;
  // For example, 17 by 10 pixels need 4 + 4 * 10 * 3 = 124 bytes. Both refusals come before the
  // block is touched, so a failed capture keeps its earlier pixels.
  if (block.storageBytes() < ImageBlock::bytesNeeded(width, height))
    throw RunTimeError{error::kIllegalFunctionCall, where};
  // A rectangle reaching off the screen is refused like a put off the screen.
  if (!raster::onScreen(left, top) || !raster::onScreen(right, bottom))
    throw RunTimeError{error::kIllegalFunctionCall, where};
  // Within the capacity reserved at construction: no allocation.
  block.pixels_.resize(static_cast<std::size_t>(width * height));
  // Copied row by row because the block packs its rows width bytes apart, while screen rows lie
  // kRasterWidth apart.
  for (std::int32_t row = 0; row < height; ++row)
    std::memcpy(&block.pixels_[row * width], &screen_.pixel(left, top + row),
                static_cast<std::size_t>(width));
  block.width_ = static_cast<std::uint16_t>(width);
  block.height_ = static_cast<std::uint16_t>(height);
}

void Console::putBlock(std::int16_t x, std::int16_t y, const ImageBlock& block, Loc where) {
  beginOperation();
  requireRasterMode(screen_, where);
  const std::int32_t width = block.width(), height = block.height();
  // Nothing is clipped: the whole block must fit. An empty block at a valid position passes and
  // draws nothing.
  if (x < 0 || y < 0 || x + width - 1 >= kRasterWidth || y + height - 1 >= kRasterHeight)
    throw RunTimeError{error::kIllegalFunctionCall, where};
  const std::uint8_t* from = block.pixels().data();
  for (std::int32_t row = 0; row < height; ++row, from += width) {
    std::uint8_t* to = &screen_.pixel(x, y + row);
    // Putting the same block twice at one place restores the picture: 12 ^ 10 is 6, and 6 ^ 10 is
    // 12 again. Captured zeros leave the screen as it is.
    for (std::int32_t i = 0; i < width; ++i) to[i] ^= from[i];
  }
  changed(ScreenMoment::Drawing);
}

void Console::enterRasterMode() {
  screen_.pixels.fill(0);
  raster_.resetColours();
  screen_.columns = kRasterColumns;
  screen_.cursorRow = 1;
  screen_.cursorColumn = 1;
  screen_.mode = ScreenMode::Raster;
}

// Unlike entering the mode, this keeps the current colours and fills with the background.
void Console::clearPicture() {
  screen_.pixels.fill(raster_.background);
  screen_.cursorRow = 1;
  screen_.cursorColumn = 1;
}

// Rows and columns count from 1, so row 2, column 3 starts at pixel (16, 8). A position outside
// the grid is ignored without an error.
void Console::drawGlyphCell(int row, int column, std::uint8_t code) {
  if (row < 1 || row > kTextRows || column < 1 || column > kRasterColumns) return;
  const auto& glyph = kGlyphs8x8[code];
  const std::uint8_t ink = raster_.textColour;
  for (int line = 0; line < kCellPixels; ++line) {
    std::uint8_t* to = &screen_.pixel((column - 1) * kCellPixels, (row - 1) * kCellPixels + line);
    const std::uint8_t bits = glyph[line];
    // The highest bit is the leftmost dot. Clear bits write 0, so the old contents of the cell are
    // replaced.
    for (int dot = 0; dot < kCellPixels; ++dot)
      to[dot] = (bits & (0x80 >> dot)) != 0 ? ink : std::uint8_t{0};
  }
}

void Console::scrollPictureText() {
  // Rows 2-24 of the grid, 23 rows of 8 pixel lines, move up one row; row 25
  // (the last 8 lines) stays.
  constexpr std::size_t kRowBytes = kCellPixels * kRasterWidth;
  std::uint8_t* picture = screen_.pixels.data();
  // Source and destination overlap by 22 rows, which memmove allows and memcpy does not.
  std::memmove(picture, picture + kRowBytes, 23 * kRowBytes);
  std::memset(picture + 23 * kRowBytes, 0, kRowBytes);
}

// Drawn by exclusive or, so a second call with the same cell, shape and text colour removes the
// mark. The cell and the colour must not change in between, or traces remain.
void Console::xorCursorMark(int row, int column, CursorShape shape) {
  if (shape == CursorShape::Hidden) return;
  if (row < 1 || row > kTextRows || column < 1 || column > kRasterColumns) return;
  // Overwrite mode marks the whole cell, insert mode its lower half.
  const int firstLine = shape == CursorShape::LowerHalf ? kCellPixels / 2 : 0;
  for (int line = firstLine; line < kCellPixels; ++line) {
    std::uint8_t* to = &screen_.pixel((column - 1) * kCellPixels, (row - 1) * kCellPixels + line);
    for (int dot = 0; dot < kCellPixels; ++dot) to[dot] ^= raster_.textColour;
  }
}

}  // namespace con
