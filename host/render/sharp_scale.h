// The window's scaling of the picture, done on the CPU: every picture pixel
// is first repeated a whole number of times each way (to the smallest whole
// multiple at least as large as the output), and that is then filtered
// linearly down to the output size. Every row and column of the picture so
// keeps the same weight, and an edge blurs over one output pixel at most:
// the picture a GPU draws with a nearest-neighbour pre-scale and a linear
// texture filter, computed exactly once per output pixel.
//
// Called by the window's main thread; scales only the output pixels that a
// changed area of the picture reaches.
#pragma once

#include <cstdint>
#include <vector>

#include "host/render/render.h"

namespace render {

class SharpScale {
 public:
  // A picture of `pictureWidth` x `pictureHeight` shown in `dest` (output
  // pixels), with the repeats given (0: the smallest whole multiple at
  // least as large as the output).
  SharpScale(int pictureWidth, int pictureHeight, Rect dest, int repeatX = 0, int repeatY = 0);

  // Writes the output pixels that `area` of `picture` reaches into `out`
  // (0xRRGGBB, `pitch` pixels a row, the output's own origin) and returns
  // them. `area` is clipped to the picture.
  Rect scale(const Image& picture, Rect area, std::uint32_t* out, int pitch);
  // The output pixels that `area` of the picture reaches.
  Rect reach(Rect area) const;
  Rect dest() const { return dest_; }
  int pictureWidth() const { return pictureWidth_; }
  int pictureHeight() const { return pictureHeight_; }
  int repeatX() const { return repeatX_; }
  int repeatY() const { return repeatY_; }

 private:
  // For each output column (row): the picture column (row) of its first tap
  // and the weight of the next one, in 256ths.
  struct Tap {
    std::int32_t index;
    std::uint32_t weight;
  };
  static std::vector<Tap> taps(int pictureSize, int outputSize, int repeat);
  // The first and last output column (row) each picture column (row) reaches.
  static void reaches(const std::vector<Tap>& taps, int pictureSize, std::vector<int>& first,
                      std::vector<int>& last);
  void scaleRow(const Image& picture, int row, int x0, int x1, std::uint32_t* out) const;

  int pictureWidth_, pictureHeight_;
  Rect dest_;
  int repeatX_, repeatY_;
  std::vector<Tap> columns_, rows_;
  std::vector<int> firstColumn_, lastColumn_, firstRow_, lastRow_;
  // Two picture rows scaled across, reused by output rows that share them.
  std::vector<std::uint32_t> scaled_[2];
  int scaledRow_[2] = {-1, -1};
};

}  // namespace render
