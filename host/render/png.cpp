/*
 * Writes an Image as a PNG file, with 4-bit palette indices when every pixel has a console colour
 * and 8-bit RGB otherwise. writePng checks the dimensions, has encodeRows pack the rows, and only
 * then opens the file. writeWithLibpng gets bare pointers into those rows, so the vectors must
 * stay alive and unresized until it returns.
 */
#include "host/render/png.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/screen.h"

namespace render {

namespace {

// The palette index of a colour, or -1 when it is not one of the 16.
int paletteIndex(std::uint32_t rgb) {
  for (std::size_t i = 0; i < con::kPalette.size(); ++i) {
    if (con::kPalette[i] == rgb) return static_cast<int>(i);
  }
  return -1;
}

// Rows in the file's layout: 4-bit palette indices, or 8-bit RGB.
std::vector<std::vector<png_byte>> encodeRows(const Image& image, bool& usesPalette) {
  usesPalette = true;
  std::vector<std::uint8_t> indices(image.rgb.size());
  // The first colour outside the palette ends the loop. Its -1 is stored as 255 but never read,
  // because the RGB branch below takes its pixels from image.rgb.
  for (std::size_t i = 0; i < image.rgb.size() && usesPalette; ++i) {
    const int index = paletteIndex(image.rgb[i]);
    usesPalette = index >= 0;
    indices[i] = static_cast<std::uint8_t>(index);
  }
  const auto w = static_cast<std::size_t>(image.width);
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    auto& row = rows[y];
    if (usesPalette) {
      // Rounded up for odd widths: 5 pixels take 3 bytes, and the low half of the last stays 0.
      row.assign((w + 1) / 2, 0);
      for (std::size_t x = 0; x < w; ++x) {
        const std::uint8_t v = indices[y * w + x];
        // The left pixel of each pair goes into the high four bits: indices 1 and 14 make 0x1E.
        row[x / 2] = static_cast<png_byte>(row[x / 2] | (x % 2 == 0 ? v << 4 : v));
      }
    } else {
      row.resize(w * 3);
      for (std::size_t x = 0; x < w; ++x) {
        const std::uint32_t c = image.rgb[y * w + x];
        row[x * 3] = static_cast<png_byte>(c >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(c);
      }
    }
  }
  return rows;
}

// Writes through libpng; its errors come back by longjmp, so nothing with a
// destructor may live in this function's frame.
bool writeWithLibpng(std::FILE* f, const Image& image, bool usesPalette, png_bytep* rowPointers) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Errors in the libpng calls below come back here with a nonzero value. Only libpng's structs
  // are freed; the file stays open for writePng to close.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), usesPalette ? 4 : 8,
               usesPalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<png_byte>(con::kPalette[i] >> 16),
                  static_cast<png_byte>(con::kPalette[i] >> 8),
                  static_cast<png_byte>(con::kPalette[i])};
  }
  if (usesPalette) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_set_rows(png, info, rowPointers);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::string& path, const Image& image, std::string& error) {
  // The signs are tested first because the cast would turn a negative width into a huge one.
  // Casting before multiplying keeps the product out of int, where large sides could overflow.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height) {
    error = "cannot write " + path + ": the picture is empty";
    return false;
  }
  bool usesPalette = false;
  std::vector<std::vector<png_byte>> rows = encodeRows(image, usesPalette);
  std::vector<png_bytep> rowPointers;
  rowPointers.reserve(rows.size());
  for (auto& row : rows) rowPointers.push_back(row.data());

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool encoded = writeWithLibpng(f, image, usesPalette, rowPointers.data());
  // The file is closed even when encoding failed. The result counts because buffered bytes may
  // reach the disk only now, so a full disk can first show here.
  const bool closed = std::fclose(f) == 0;
  if (!encoded || !closed) {
    error = "cannot write " + path + ": " + (encoded ? std::strerror(errno) : "libpng failed");
    return false;
  }
  return true;
}

}  // namespace render
