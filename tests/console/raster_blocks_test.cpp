// Mode 7 image blocks: capture with its storage test, and the exclusive-or put
// with its on-screen test.
#include <gtest/gtest.h>

#include "tests/console/raster_test_support.h"

namespace {

using raster_test::errorOf;
using raster_test::lit;
using raster_test::Mode7;
using raster_test::rows;
using raster_test::window;

// The saucer as the shooter draws it before capturing (20,7)-(40,13).
void drawSaucer(con::Console& c) {
  // Pixels are replaced and not mixed here, so the order matters: the rim in colour 7 must be
  // drawn before the lights that go on top of it.
  c.drawLine(21, 9, 39, 9, 15);
  c.drawLine(20, 10, 40, 10, 7);
  c.drawLine(21, 11, 39, 11, 15);
  c.drawLine(25, 8, 35, 8, 8);
  c.drawLine(25, 12, 35, 12, 8);
  c.plot(30, 13, 14);
  c.plot(30, 7, 12);
  // i takes 1, 3 and so on to 19, so the lights fall on x = 21 to 39 and the rim keeps colour 7 at
  // its ends, 20 and 40.
  for (std::int16_t i = 1; i <= 20; i += 2) c.plot(static_cast<std::int16_t>(i + 20), 10, 4);
}

// One character stands for one pixel: a dot is colour 0 and the others are hexadecimal digits, so
// C is the 12 plotted at the top and E the 14 at the bottom.
const std::string kSaucer = rows({
    "..........C..........",
    ".....88888888888.....",
    ".FFFFFFFFFFFFFFFFFFF.",
    "747474747474747474747",
    ".FFFFFFFFFFFFFFFFFFF.",
    ".....88888888888.....",
    "..........E..........",
});

// The size is 4 bytes plus, for each row, four planes of the width rounded up to whole bytes. For
// 21 by 7 that is 4 + 3 * 4 * 7 = 88, and going from 8 to 9 pixels in one row adds 4 bytes.
TEST(RasterBlock, StorageNeededIsFourBitPlanesOfWholeBytes) {
  const struct {
    std::size_t width, height, bytes;
  } cases[] = {
      {21, 7, 88}, {6, 7, 32}, {9, 9, 76}, {1, 1, 8}, {8, 1, 8}, {9, 1, 12}, {320, 200, 32004},
  };
  for (const auto& c : cases)
    EXPECT_EQ(con::ImageBlock::bytesNeeded(c.width, c.height), c.bytes)
        << c.width << "x" << c.height;
  // The shooter's reserves, in elements of 16 or 32 bits, hold its sprites.
  EXPECT_EQ(con::ImageBlock(81, con::ElementWidth::Bits16).storageBytes(), 162u);
  EXPECT_EQ(con::ImageBlock(21, con::ElementWidth::Bits32).storageBytes(), 84u);
  EXPECT_EQ(con::ImageBlock(41, con::ElementWidth::Bits16).storageBytes(), 82u);
}

TEST(RasterBlock, CaptureInEitherCornerOrder) {
  Mode7 m;
  drawSaucer(m.console);
  EXPECT_EQ(window(m.screen(), 20, 7, 21, 7), kSaucer);
  con::ImageBlock a(81, con::ElementWidth::Bits16), b(81, con::ElementWidth::Bits16);
  // This is a copy of the picture, taken so that the captures can be compared with the state
  // before them.
  const auto before = m.screen().pixels;
  m.console.captureBlock(20, 7, 40, 13, a);
  m.console.captureBlock(40, 13, 20, 7, b);
  EXPECT_EQ(m.screen().pixels, before);  // capturing never draws
  EXPECT_EQ(a.width(), 21);
  EXPECT_EQ(a.height(), 7);
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_EQ(b.width(), 21);
  EXPECT_EQ(b.height(), 7);
  // The pixels are stored row by row from the top left, one element each, so the index is row * 21
  // + column. This size must hold before the elements below are read, hence ASSERT.
  ASSERT_EQ(a.pixels().size(), 21u * 7);
  EXPECT_EQ(a.pixels()[0 * 21 + 10], 12);  // the top light
  EXPECT_EQ(a.pixels()[3 * 21 + 0], 7);    // left end of the rim
  EXPECT_EQ(a.pixels()[3 * 21 + 1], 4);    // first light
  EXPECT_EQ(a.pixels()[0 * 21 + 0], 0);    // background is captured too
}

TEST(RasterBlock, StorageTooSmallFailsAndKeepsTheBlock) {
  Mode7 m;
  drawSaucer(m.console);
  // The saucer needs 88 bytes, so this block just holds it and the one of 87 must be refused.
  con::ImageBlock block(88);
  m.console.captureBlock(20, 7, 40, 13, block);  // exactly enough
  con::ImageBlock small(87);
  EXPECT_EQ(errorOf([&] { m.console.captureBlock(20, 7, 40, 13, small); }), 5);
  EXPECT_TRUE(small.empty());
  // A failed capture into a block that held something leaves it as it was.
  con::ImageBlock ship(32);
  m.console.captureBlock(1, 1, 6, 7, ship);
  const auto held = ship.pixels();
  // The corners are inclusive, so this area is 8 by 9 and needs 4 + 4 * 9 = 40 bytes, more than
  // the 32 that fit the 6 by 7 ship.
  EXPECT_EQ(errorOf([&] { m.console.captureBlock(0, 0, 7, 8, ship); }), 5);  // needs 40
  EXPECT_EQ(ship.width(), 6);
  EXPECT_EQ(ship.pixels(), held);
}

TEST(RasterBlock, CaptureOffTheScreenFails) {
  Mode7 m;
  // The storage is ample for these small areas, so error 5 can only come from the corners. It is
  // the same number as for storage that is too small.
  con::ImageBlock block(1000);
  EXPECT_EQ(errorOf([&] { m.console.captureBlock(-1, 0, 5, 5, block); }), 5);
  EXPECT_EQ(errorOf([&] { m.console.captureBlock(315, 195, 320, 199, block); }), 5);
  EXPECT_EQ(errorOf([&] { m.console.captureBlock(0, 195, 5, 200, block); }), 5);
  EXPECT_TRUE(block.empty());
  // The whole screen in one block, with storage to match.
  con::ImageBlock whole(con::ImageBlock::bytesNeeded(320, 200));
  // The bottom right pixel is the last one stored, so it shows that the capture reached the far
  // corner.
  m.console.plot(319, 199, 9);
  m.console.captureBlock(0, 0, 319, 199, whole);
  EXPECT_EQ(whole.pixels().back(), 9);
}

TEST(RasterBlock, CaptureNeverAllocates) {
  Mode7 m;
  con::ImageBlock block(41, con::ElementWidth::Bits16);
  // Address and capacity are noted before the first capture, so a reallocation in either of the
  // two would show.
  const std::uint8_t* storage = block.pixels().data();
  const std::size_t capacity = block.pixels().capacity();
  m.console.drawCircle(10, 10, 4.5f, 4);
  m.console.captureBlock(6, 6, 14, 14, block);
  m.console.captureBlock(0, 0, 8, 8, block);
  EXPECT_EQ(block.pixels().data(), storage);
  EXPECT_EQ(block.pixels().capacity(), capacity);
  // A copy has storage of its own, reserved as large.
  con::ImageBlock copy = block;
  // Copying a standard container need not carry over its spare capacity, so the reserve of the
  // copy is checked apart from its contents.
  EXPECT_EQ(copy.storageBytes(), block.storageBytes());
  EXPECT_GE(copy.pixels().capacity(), capacity);
  EXPECT_EQ(copy.pixels(), block.pixels());
}

TEST(RasterBlock, PutShowsOnBlackAndAPutAgainRestores) {
  Mode7 m;
  drawSaucer(m.console);
  con::ImageBlock saucer(81, con::ElementWidth::Bits16);
  m.console.captureBlock(20, 7, 40, 13, saucer);
  // Each pixel meets its own value, and x ^ x = 0 leaves black. On a black screen 0 ^ x = x shows
  // the true colours.
  m.console.putBlock(20, 7, saucer);  // removes it, as the shooter does
  EXPECT_TRUE(lit(m.screen()).empty());
  m.console.putBlock(100, 30, saucer);
  EXPECT_EQ(window(m.screen(), 100, 30, 21, 7), kSaucer);
  // The two single lights and the five rows make 83 pixels, so nothing was drawn outside the
  // window compared above.
  EXPECT_EQ(lit(m.screen()).size(), 2u + 11 + 19 + 21 + 19 + 11);
  m.console.putBlock(100, 30, saucer);
  EXPECT_TRUE(lit(m.screen()).empty());
}

TEST(RasterBlock, PutMixesByExclusiveOr) {
  Mode7 m;
  m.console.plot(0, 0, 4);
  m.console.plot(1, 0, 2);
  con::ImageBlock block(8);
  m.console.captureBlock(0, 0, 1, 0, block);  // red, green
  m.console.clearScreen();
  m.console.drawLine(50, 50, 52, 50, 15);
  m.console.putBlock(50, 50, block);  // over white: 15 ^ 4 = 11, 15 ^ 2 = 13
  m.console.putBlock(51, 50, block);  // overlapping: 13 ^ 4 = 9, 15 ^ 2 = 13
  EXPECT_EQ(window(m.screen(), 49, 50, 5, 1), rows({".B9D."}));
  // Each put takes back only its own share of the overlapped pixel at x = 51: 9 ^ 4 = 13, then 13
  // ^ 2 = 15. Exclusive-or does not depend on order, so the blocks could be removed either way
  // round.
  m.console.putBlock(51, 50, block);
  m.console.putBlock(50, 50, block);
  EXPECT_EQ(window(m.screen(), 49, 50, 5, 1), rows({".FFF."}));
}

TEST(RasterBlock, PutMustLieWhollyOnTheScreen) {
  Mode7 m;
  m.console.drawCircle(10, 10, 4.5f, 4);
  m.console.floodFill(11, 11, 4);
  con::ImageBlock face(41, con::ElementWidth::Bits16);
  m.console.captureBlock(6, 6, 14, 14, face);
  m.console.clearScreen();
  // The face block is 9 by 9, so the last place that fits is 320 - 9 = 311 across and 200 - 9 =
  // 191 down. At x = 32767 the right edge would pass 16 bits, and the answer must still be 5 and
  // not the overflow error 6.
  const struct {
    std::int16_t x, y;
    int error;
  } cases[] = {
      {311, 191, 0}, {0, 0, 0},     {312, 191, 5},       {311, 192, 5}, {-1, 0, 5},
      {0, -1, 5},    {32767, 0, 5}, {-32768, -32768, 5}, {320, 200, 5},
  };
  for (const auto& c : cases) {
    const auto before = m.screen().pixels;
    EXPECT_EQ(errorOf([&] { m.console.putBlock(c.x, c.y, face); }), c.error) << c.x << "," << c.y;
    if (c.error != 0) {
      EXPECT_EQ(m.screen().pixels, before) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(lit(m.screen()).size(), 47u) << c.x << "," << c.y;
      // One screen serves all cases, so a successful put is undone here to leave it black for the
      // next one.
      m.console.putBlock(c.x, c.y, face);
      EXPECT_TRUE(lit(m.screen()).empty());
    }
  }
  // At (311,191) the block reaches the last column and row.
  m.console.putBlock(311, 191, face);
  // The face fills only 7 of the 9 rows of its block, so its lowest pixel is in row 198 and not in
  // 199.
  EXPECT_EQ(m.screen().pixel(319, 195), 4);
  EXPECT_EQ(m.screen().pixel(315, 198), 4);
}

}  // namespace
