/*
 * Writes tiny images with render::writePng and reads them back through libpng, to check both the
 * pixels and the PNG format the writer chose. Images made of palette colours must give a 4-bit
 * palette file, others an RGB one. A path that cannot be opened must give an error text.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>

#include "host/render/png.h"
#include "tests/support/headless_test_support.h"

namespace {

struct ReadBack {
  png_uint_32 width = 0, height = 0;
  // No PNG colour type is -1, so a file that could not be opened fails the comparisons.
  int colourType = -1, bitDepth = 0;
  // Pixels as 0xRRGGBB, row by row from the top.
  std::vector<std::uint32_t> rgb;
};

// Reads a PNG back through libpng, expanded to 8-bit RGB.
ReadBack readPng(const std::string& path) {
  ReadBack r;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return r;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  r.width = png_get_image_width(png, info);
  r.height = png_get_image_height(png, info);
  // Type and depth are read before the expansion is applied, so they describe the file and not the
  // expanded rows.
  r.colourType = png_get_color_type(png, info);
  r.bitDepth = png_get_bit_depth(png, info);
  png_set_expand(png);
  png_read_update_info(png, info);
  // The row size must be asked for after the update: a 4-bit row of 3 pixels takes 2 bytes in the
  // file but 9 once expanded.
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  for (png_uint_32 y = 0; y < r.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (png_uint_32 x = 0; x < r.width; ++x) {
      r.rgb.push_back(std::uint32_t{row[x * 3]} << 16 | std::uint32_t{row[x * 3 + 1]} << 8 |
                      row[x * 3 + 2]);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return r;
}

TEST(HeadlessPng, PaletteColoursGiveA4BitPalettePng) {
  // With an odd width, a 4-bit row ends in the middle of a byte.
  render::Image image{3, 2, {0x000000, 0xFFFFFF, 0x55FF55, 0xAA5500, 0x0000AA, 0xFFFF55}};
  const std::string path = headless_test::tempPath("p.png");
  std::string error;
  ASSERT_TRUE(render::writePng(path, image, error)) << error;
  const ReadBack r = readPng(path);
  EXPECT_EQ(r.width, 3u);
  EXPECT_EQ(r.height, 2u);
  EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(r.bitDepth, 4);
  EXPECT_EQ(r.rgb, image.rgb);
}

TEST(HeadlessPng, OtherColoursGiveRgbAndTheSameBytesEveryTime) {
  // White also occurs in the palette test, so 0x123456 alone must be enough to force RGB.
  render::Image image{2, 1, {0x123456, 0xFFFFFF}};
  const std::string a = headless_test::tempPath("a.png");
  const std::string b = headless_test::tempPath("b.png");
  std::string error;
  ASSERT_TRUE(render::writePng(a, image, error));
  ASSERT_TRUE(render::writePng(b, image, error));
  const ReadBack r = readPng(a);
  EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(r.rgb, image.rgb);
  EXPECT_EQ(headless_test::readFile(a), headless_test::readFile(b));
}

TEST(HeadlessPng, AFileThatCannotBeWrittenIsReported) {
  render::Image image{1, 1, {0}};
  std::string error;
  EXPECT_FALSE(render::writePng("/nonexistent/dir/x.png", image, error));
  EXPECT_EQ(error, "cannot write /nonexistent/dir/x.png: No such file or directory");
}

}  // namespace
