// The games' icons: each scene is the game's own glyphs or sprites where the
// scene says, and the scaling keeps every pixel square.
#include "packaging/icons.h"

#include <gtest/gtest.h>

#include <string>

#include "console/glyphs.h"
#include "console/screen.h"
#include "tests/support/headless_test_support.h"
#include "veldrak/shooter.h"
#include "zentar/texts.h"

namespace {

// Pixels lie row by row: in a picture 2 wide, (1, 2) is element 5. The index is not range-checked,
// so tests assert a made picture's size before reading it.
std::uint32_t at(const render::Image& image, int x, int y) {
  return image.rgb[static_cast<std::size_t>(y * image.width + x)];
}

TEST(Icons, ScalingRepeatsEachPixelAsASquareCentredOnBlack) {
  // 2 x 3 pixels in 8 x 8: scale 2, a 4 x 6 picture at (2, 1).
  const render::Image picture{2, 3, {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006}};
  const std::optional<render::Image> icon = icon::iconOf(picture, 8);
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->width, 8);
  ASSERT_EQ(icon->height, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 7;
      // Integer division gives neighbouring icon pixels one source: (4, 5) and (5, 6) both come
      // from picture pixel (1, 2), colour 0x000006. The margin has no source pixel, so it is
      // compared with black directly.
      const std::uint32_t want = inside ? at(picture, (x - 2) / 2, (y - 1) / 2) : 0x000000;
      EXPECT_EQ(at(*icon, x, y), want) << "x " << x << ", y " << y;
    }
  }
}

// The width decides here: 5 pixels do not go into 4, but an exact fit is taken. A
// default-constructed image is refused too.
TEST(Icons, APictureLargerThanTheIconIsRefused) {
  const render::Image picture{5, 3, std::vector<std::uint32_t>(15, 0xFFFFFF)};
  EXPECT_FALSE(icon::iconOf(picture, 4));
  EXPECT_TRUE(icon::iconOf(picture, 5));
  EXPECT_FALSE(icon::iconOf(render::Image{}, 48));
}

TEST(Icons, TheDodgingGameShowsTheShotUnderTheFilledGlyphAboveTheShip) {
  const icon::Scene scene = icon::findScene("zentar");
  ASSERT_NE(scene, nullptr);
  const render::Image picture = icon::drawScene(scene);
  // Five cells of 9 dots make 45, three rows of 16 make 48. A wrong size ends the test before the
  // loops index by these numbers.
  ASSERT_EQ(picture.width, 45);
  ASSERT_EQ(picture.height, 48);
  // The loops read five characters of each row, so the glyph and the shot must be one character
  // each, standing in column 3, and the ship at least five.
  const std::string rows[3] = {"   " + std::string(zentar::text::kGlyph2) + " ",
                               "   " + std::string(zentar::text::kShot) + " ",
                               std::string(zentar::text::kShip)};
  // White on black, each glyph in its 9-dot cell with the ninth column blank.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 5; ++column) {
      // Without the cast, a character code above 127 would be a negative index where char is
      // signed.
      const auto& glyph = con::kGlyphs8x16[static_cast<unsigned char>(rows[row][column])];
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
          // The highest bit is the leftmost dot: x = 0 tests 0x80, x = 7 tests 0x01.
          const bool lit = x < 8 && (glyph[y] & (0x80 >> x)) != 0;
          EXPECT_EQ(at(picture, column * 9 + x, row * 16 + y), lit ? 0xFFFFFFu : 0x000000u)
              << "row " << row << ", column " << column << ", x " << x << ", y " << y;
        }
      }
    }
  }
}

TEST(Icons, TheShooterShowsTheRedFaceAboveTheShip) {
  const icon::Scene scene = icon::findScene("veldrak");
  ASSERT_NE(scene, nullptr);
  const render::Image picture = icon::drawScene(scene);
  ASSERT_EQ(picture.width, 16);
  ASSERT_EQ(picture.height, 16);
  // The ship's block sits at (5, 8); its table counts from (1, 1).
  for (const veldrak::ShipPixel& p : veldrak::shipPixelTable) {
    // Table entry (1, 1) lands on picture pixel (5, 8), hence the two subtractions.
    EXPECT_EQ(at(picture, 5 + p.x - 1, 8 + p.y - 1), con::kPalette[p.colour])
        << "ship pixel " << p.x << ", " << p.y;
  }
  // The face's middle is red, and a row stays free at the top and the bottom.
  EXPECT_EQ(at(picture, 7, 4), con::kPalette[4]);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(at(picture, x, 0), 0x000000u) << "x " << x;
    EXPECT_EQ(at(picture, x, 15), 0x000000u) << "x " << x;
  }
}

TEST(Icons, DrawIconRefusesWhatItCannotDraw) {
  using headless_test::runCommand;
  // One path serves every case. It is new to this run, so a file found there after a refusal was
  // written by that refused command.
  const std::string png = headless_test::tempPath("icon.png");
  const struct {
    std::string arguments;
    std::string err;
  } cases[] = {
      {"", "usage: draw-icon GAME SIZE FILE\n"},
      {"nosuch 48 " + png, "draw-icon: no icon scene for 'nosuch'\n"},
      {"zentar 4x " + png, "draw-icon: SIZE wants a whole number 1-1024, not '4x'\n"},
      {"zentar 32 " + png, "draw-icon: the zentar scene does not fit 32 x 32 pixels\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const headless_test::CommandResult r =
        runCommand(std::string(DRAW_ICON_BIN) + " " + c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(headless_test::fileExists(png));
  }
  // The 16 x 16 scene goes into 48 exactly three times.
  const headless_test::CommandResult r =
      runCommand(std::string(DRAW_ICON_BIN) + " veldrak 48 " + png);
  EXPECT_EQ(r.status, 0) << r.err;
  // A PNG file starts with the byte 0x89, then these three letters. On an empty file substr
  // throws, which also fails the test.
  EXPECT_EQ(headless_test::readFile(png).substr(1, 3), "PNG");
  std::remove(png.c_str());
}

}  // namespace
