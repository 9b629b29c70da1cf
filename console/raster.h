// Screen mode 7: the drawing state, and the ImageBlock of captured pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace con {

struct RasterState {
  std::uint8_t foreground = 15;
  std::uint8_t background = 0;
  std::uint8_t textColour = 15;
};

// A captured rectangle of pixels, put back by exclusive or. Its storage is
// reserved when the game creates it; a capture never allocates.
class ImageBlock {
 public:
  explicit ImageBlock(std::size_t storageBytes) : storageBytes_(storageBytes) {
    pixels_.reserve(storageBytes * 2);
  }
  std::uint16_t width() const { return width_; }
  std::uint16_t height() const { return height_; }
  std::size_t storageBytes() const { return storageBytes_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  friend class Console;
  std::size_t storageBytes_;
  std::uint16_t width_ = 0;
  std::uint16_t height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace con
