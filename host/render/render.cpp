#include "host/render/render.h"

#include <algorithm>
#include <cstring>

#include "console/glyphs.h"

namespace render {

namespace {

// The VGA text mode: 8 x 16 glyphs in cells 9 dots wide.
constexpr int kGlyphWidth = 8;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kTextWidth = con::kTextColumnsMax * kCellWidth;  // 720
constexpr int kTextHeight = con::kTextRows * kCellHeight;      // 400
constexpr int kTextCells = con::kTextRows * con::kTextColumnsMax;

// The line-drawing characters, whose ninth dot repeats the eighth so that
// horizontal lines run on unbroken from cell to cell.
constexpr int kLineDrawingFirst = 0xC0;
constexpr int kLineDrawingLast = 0xDF;

// The scan lines the cursor mark covers in its two shapes.
constexpr int kUnderlineFirstLine = kCellHeight - 2;
constexpr int kLowerHalfFirstLine = kCellHeight / 2;

// What a text cell looks like, packed: character, attribute, whether the
// glyph shows (a blinking one in its off phase does not), and the cursor
// mark on it. Two cells that look alike have the same look.
constexpr std::uint32_t kGlyphShown = 1u << 16;
constexpr int kMarkShift = 17;

std::uint32_t colour(int number) {
  return con::kPalette[static_cast<std::size_t>(number & 15)];
}

std::uint32_t lookOf(const con::TextCell& cell, bool blinkOn, con::CursorShape mark) {
  // A blinking character in its off phase shows as its background.
  const bool showGlyph = (cell.attribute & 0x80) == 0 || blinkOn;
  return cell.character | (std::uint32_t{cell.attribute} << 8) | (showGlyph ? kGlyphShown : 0u) |
         (static_cast<std::uint32_t>(mark) << kMarkShift);
}

void drawCell(Image& image, int row, int column, std::uint32_t look) {
  const auto character = static_cast<std::uint8_t>(look & 0xFF);
  const auto attribute = static_cast<std::uint8_t>((look >> 8) & 0xFF);
  const std::uint32_t fg = colour(attribute & 15);
  const std::uint32_t bg = colour((attribute >> 4) & 7);
  const bool repeatsEighth = character >= kLineDrawingFirst && character <= kLineDrawingLast;
  const auto& glyph = con::kGlyphs8x16[character];
  const int x0 = column * kCellWidth;
  for (int line = 0; line < kCellHeight; ++line) {
    const unsigned bits = (look & kGlyphShown) ? glyph[static_cast<std::size_t>(line)] : 0u;
    std::uint32_t* out =
        &image.rgb[static_cast<std::size_t>((row * kCellHeight + line) * image.width + x0)];
    for (int dot = 0; dot < kGlyphWidth; ++dot) out[dot] = (bits & (0x80u >> dot)) ? fg : bg;
    out[kGlyphWidth] = (repeatsEighth && (bits & 1u)) ? fg : bg;
  }
  // The cursor mark covers the whole cell width in the cell's foreground
  // colour, over whatever the cell shows.
  const auto mark = static_cast<con::CursorShape>(look >> kMarkShift);
  if (mark == con::CursorShape::Hidden) return;
  const int first = mark == con::CursorShape::LowerHalf ? kLowerHalfFirstLine : kUnderlineFirstLine;
  for (int line = first; line < kCellHeight; ++line) {
    std::uint32_t* out =
        &image.rgb[static_cast<std::size_t>((row * kCellHeight + line) * image.width + x0)];
    std::fill(out, out + kCellWidth, fg);
  }
}

}  // namespace

Image renderScreen(const con::Screen& screen, DisplayPhase phase) {
  Picture picture;
  picture.update(screen, phase);
  return picture.takeImage();
}

Image Picture::takeImage() {
  mode_.reset();
  return std::move(image_);
}

const std::vector<Rect>& Picture::update(const con::Screen& screen, DisplayPhase phase) {
  changed_.clear();
  const bool raster = screen.mode == con::ScreenMode::Raster;
  const bool anew = !mode_ || *mode_ != screen.mode;
  if (anew) {
    mode_ = screen.mode;
    const int w = raster ? con::kRasterWidth : kTextWidth;
    const int h = raster ? con::kRasterHeight : kTextHeight;
    image_ = Image{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h))};
    // Nothing drawn yet: every cell and pixel differs from these.
    looks_.assign(raster ? 0 : kTextCells, ~0u);
    pixels_.assign(raster ? screen.pixels.size() : 0, 0xFF);
  }
  if (raster)
    updateRaster(screen);
  else
    updateText(screen, phase);
  if (anew) changed_.assign(1, Rect{0, 0, image_.width, image_.height});
  return changed_;
}

void Picture::updateText(const con::Screen& screen, DisplayPhase phase) {
  // Once the program has ended the operating system shows its own underline.
  const con::CursorShape shape =
      screen.programEnded ? con::CursorShape::Underline : screen.cursorShape;
  const bool markShown = shape != con::CursorShape::Hidden && phase.cursorOn;
  const int markRow = std::clamp(screen.cursorRow, 1, con::kTextRows) - 1;
  // At the pending-wrap position the mark stays on the row's last cell.
  const int markColumn = std::clamp(screen.cursorColumn, 1, screen.columns) - 1;
  for (int row = 0; row < con::kTextRows; ++row) {
    int first = -1, last = -1;
    for (int column = 0; column < con::kTextColumnsMax; ++column) {
      const bool markHere = markShown && row == markRow && column == markColumn;
      const std::uint32_t look = lookOf(screen.cell(row + 1, column + 1), phase.blinkOn,
                                        markHere ? shape : con::CursorShape::Hidden);
      std::uint32_t& drawn = looks_[static_cast<std::size_t>(row * con::kTextColumnsMax + column)];
      if (look == drawn) continue;
      drawn = look;
      drawCell(image_, row, column, look);
      if (first < 0) first = column;
      last = column;
    }
    if (first >= 0)
      changed_.push_back(
          {first * kCellWidth, row * kCellHeight, (last - first + 1) * kCellWidth, kCellHeight});
  }
}

// In mode 7 the console draws the cursor mark into the picture itself.
void Picture::updateRaster(const con::Screen& screen) {
  const int w = con::kRasterWidth;
  for (int y = 0; y < con::kRasterHeight; ++y) {
    const std::uint8_t* now = &screen.pixels[static_cast<std::size_t>(y * w)];
    std::uint8_t* drawn = &pixels_[static_cast<std::size_t>(y * w)];
    if (std::memcmp(now, drawn, static_cast<std::size_t>(w)) == 0) continue;
    int first = 0, last = w - 1;
    while (now[first] == drawn[first]) ++first;
    while (now[last] == drawn[last]) --last;
    std::uint32_t* out = &image_.rgb[static_cast<std::size_t>(y * w)];
    for (int x = first; x <= last; ++x) out[x] = colour(now[x]);
    std::memcpy(drawn + first, now + first, static_cast<std::size_t>(last - first + 1));
    // Rows changed one under another make one area as wide as all of them.
    Rect* previous = changed_.empty() ? nullptr : &changed_.back();
    if (previous && previous->y + previous->h == y) {
      const int x0 = std::min(previous->x, first);
      const int x1 = std::max(previous->x + previous->w, last + 1);
      previous->x = x0;
      previous->w = x1 - x0;
      ++previous->h;
    } else {
      changed_.push_back({first, y, last - first + 1, 1});
    }
  }
}

}  // namespace render
