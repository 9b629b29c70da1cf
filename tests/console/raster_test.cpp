// Mode 7: entering it, the colour rule, single pixels, lines and boxes.
#include <gtest/gtest.h>

#include <vector>

#include "console/null_host.h"
#include "tests/console/raster_test_support.h"

namespace {

using raster_test::errorOf;
using raster_test::lit;
using raster_test::Mode7;
using raster_test::PixelSet;
using raster_test::rows;
using raster_test::window;

// The reference s has to see the live screen, since the pixel plotted after the blank check is
// read back through it.
TEST(RasterMode, EnteringMode7BlanksThePictureAndSetsTheGrid) {
  Mode7 m;
  const con::Screen& s = m.screen();
  EXPECT_EQ(s.mode, con::ScreenMode::Raster);
  EXPECT_EQ(s.columns, 40);
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(s.cursorColumn, 1);
  EXPECT_TRUE(lit(s).empty());
  // The foreground colour is white.
  m.console.plotForeground(3, 4);
  EXPECT_EQ(s.pixel(3, 4), 15);
}

// The pixel and the cursor are both set away from their starting values first, so a call that
// reset either one would show.
TEST(RasterMode, Mode7AgainKeepsPictureAndCursor) {
  Mode7 m;
  m.console.plot(10, 10, 4);
  m.console.setCursor(5, 7);
  m.console.setScreenMode(7);
  EXPECT_EQ(m.screen().pixel(10, 10), 4);
  EXPECT_EQ(m.screen().cursorRow, 5);
  EXPECT_EQ(m.screen().cursorColumn, 7);
}

// The text mode in between makes the difference: going from mode 7 straight to mode 7 keeps the
// pixel, while leaving and coming back loses it.
TEST(RasterMode, Mode7AfterTextModeStartsFromBlack) {
  Mode7 m;
  m.console.plot(10, 10, 4);
  m.console.setScreenMode(0);
  m.console.setScreenMode(7);
  EXPECT_TRUE(lit(m.screen()).empty());
}

TEST(RasterMode, ClearScreenBlanksEveryPixelAndHomesTheCursor) {
  Mode7 m;
  // The box runs along the screen's edge in colour 7, and the fill then spreads from (5, 5) up to
  // that border, so the picture is covered before it is cleared.
  m.console.drawBox(0, 0, 319, 199, 7);
  m.console.floodFill(5, 5, 9, 7);
  m.console.setCursor(25, 40);
  m.console.clearScreen();
  EXPECT_TRUE(lit(m.screen()).empty());
  EXPECT_EQ(m.screen().cursorRow, 1);
  EXPECT_EQ(m.screen().cursorColumn, 1);
  // The colours stay: the foreground is still white.
  m.console.plotForeground(0, 0);
  EXPECT_EQ(m.screen().pixel(0, 0), 15);
}

// The console is built directly on the host rather than through Mode7, so it is still in text mode
// when the operations run.
TEST(RasterMode, EveryDrawingOperationFailsInTextMode) {
  con::NullHost host;
  con::Console console(host, {"TEST    ", false});
  con::ImageBlock block(100);
  // Each operation is wrapped in its own function so that errorOf can run it alone; one that stops
  // with an error does not keep the next from being tried.
  const std::vector<std::function<void()>> operations = {
      [&] { console.plot(1, 1, 4); },
      [&] { console.plotForeground(1, 1); },
      [&] { console.drawLine(0, 0, 5, 5); },
      [&] { console.drawBox(0, 0, 5, 5); },
      [&] { console.drawCircle(10, 10, 4.5f); },
      [&] { console.floodFill(10, 10); },
      [&] { console.captureBlock(0, 0, 5, 5, block); },
      [&] { console.putBlock(0, 0, block); },
  };
  // This must be a copy. A reference would compare the screen with itself afterwards and could not
  // show a change.
  const con::Screen before = console.screen();
  for (std::size_t i = 0; i < operations.size(); ++i) {
    EXPECT_EQ(errorOf(operations[i]), 5) << "operation " << i;
  }
  EXPECT_EQ(console.screen().cells, before.cells);
  EXPECT_EQ(console.screen().mode, con::ScreenMode::Text);
}

// For example, 260 is 256 + 4 and draws 4, and -256 has low bits 0 and draws black. -1 and 32767
// both have low bits 255, which is above 15, so they draw white.
TEST(RasterColour, LowEightBitsAndAbove15IsWhite) {
  const struct {
    std::int16_t given;
    int drawn;
  } cases[] = {
      {0, 0},   {4, 4},   {15, 15},  {16, 15}, {75, 15},  {255, 15},
      {256, 0}, {260, 4}, {271, 15}, {-1, 15}, {-256, 0}, {32767, 15},
  };
  for (const auto& c : cases) {
    Mode7 m;
    m.console.plot(7, 8, c.given);
    EXPECT_EQ(m.screen().pixel(7, 8), c.drawn) << "colour " << c.given;
    // Black plotted on a blank screen looks the same as no plot at all, so the direct call is what
    // settles the cases that give 0.
    EXPECT_EQ(con::rasterColour(c.given), c.drawn) << "colour " << c.given;
  }
}

TEST(RasterPlot, OffTheScreenChangesNothing) {
  // The first four points lie one step past each edge of the 320 by 200 screen; the last takes
  // both coordinates to the ends of their 16-bit type.
  const struct {
    std::int16_t x, y;
  } cases[] = {{320, 0}, {-1, 5}, {0, 200}, {0, -1}, {-32768, 32767}};
  for (const auto& c : cases) {
    Mode7 m;
    EXPECT_EQ(errorOf([&] { m.console.plot(c.x, c.y, 15); }), 0);
    EXPECT_EQ(errorOf([&] { m.console.plotForeground(c.x, c.y); }), 0);
    EXPECT_TRUE(lit(m.screen()).empty()) << c.x << "," << c.y;
  }
}

TEST(RasterPlot, CornersAndReplacement) {
  Mode7 m;
  m.console.plot(0, 0, 1);
  m.console.plot(319, 199, 2);
  m.console.plot(319, 199, 3);  // replaces, no mixing
  // A PixelSet holds positions without colours, so the replacing colour is checked separately
  // below.
  EXPECT_EQ(lit(m.screen()), (PixelSet{{0, 0}, {319, 199}}));
  EXPECT_EQ(m.screen().pixel(319, 199), 3);
}

struct LineCase {
  const char* name;
  std::int16_t x1, y1, x2, y2;
  PixelSet pixels;
};

// Both ends are included and x1 must not exceed x2, or the set is empty. That is why the reversed
// level line is still expected as run(21, 39, 9).
PixelSet run(int x1, int x2, int y) {
  PixelSet set;
  for (int x = x1; x <= x2; ++x) set.insert({x, y});
  return set;
}

PixelSet diagonal(int from, int to) {
  PixelSet set;
  for (int k = from; k <= to; ++k) set.insert({k, k});
  return set;
}

TEST(RasterLine, PixelsOfEachLine) {
  // The line climbs 3 over 10 steps, so the exact height at x is 0.3x. At x = 4 it is 1.2 and
  // gives 1, at x = 1 it is 0.3 and already gives 1, and at x = 8 it is 2.4 and gives 3. The
  // offset is counted from the left end whichever end is named first: counted from (10, 3), the
  // pixel at x = 9 would be at height 2 instead of 3.
  const PixelSet shallow = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
                            {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}};
  // Where a cut falls on a half, the direction matters. From (318, 0) to (320, 1) the height at x
  // = 319 is 0.5 and goes to 0, towards the end that is kept; from (-1, 0) to (1, 1) the height at
  // x = 0 is also 0.5 but goes to 1, for the same reason. The corner-to-corner line has an extent
  // of 65535, which does not fit in 16 bits, so its differences need a wider type.
  const LineCase cases[] = {
      {"level run", 21, 9, 39, 9, run(21, 39, 9)},
      {"level run reversed", 39, 9, 21, 9, run(21, 39, 9)},
      {"one pixel", 5, 6, 5, 6, {{5, 6}}},
      {"upright run", 100, 54, 100, 50, {{100, 50}, {100, 51}, {100, 52}, {100, 53}, {100, 54}}},
      {"rounds up from a quarter", 0, 0, 10, 3, shallow},
      {"the same from the right end", 10, 3, 0, 0, shallow},
      {"short", 0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"short reversed", 4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"rising",
       0,
       3,
       10,
       0,
       {{0, 3}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 1}, {6, 1}, {7, 1}, {8, 0}, {9, 0}, {10, 0}}},
      {"steep",
       0,
       0,
       3,
       10,
       {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}, {3, 10}}},
      {"equal extents", 3, 3, 0, 0, diagonal(0, 3)},
      {"one step each way", 7, 8, 8, 7, {{7, 8}, {8, 7}}},
      // Clipped: only the part on the screen.
      {"level cut at the left edge", 10, 5, -20, 5, run(0, 10, 5)},
      {"level cut at both edges", -5, 199, 400, 199, run(0, 319, 199)},
      {"cut at x = 0 on a whole pixel",
       -10,
       0,
       10,
       4,
       {{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 4}, {10, 4}}},
      {"cut end rounds a half towards the other end", 318, 0, 320, 1, {{318, 0}, {319, 0}}},
      {"cut start rounds a half towards the other end", -1, 0, 1, 1, {{0, 1}, {1, 1}}},
      {"cut at the top edge", 0, -1, 1, 1, {{1, 0}, {1, 1}}},
      {"across the screen", -100, -100, 500, 500, diagonal(0, 199)},
      {"from corner to corner of the numbers", -32768, -32768, 32767, 32767, diagonal(0, 199)},
      // Wholly off the screen.
      {"left of the screen", -5, -5, -1, -20, {}},
      {"below the screen", 10, 200, 300, 250, {}},
      {"level above the screen", 0, -1, 319, -1, {}},
      {"upright right of the screen", 320, 0, 320, 199, {}},
      {"past a corner", -10, 5, 5, -10, {}},
  };
  for (const auto& c : cases) {
    Mode7 m;
    m.console.drawLine(c.x1, c.y1, c.x2, c.y2, 15);
    EXPECT_EQ(lit(m.screen()), c.pixels) << c.name;
  }
}

TEST(RasterLine, ColourAndItsDefault) {
  Mode7 m;
  m.console.drawLine(100, 50, 100, 54, 75);
  for (int y = 50; y <= 54; ++y) EXPECT_EQ(m.screen().pixel(100, y), 15);
  // Drawing the same line in black unlights exactly the pixels the white one lit, so the next
  // checks start from a blank screen.
  m.console.drawLine(100, 50, 100, 54, 0);
  EXPECT_TRUE(lit(m.screen()).empty());
  m.console.drawLine(0, 0, 4, 1);  // no colour: the foreground
  EXPECT_EQ(m.screen().pixel(4, 1), 15);
  m.console.drawLine(0, 0, 4, 1, 256 + 4);
  EXPECT_EQ(m.screen().pixel(4, 1), 4);
}

// Any line, cut or whole, stays within the box of its two ends and has
// exactly one pixel per step along its longer extent when it is on the screen.
TEST(RasterLine, WholeLinesHaveOnePixelPerMajorStep) {
  // The ends stay between 38 and 62, so none of these lines is cut. With dx and dy both 0 the
  // longer extent is 0 and one pixel is expected; with -12 and 5 it is 12, giving 13 pixels.
  for (int dx = -12; dx <= 12; ++dx) {
    for (int dy = -12; dy <= 12; ++dy) {
      Mode7 m;
      m.console.drawLine(50, 50, static_cast<std::int16_t>(50 + dx),
                         static_cast<std::int16_t>(50 + dy), 15);
      const PixelSet pixels = lit(m.screen());
      const int major = std::max(std::abs(dx), std::abs(dy));
      ASSERT_EQ(pixels.size(), static_cast<std::size_t>(major + 1)) << dx << "," << dy;
      EXPECT_TRUE(pixels.count({50, 50}) && pixels.count({50 + dx, 50 + dy})) << dx << "," << dy;
    }
  }
}

TEST(RasterBox, OutlineWithItsCorners) {
  Mode7 m;
  m.console.drawBox(3, 2, 8, 5, 4);
  // The window starts one pixel up and left of the box and ends one past it, so the dots around
  // the outline also show that nothing is drawn outside.
  EXPECT_EQ(window(m.screen(), 2, 1, 8, 6), rows({
                                                "........",
                                                ".444444.",
                                                ".4....4.",
                                                ".4....4.",
                                                ".444444.",
                                                "........",
                                            }));
}

TEST(RasterBox, CornersInAnyOrderGiveTheSameOutline) {
  Mode7 a, b, c;
  a.console.drawBox(30, 40, 275, 160);
  b.console.drawBox(275, 160, 30, 40);
  c.console.drawBox(30, 160, 275, 40);
  EXPECT_EQ(a.screen().pixels, b.screen().pixels);
  EXPECT_EQ(a.screen().pixels, c.screen().pixels);
  // The box spans 246 columns and 121 rows, both ends included. The four corners belong to two
  // edges each and are taken off once: 492 + 242 - 4 = 730.
  EXPECT_EQ(lit(a.screen()).size(), 2u * 246 + 2u * 121 - 4);
}

TEST(RasterBox, PlayfieldFrameLeavesColumn0AndRow0) {
  Mode7 m;
  m.console.drawBox(1, 1, 319, 199);
  const con::Screen& s = m.screen();
  for (int y = 0; y < 200; ++y) EXPECT_EQ(s.pixel(0, y), 0) << y;
  for (int x = 0; x < 320; ++x) EXPECT_EQ(s.pixel(x, 0), 0) << x;
  for (int y = 1; y < 200; ++y) EXPECT_EQ(s.pixel(319, y), 15) << y;
  for (int x = 1; x < 320; ++x) EXPECT_EQ(s.pixel(x, 199), 15) << x;
  EXPECT_EQ(lit(s).size(), 2u * 319 + 2u * 199 - 4);
}

// Edges beyond the screen are dropped, not moved to its border. Of this box only the right edge at
// x = 3 and the bottom edge at y = 2 remain, 3 + 4 - 1 = 6 pixels, and the corner (0, 0) stays
// black.
TEST(RasterBox, EdgesOffTheScreenAreCut) {
  Mode7 m;
  m.console.drawBox(-5, -5, 3, 2, 2);
  EXPECT_EQ(window(m.screen(), 0, 0, 5, 4), rows({
                                                "...2.",
                                                "...2.",
                                                "2222.",
                                                ".....",
                                            }));
  // This box lies wholly off the screen, so the count stays at the 6 pixels of the first one.
  m.console.drawBox(400, 300, 500, 350, 2);
  EXPECT_EQ(lit(m.screen()).size(), 6u);
}

}  // namespace
