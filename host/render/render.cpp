#include "host/render/render.h"

#include <algorithm>

#include "console/glyphs.h"

namespace render {

namespace {

// The VGA text mode: 8 x 16 glyphs in cells 9 dots wide.
constexpr int kGlyphWidth = 8;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kTextWidth = con::kTextColumnsMax * kCellWidth;  // 720
constexpr int kTextHeight = con::kTextRows * kCellHeight;      // 400

// The line-drawing characters, whose ninth dot repeats the eighth so that
// horizontal lines run on unbroken from cell to cell.
constexpr int kLineDrawingFirst = 0xC0;
constexpr int kLineDrawingLast = 0xDF;

// The scan lines the cursor mark covers in its two shapes.
constexpr int kUnderlineFirstLine = kCellHeight - 2;
constexpr int kLowerHalfFirstLine = kCellHeight / 2;

std::uint32_t colour(int number) {
  return con::kPalette[static_cast<std::size_t>(number & 15)];
}

void drawCell(Image& image, int row, int column, const con::TextCell& cell, bool blinkOn) {
  const int foreground = cell.attribute & 15;
  const int background = (cell.attribute >> 4) & 7;
  // A blinking character in its off phase shows as its background.
  const bool showGlyph = (cell.attribute & 0x80) == 0 || blinkOn;
  const bool repeatsEighth =
      cell.character >= kLineDrawingFirst && cell.character <= kLineDrawingLast;
  const std::uint32_t fg = colour(foreground);
  const std::uint32_t bg = colour(background);
  const auto& glyph = con::kGlyphs8x16[cell.character];
  const int x0 = column * kCellWidth;
  for (int line = 0; line < kCellHeight; ++line) {
    const unsigned bits = showGlyph ? glyph[static_cast<std::size_t>(line)] : 0u;
    std::uint32_t* out =
        &image.rgb[static_cast<std::size_t>((row * kCellHeight + line) * image.width + x0)];
    for (int dot = 0; dot < kGlyphWidth; ++dot) out[dot] = (bits & (0x80u >> dot)) ? fg : bg;
    out[kGlyphWidth] = (repeatsEighth && (bits & 1u)) ? fg : bg;
  }
}

// The cursor mark covers the whole cell width in the cell's foreground colour,
// over whatever the cell shows.
void drawCursorMark(Image& image, const con::Screen& screen, con::CursorShape shape) {
  const int row = std::clamp(screen.cursorRow, 1, con::kTextRows) - 1;
  // At the pending-wrap position the mark stays on the row's last cell.
  const int column = std::clamp(screen.cursorColumn, 1, screen.columns) - 1;
  const int attribute = screen.cell(row + 1, column + 1).attribute;
  const std::uint32_t fg = colour(attribute & 15);
  const int first =
      shape == con::CursorShape::LowerHalf ? kLowerHalfFirstLine : kUnderlineFirstLine;
  for (int line = first; line < kCellHeight; ++line) {
    std::uint32_t* out = &image.rgb[static_cast<std::size_t>(
        (row * kCellHeight + line) * image.width + column * kCellWidth)];
    std::fill(out, out + kCellWidth, fg);
  }
}

Image renderText(const con::Screen& screen, DisplayPhase phase) {
  Image image{kTextWidth, kTextHeight, std::vector<std::uint32_t>(kTextWidth * kTextHeight)};
  for (int row = 0; row < con::kTextRows; ++row)
    for (int column = 0; column < con::kTextColumnsMax; ++column)
      drawCell(image, row, column, screen.cell(row + 1, column + 1), phase.blinkOn);
  // Once the program has ended the operating system shows its own underline.
  const con::CursorShape shape =
      screen.programEnded ? con::CursorShape::Underline : screen.cursorShape;
  if (shape != con::CursorShape::Hidden && phase.cursorOn) drawCursorMark(image, screen, shape);
  return image;
}

// In mode 7 the console draws the cursor mark into the picture itself.
Image renderRaster(const con::Screen& screen) {
  Image image{con::kRasterWidth, con::kRasterHeight,
              std::vector<std::uint32_t>(con::kRasterWidth * con::kRasterHeight)};
  std::transform(screen.pixels.begin(), screen.pixels.end(), image.rgb.begin(),
                 [](std::uint8_t p) { return colour(p); });
  return image;
}

}  // namespace

Image renderScreen(const con::Screen& screen, DisplayPhase phase) {
  return screen.mode == con::ScreenMode::Raster ? renderRaster(screen) : renderText(screen, phase);
}

}  // namespace render
