// Mode 7 circles and flood fills.
#include <gtest/gtest.h>

#include "tests/console/raster_test_support.h"

namespace {

using raster_test::errorOf;
using raster_test::lit;
using raster_test::Mode7;
using raster_test::PixelSet;
using raster_test::rows;
using raster_test::window;

// The window (5,6)-(15,14) around a face at (10,10).
std::string faceWindow(const con::Screen& s) {
  // The last two arguments are a width and a height, not a corner: 11 columns from 5 end at 15,
  // and 9 rows from 6 end at 14.
  return window(s, 5, 6, 11, 9);
}

// The radius 4.5 rounds half to even, to 4, which gives 9 columns. The reach up and down is (213 *
// 4 + 128) / 256 = 3, which gives 7 rows.
const std::string kFaceOutline = rows({
    "...........",
    "....444....",
    "..44...44..",
    ".4.......4.",
    ".4.......4.",
    ".4.......4.",
    "..44...44..",
    "....444....",
    "...........",
});

// The 20 pixels of the outline and the 27 inside it make the 47 that the fill tests count.
const std::string kSolidFace = rows({
    "...........",
    "....444....",
    "..4444444..",
    ".444444444.",
    ".444444444.",
    ".444444444.",
    "..4444444..",
    "....444....",
    "...........",
});

TEST(RasterCircle, FaceOutlineIsExactlyItsTwentyPixels) {
  Mode7 m;
  m.console.drawCircle(10, 10, 4.5f, 4);
  EXPECT_EQ(faceWindow(m.screen()), kFaceOutline);
  // The window shows only the surroundings of the face, so the count over the whole screen proves
  // that no stray pixel was drawn elsewhere.
  EXPECT_EQ(lit(m.screen()).size(), 20u);
}

TEST(RasterCircle, SmallRadii) {
  // Radii are rounded half to even before drawing: 0.5 becomes 0 and gives a single pixel, while
  // 1.5 becomes 2 and gives the same picture as 2. Negative zero counts as zero and is not refused
  // as a negative radius.
  const struct {
    float radius;
    std::string picture;  // the window (7,7)-(13,13) around a centre at (10,10)
  } cases[] = {
      {0.0f, rows({".......", ".......", ".......", "...F...", ".......", ".......", "......."})},
      {-0.0f, rows({".......", ".......", ".......", "...F...", ".......", ".......", "......."})},
      {0.49f, rows({".......", ".......", ".......", "...F...", ".......", ".......", "......."})},
      {0.5f, rows({".......", ".......", ".......", "...F...", ".......", ".......", "......."})},
      {1.0f, rows({".......", ".......", "...F...", "..F.F..", "...F...", ".......", "......."})},
      {1.5f, rows({".......", "..FFF..", ".F...F.", ".F...F.", ".F...F.", "..FFF..", "......."})},
      {2.0f, rows({".......", "..FFF..", ".F...F.", ".F...F.", ".F...F.", "..FFF..", "......."})},
  };
  for (const auto& c : cases) {
    Mode7 m;
    m.console.drawCircle(10, 10, c.radius);  // no colour: the foreground
    EXPECT_EQ(window(m.screen(), 7, 7, 7, 7), c.picture) << "radius " << c.radius;
  }
}

// Each ring reaches r pixels left and right and S(r) = (213 r + 128) / 256 up
// and down; its outline is closed, so every pixel touches a neighbour.
TEST(RasterCircle, RingsAreAspectScaled) {
  for (int r = 1; r <= 14; ++r) {
    Mode7 m;
    m.console.drawCircle(100, 100, static_cast<float>(r), 12);
    const PixelSet pixels = lit(m.screen());
    // These starting values lie outside the screen, so the first lit pixel replaces all four.
    int left = 999, right = -1, top = 999, bottom = -1;
    for (auto [x, y] : pixels) {
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      // Diagonal neighbours count too. On a closed outline a pixel has one neighbour on either
      // side, so fewer than two would mean a gap or a loose end.
      int neighbours = 0;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if ((dx != 0 || dy != 0) && pixels.count({x + dx, y + dy})) ++neighbours;
      EXPECT_GE(neighbours, 2) << "r " << r << " at " << x << "," << y;
    }
    // Adding 128 before the division rounds to the nearest whole pixel: for r = 6 it is 1406 / 256
    // = 5, and for r = 14 it is 3110 / 256 = 12.
    const int s = (213 * r + 128) / 256;
    EXPECT_EQ(left, 100 - r) << r;
    EXPECT_EQ(right, 100 + r) << r;
    EXPECT_EQ(top, 100 - s) << r;
    EXPECT_EQ(bottom, 100 + s) << r;
    EXPECT_EQ(m.screen().pixel(100 - r, 100), 12);
    EXPECT_EQ(m.screen().pixel(100, 100 + s), 12);
  }
}

TEST(RasterCircle, PartlyOffTheScreenDrawsOnlyWhatIsOnIt) {
  // This face lies wholly on the screen and serves as a pattern. The expected pixels of a cut
  // circle are the pattern moved to the new centre, without those that fall outside.
  Mode7 reference;
  reference.console.drawCircle(10, 10, 4.5f, 4);
  const PixelSet face = lit(reference.screen());
  const struct {
    std::int16_t cx, cy;
  } centres[] = {{2, 1}, {0, 0}, {318, 198}, {-3, 100}, {160, -3}};
  for (const auto& c : centres) {
    Mode7 m;
    m.console.drawCircle(c.cx, c.cy, 4.5f, 4);
    PixelSet expected;
    for (auto [x, y] : face) {
      const int sx = x - 10 + c.cx, sy = y - 10 + c.cy;
      if (sx >= 0 && sx < 320 && sy >= 0 && sy < 200) expected.insert({sx, sy});
    }
    EXPECT_EQ(lit(m.screen()), expected) << c.cx << "," << c.cy;
  }
  Mode7 far;
  // A circle with no pixel on the screen is not an error. Its nearest point is still 80 columns to
  // the left of the edge.
  EXPECT_EQ(errorOf([&] { far.console.drawCircle(-100, -100, 20.0f, 4); }), 0);
  EXPECT_TRUE(lit(far.screen()).empty());
}

TEST(RasterCircle, ColourAndRadiusErrorsDrawNothing) {
  // The sign is judged before rounding, so -0.5 stops with 5 although it would round to 0. The
  // upper limit is judged after it: 32767.4 becomes 32767 and passes, while 32767.5 becomes 32768
  // and stops with 6. Among negative colours -1 is accepted, and -2 stops with 5.
  const struct {
    std::int16_t colour;
    float radius;
    int error;
  } cases[] = {
      {-2, 4.5f, 5},    {-32768, 1.0f, 5}, {4, -0.5f, 5},     {4, -1.0f, 5},  {4, 32767.5f, 6},
      {4, 32768.0f, 6}, {4, 40000.0f, 6},  {-1, 32767.4f, 0}, {256, 4.5f, 0}, {75, 2.0f, 0},
  };
  for (const auto& c : cases) {
    Mode7 m;
    // A lit pixel gives the picture something to lose, so a failing call that cleared the screen
    // would be noticed.
    m.console.plot(50, 50, 9);
    const auto before = m.screen().pixels;
    EXPECT_EQ(errorOf([&] { m.console.drawCircle(10, 10, c.radius, c.colour); }), c.error)
        << "colour " << c.colour << " radius " << c.radius;
    if (c.error != 0) {
      EXPECT_EQ(m.screen().pixels, before);
    }
  }
}

TEST(RasterCircle, ColourRule) {
  Mode7 m;
  m.console.drawCircle(10, 10, 4.5f, 75);
  EXPECT_EQ(m.screen().pixel(6, 10), 15);
  // 256 has low eight bits of 0, so this circle is drawn in black and wipes out the one before it.
  m.console.drawCircle(10, 10, 4.5f, 256);
  EXPECT_TRUE(lit(m.screen()).empty());
}

TEST(RasterFill, FaceFillIsASolidEllipseOfFortySevenPixels) {
  Mode7 m;
  m.console.drawCircle(10, 10, 4.5f, 4);
  // No border colour is given, and the fill stops at the ring, which has the paint colour 4
  // itself.
  m.console.floodFill(11, 11, 4);
  EXPECT_EQ(faceWindow(m.screen()), kSolidFace);
  EXPECT_EQ(lit(m.screen()).size(), 47u);
}

TEST(RasterFill, SeedOnTheBorderOrOffTheScreenChangesNothing) {
  // The first two seeds are the top and the left end of the ring. The others lie just outside the
  // screen, and a fill from there returns without an error.
  const struct {
    std::int16_t x, y;
  } seeds[] = {{10, 7}, {6, 10}, {-1, 10}, {320, 0}, {0, 200}, {5, -1}};
  for (const auto& seed : seeds) {
    Mode7 m;
    m.console.drawCircle(10, 10, 4.5f, 4);
    EXPECT_EQ(errorOf([&] { m.console.floodFill(seed.x, seed.y, 4); }), 0);
    EXPECT_EQ(faceWindow(m.screen()), kFaceOutline) << seed.x << "," << seed.y;
    EXPECT_EQ(lit(m.screen()).size(), 20u) << seed.x << "," << seed.y;
  }
}

TEST(RasterFill, FillsTheWholeEmptyScreen) {
  Mode7 m;
  m.console.floodFill(160, 100, 4);
  // ASSERT stops at the first wrong pixel, where EXPECT could report up to 64000 of them.
  for (auto p : m.screen().pixels) ASSERT_EQ(p, 4);
  Mode7 white;
  white.console.floodFill(0, 0);  // no colour: the foreground
  for (auto p : white.screen().pixels) ASSERT_EQ(p, 15);
}

TEST(RasterFill, SpreadsUpAndDownAroundBends) {
  Mode7 m;
  // The walls leave one winding corridor that goes down, up and down again, so a fill that spread
  // in only one vertical direction would leave part of it black.
  const char* shape[] = {
      "FFFFFFFFFFF", "F.F...F...F", "F.F.F.F.F.F", "F...F...F.F", "FFFFFFFFFFF",
  };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 11; ++x)
      if (shape[y][x] == 'F')
        m.console.plot(static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 1), 15);
  // The shape is plotted one pixel in from the corner, hence the + 1 on both coordinates. The
  // black margin around it would show paint leaking through the walls.
  m.console.floodFill(1 + 1, 1 + 1, 2, 15);
  EXPECT_EQ(window(m.screen(), 0, 0, 13, 7), rows({
                                                 ".............",
                                                 ".FFFFFFFFFFF.",
                                                 ".F2F222F222F.",
                                                 ".F2F2F2F2F2F.",
                                                 ".F222F222F2F.",
                                                 ".FFFFFFFFFFF.",
                                                 ".............",
                                             }));
}

TEST(RasterFill, BorderColourOtherThanThePaint) {
  Mode7 m;
  m.console.drawBox(2, 2, 8, 6, 15);
  m.console.plot(5, 4, 9);  // not the border: painted over
  // Only colour 15 stops this fill, so the pixel in colour 9 is painted like the background.
  m.console.floodFill(4, 4, 2, 15);
  const std::string filled = rows({
      ".........",
      ".........",
      "..FFFFFFF",
      "..F22222F",
      "..F22222F",
      "..F22222F",
      "..FFFFFFF",
      ".........",
  });
  EXPECT_EQ(window(m.screen(), 0, 0, 9, 8), filled);
  // Filling again in the same colour finds it painted and changes nothing.
  m.console.floodFill(4, 4, 2, 15);
  EXPECT_EQ(window(m.screen(), 0, 0, 9, 8), filled);
  // Colours are taken by the colour rule: 258 paints 2, 271 is the white border.
  m.console.floodFill(4, 4, 3, 271);
  // The earlier paint 2 is neither the border nor the new paint, so it is replaced by 3, and the
  // corner outside the box stays black.
  EXPECT_EQ(m.screen().pixel(7, 5), 3);
  EXPECT_EQ(m.screen().pixel(1, 1), 0);
}

TEST(RasterFill, DoesNotPassThroughAnAreaAlreadyPainted) {
  Mode7 m;
  m.console.drawBox(0, 0, 10, 8, 15);
  m.console.drawLine(1, 4, 9, 4, 4);
  // The line in row 4 already has the paint colour, and the fill does not go on from such a run.
  // It therefore shuts off rows 5 to 7 although it is not in the border colour 15.
  m.console.floodFill(5, 2, 4, 15);
  EXPECT_EQ(window(m.screen(), 0, 0, 11, 9), rows({
                                                 "FFFFFFFFFFF",
                                                 "F444444444F",
                                                 "F444444444F",
                                                 "F444444444F",
                                                 "F444444444F",
                                                 "F.........F",
                                                 "F.........F",
                                                 "F.........F",
                                                 "FFFFFFFFFFF",
                                             }));
  // A seed in a run already painted spreads nowhere.
  m.console.floodFill(5, 4, 4, 15);
  EXPECT_EQ(m.screen().pixel(5, 6), 0);
}

// Rows 0-99 and 101-199 are split into one-pixel channels by border pixels
// in every even column; row 100 joins them.
void drawComb(con::Console& console, bool above, bool below) {
  // x takes 160 even values from 0 to 318, which leaves 160 channels at the odd columns. The last
  // one, at 319, is closed on its right by the edge of the screen.
  for (std::int16_t x = 0; x < 320; x += 2) {
    if (above) console.drawLine(x, 0, x, 99, 15);
    if (below) console.drawLine(x, 101, x, 199, 15);
  }
}

TEST(RasterFill, ManyChannelsAtOnceRunOutOfMemoryAndDrawNothing) {
  Mode7 m;
  drawComb(m.console, true, true);
  m.console.plot(0, 100, 6);
  const auto before = m.screen().pixels;
  // From row 100, 160 channels wait above and 160 below.
  EXPECT_EQ(errorOf([&] { m.console.floodFill(5, 100, 15); }), 7);
  EXPECT_EQ(m.screen().pixels, before);
  // The next fill starts afresh.
  m.console.clearScreen();
  m.console.drawCircle(10, 10, 4.5f, 4);
  m.console.floodFill(11, 11, 4);
  EXPECT_EQ(faceWindow(m.screen()), kSolidFace);
  EXPECT_EQ(lit(m.screen()).size(), 47u);
}

// 256 runs may wait at once: a row opening into n channels above and n below
// lets 2n wait.
TEST(RasterFill, TheRunsThatMayWaitAtOnce) {
  // With 128 channels each way exactly 256 runs wait and the fill succeeds, while 129 need 258 and
  // stop it.
  const struct {
    int channels;
    int error;
  } cases[] = {{127, 0}, {128, 0}, {129, 7}};
  for (const auto& c : cases) {
    Mode7 m;
    // Border in every even column up to the last channel's right, and solid
    // beyond it, in rows 0-99 and 101-199.
    const auto wall = static_cast<std::int16_t>(2 * c.channels);
    for (std::int16_t x = 0; x <= wall; x += 2) {
      m.console.drawLine(x, 0, x, 99, 15);
      m.console.drawLine(x, 101, x, 199, 15);
    }
    // Row 100 stays open over its full width, as the starting run has to reach each channel from
    // there.
    for (std::int16_t y = 0; y < 200; ++y)
      if (y != 100) m.console.drawLine(wall, y, 319, y, 15);
    EXPECT_EQ(errorOf([&] { m.console.floodFill(5, 100, 15); }), c.error) << c.channels;
    // This is the top of the first channel above, far from the seed, so it is painted only if the
    // fill ran to its end.
    EXPECT_EQ(m.screen().pixel(1, 0), c.error == 0 ? 15 : 0) << c.channels;
  }
}

// Above row 100 the area is open and makes one run, so with the 160 channels below only 161 wait,
// well under the limit.
TEST(RasterFill, AsManyChannelsOneWayFit) {
  Mode7 m;
  drawComb(m.console, false, true);
  EXPECT_EQ(errorOf([&] { m.console.floodFill(5, 100, 15); }), 0);
  // The walls have the paint colour too, so after a complete fill the whole screen is 15.
  for (auto p : m.screen().pixels) ASSERT_EQ(p, 15);
}

}  // namespace
