// The picture the window shows: VGA text cells, blinking, the cursor mark, mode 7.
#include "host/render/render.h"

#include <gtest/gtest.h>

#include "console/glyphs.h"

namespace {

constexpr int kCellW = 9;
constexpr int kCellH = 16;

std::uint32_t at(const render::Image& image, int x, int y) {
  return image.rgb[static_cast<std::size_t>(y * image.width + x)];
}

// The reference: glyph bit set -> foreground, else background; the ninth dot
// is the eighth for C0-DF and background otherwise.
std::uint32_t expectedDot(std::uint8_t ch, std::uint8_t attr, int dot, int line) {
  const std::uint32_t fg = con::kPalette[attr & 15];
  const std::uint32_t bg = con::kPalette[(attr >> 4) & 7];
  const std::uint8_t bits = con::kGlyphs8x16[ch][static_cast<std::size_t>(line)];
  if (dot < 8) return (bits & (0x80 >> dot)) ? fg : bg;
  return (ch >= 0xC0 && ch <= 0xDF && (bits & 1)) ? fg : bg;
}

void expectCell(const render::Image& image, int row, int column, std::uint8_t ch,
                std::uint8_t attr) {
  for (int line = 0; line < kCellH; ++line)
    for (int dot = 0; dot < kCellW; ++dot)
      ASSERT_EQ(at(image, (column - 1) * kCellW + dot, (row - 1) * kCellH + line),
                expectedDot(ch, attr, dot, line))
          << "char " << int(ch) << " dot " << dot << " line " << line;
}

TEST(Render, TextModeIs720By400AndBlankIsBlack) {
  const con::Screen screen;
  const render::Image image = render::renderScreen(screen);
  EXPECT_EQ(image.width, 720);
  EXPECT_EQ(image.height, 400);
  ASSERT_EQ(image.rgb.size(), 720u * 400u);
  for (std::uint32_t p : image.rgb) ASSERT_EQ(p, 0u);
}

TEST(Render, EveryDotOfACellFollowsGlyphColoursAndTheNinthColumnRule) {
  struct Case {
    std::uint8_t ch, attr;
  };
  // A letter, a filled block, the line-drawing ends C0 and DF, the first
  // characters outside the range (BF, E0), and a background above 7 that
  // shows as its low three bits.
  const Case cases[] = {{'A', 0x1E},  {0xDB, 0x07}, {0xC4, 0x4F}, {0xC0, 0x70}, {0xDF, 0x2A},
                        {0xBF, 0x07}, {0xE0, 0x07}, {0xC5, 0x0C}, {1, 0x07},    {2, 0x31}};
  con::Screen screen;
  int column = 1;
  for (const Case& c : cases) screen.cell(3, column++) = {c.ch, c.attr};
  const render::Image image = render::renderScreen(screen);
  column = 1;
  for (const Case& c : cases) expectCell(image, 3, column++, c.ch, c.attr);
}

TEST(Render, OnlyLineDrawingCharactersLightTheNinthDot) {
  con::Screen screen;
  screen.cell(1, 1) = {0xC4, 0x07};  // a horizontal line: runs on into the ninth dot
  screen.cell(2, 1) = {0xB2, 0x07};  // a dark shade: its eighth dot is lit, the ninth never
  const render::Image image = render::renderScreen(screen);
  int ninthLit = 0, eighthLitBelow = 0;
  for (int line = 0; line < kCellH; ++line) {
    if (at(image, 8, line) == con::kPalette[7]) ++ninthLit;
    if (at(image, 7, kCellH + line) == con::kPalette[7]) ++eighthLitBelow;
    EXPECT_EQ(at(image, 8, kCellH + line), 0u) << "line " << line;
  }
  EXPECT_GT(ninthLit, 0);
  EXPECT_GT(eighthLitBelow, 0);
}

TEST(Render, BlinkingCharacterShowsOnlyInTheOnPhase) {
  con::Screen screen;
  screen.cell(5, 10) = {'X', 0x80 | 0x40 | 0x0E};  // blinking yellow on red
  const render::Image on = render::renderScreen(screen, {.blinkOn = true, .cursorOn = true});
  const render::Image off = render::renderScreen(screen, {.blinkOn = false, .cursorOn = true});
  expectCell(on, 5, 10, 'X', 0x4E);
  expectCell(off, 5, 10, ' ', 0x4E);
  // A cell without bit 7 ignores the phase.
  screen.cell(5, 10).attribute = 0x4E;
  expectCell(render::renderScreen(screen, {.blinkOn = false, .cursorOn = true}), 5, 10, 'X', 0x4E);
}

struct CursorCase {
  const char* name;
  con::CursorShape shape;
  bool programEnded;
  bool cursorOn;
  int firstLine;  // first scan line of the mark, 16 for none
};

class RenderCursor : public testing::TestWithParam<CursorCase> {};

TEST_P(RenderCursor, MarkCoversItsScanLinesInTheCellsForeground) {
  const CursorCase& c = GetParam();
  con::Screen screen;
  screen.cell(7, 20) = {' ', 0x1C};  // light red on blue
  screen.cursorRow = 7;
  screen.cursorColumn = 20;
  screen.cursorShape = c.shape;
  screen.programEnded = c.programEnded;
  const render::Image image =
      render::renderScreen(screen, {.blinkOn = true, .cursorOn = c.cursorOn});
  for (int line = 0; line < kCellH; ++line)
    for (int dot = 0; dot < kCellW; ++dot)
      ASSERT_EQ(at(image, 19 * kCellW + dot, 6 * kCellH + line),
                line >= c.firstLine ? con::kPalette[12] : con::kPalette[1])
          << "line " << line << " dot " << dot;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RenderCursor,
    testing::Values(CursorCase{"Hidden", con::CursorShape::Hidden, false, true, 16},
                    CursorCase{"Underline", con::CursorShape::Underline, false, true, 14},
                    CursorCase{"LowerHalf", con::CursorShape::LowerHalf, false, true, 8},
                    CursorCase{"OffPhase", con::CursorShape::Underline, false, false, 16},
                    CursorCase{"EndedShowsUnderline", con::CursorShape::Hidden, true, true, 14},
                    CursorCase{"EndedOverridesShape", con::CursorShape::LowerHalf, true, true, 14}),
    [](const testing::TestParamInfo<CursorCase>& p) { return std::string(p.param.name); });

TEST(Render, CursorAtThePendingWrapColumnStaysOnTheLastCell) {
  con::Screen screen;
  screen.cursorRow = 25;
  screen.cursorColumn = 81;
  screen.cursorShape = con::CursorShape::Underline;
  const render::Image image = render::renderScreen(screen);
  for (int dot = 0; dot < kCellW; ++dot)
    EXPECT_EQ(at(image, 79 * kCellW + dot, 24 * kCellH + 15), con::kPalette[7]);
}

TEST(Render, ModeSevenShowsItsPixelsInThePalette) {
  con::Screen screen;
  screen.mode = con::ScreenMode::Raster;
  screen.columns = 40;
  for (int x = 0; x < con::kRasterWidth; ++x)
    for (int y = 0; y < con::kRasterHeight; ++y)
      screen.pixel(x, y) = static_cast<std::uint8_t>((x + 3 * y) & 15);
  screen.cursorShape = con::CursorShape::Underline;  // drawn by the console itself in mode 7
  const render::Image image = render::renderScreen(screen);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  for (int x = 0; x < con::kRasterWidth; ++x)
    for (int y = 0; y < con::kRasterHeight; ++y)
      ASSERT_EQ(at(image, x, y), con::kPalette[static_cast<std::size_t>((x + 3 * y) & 15)]);
}

}  // namespace
