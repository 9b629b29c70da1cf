// Screen mode 7: the drawing state, the colour rule, and the ImageBlock of
// captured pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/screen.h"

namespace con {

// Every colour a drawing operation is given, once its default is applied: the
// low 8 bits as 0-255, and anything above 15 drawn as 15 (75 and 51-64 are
// white, 256 is black, -1 is white). Never an error.
constexpr std::uint8_t rasterColour(std::int16_t colour) {
  const auto low = static_cast<std::uint8_t>(colour & 0xFF);
  return low > 15 ? std::uint8_t{15} : low;
}

// The width of the elements a program reserves a block's storage in.
enum class ElementWidth : std::uint8_t { Bits16 = 2, Bits32 = 4 };

// A captured rectangle of pixels, put back by exclusive or. Its storage is
// reserved when the program creates it; a capture never allocates.
class ImageBlock {
 public:
  // Storage of `storageBytes` bytes. A capture of width w and height h needs
  // 4 + 4 * h * ceil(w / 8) of them (four bit planes of whole bytes and a
  // header of two 16-bit sizes).
  explicit ImageBlock(std::size_t storageBytes) : storageBytes_(storageBytes) {
    // Two pixels per byte always covers what the storage test lets in.
    pixels_.reserve(storageBytes * 2);
  }
  // A copy reserves storage of its own, so that it too captures without
  // allocating.
  ImageBlock(const ImageBlock& other) : ImageBlock(other.storageBytes_) {
    width_ = other.width_;
    height_ = other.height_;
    pixels_.assign(other.pixels_.begin(), other.pixels_.end());
  }
  ImageBlock& operator=(const ImageBlock& other) {
    if (this != &other) *this = ImageBlock(other);
    return *this;
  }
  ImageBlock(ImageBlock&&) noexcept = default;
  ImageBlock& operator=(ImageBlock&&) noexcept = default;
  ~ImageBlock() = default;
  // Storage reserved as a number of 16-bit or 32-bit elements, as a program
  // declares it (the saucer's 81 16-bit elements are 162 bytes).
  ImageBlock(std::size_t elements, ElementWidth width)
      : ImageBlock(elements * static_cast<std::size_t>(width)) {}

  // The storage a capture of this size needs, in bytes.
  static constexpr std::size_t bytesNeeded(std::size_t width, std::size_t height) {
    return 4 + 4 * height * ((width + 7) / 8);
  }

  std::uint16_t width() const { return width_; }
  std::uint16_t height() const { return height_; }
  std::size_t storageBytes() const { return storageBytes_; }
  // Row by row from the top-left pixel, colours 0-15.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  bool empty() const { return width_ == 0; }
  // Forgets the captured pixels and keeps the storage (a program's reset).
  void clear() {
    width_ = height_ = 0;
    pixels_.clear();
  }

 private:
  friend class Console;
  std::size_t storageBytes_;
  std::uint16_t width_ = 0;
  std::uint16_t height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// floodFill's working memory, made once per program on the first fill.
struct FloodFillScratch {
  // The waiting runs. When more than this many wait at once the fill stops
  // with "Out of memory" and draws nothing. A face fill needs a handful; 256
  // hold, for instance, a fill from a row that opens into 128 one-pixel
  // channels above it and 128 below (1.5 KB of runs).
  static constexpr int kRunCapacity = 256;
  struct Run {
    std::int16_t y, left, right;
  };
  std::array<Run, kRunCapacity> runs{};
  // The rows as they were before the fill painted them, so that a fill that
  // fails puts back every pixel it changed; rowSaved[y] == fillNumber marks
  // a row saved by the current fill.
  std::array<std::uint8_t, kRasterWidth * kRasterHeight> savedRows{};
  std::array<std::uint32_t, kRasterHeight> rowSaved{};
  std::uint32_t fillNumber = 0;
};

// What mode 7 keeps besides the picture: the three colours (entering the mode
// sets them to 15, 0, 15 and nothing else changes them) and floodFill's
// working memory.
struct RasterState {
  std::uint8_t foreground = 15;
  std::uint8_t background = 0;
  std::uint8_t textColour = 15;
  void resetColours() {
    foreground = 15;
    background = 0;
    textColour = 15;
  }
  std::unique_ptr<FloodFillScratch> fillScratch;
};

}  // namespace con
