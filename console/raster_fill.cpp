// floodFill of mode 7: row runs spreading up and down through a first-in
// first-out ring of waiting runs.
#include <cstring>

#include "console/raster_draw.h"

namespace con::raster {
namespace {

using Run = FloodFillScratch::Run;

class Filler {
 public:
  Filler(Screen& screen, FloodFillScratch& scratch, std::uint8_t paint, std::uint8_t border)
      : screen_(screen), scratch_(scratch), paint_(paint), border_(border) {
    if (++scratch_.fillNumber == 0) {
      scratch_.rowSaved.fill(0);
      scratch_.fillNumber = 1;
    }
  }

  FillResult fill(std::int32_t x, std::int32_t y) {
    if (isBorder(x, y)) return FillResult::Done;
    takeRunAt(x, y);  // the ring is empty: the seed's run always fits
    while (count_ > 0) {
      const Run run = scratch_.runs[head_];
      head_ = (head_ + 1) % FloodFillScratch::kRunCapacity;
      --count_;
      if (!scanRow(run.y - 1, run.left, run.right) || !scanRow(run.y + 1, run.left, run.right)) {
        putBackChangedRows();
        return FillResult::OutOfRuns;
      }
    }
    return FillResult::Done;
  }

 private:
  bool isBorder(std::int32_t x, std::int32_t y) const { return screen_.pixel(x, y) == border_; }

  // Looks for runs in row y that reach into left..right; each one not yet
  // painted is painted and waits to spread. False when the ring is full.
  bool scanRow(std::int32_t y, std::int32_t left, std::int32_t right) {
    if (y < 0 || y >= kRasterHeight) return true;
    std::int32_t x = left;
    while (x <= right) {
      if (isBorder(x, y)) {
        ++x;
        continue;
      }
      const std::int32_t end = takeRunAt(x, y);
      if (end < 0) return false;
      x = end + 1;
    }
    return true;
  }

  // Takes the run of row y through the non-border pixel x: paints it and
  // queues it unless it was painted already. Returns the run's right end, or
  // -1 when the ring is full.
  std::int32_t takeRunAt(std::int32_t x, std::int32_t y) {
    std::int32_t left = x, right = x;
    while (left > 0 && !isBorder(left - 1, y)) --left;
    while (right < kRasterWidth - 1 && !isBorder(right + 1, y)) ++right;
    std::uint8_t* row = &screen_.pixel(0, y);
    bool painted = true;
    for (std::int32_t i = left; i <= right && painted; ++i) painted = row[i] == paint_;
    // A run already all in the paint colour does not spread: the fill does
    // not pass through an area that is painted already.
    if (painted) return right;
    if (count_ == FloodFillScratch::kRunCapacity) return -1;
    saveRow(y);
    std::memset(row + left, paint_, static_cast<std::size_t>(right - left + 1));
    scratch_.runs[(head_ + count_) % FloodFillScratch::kRunCapacity] = {
        static_cast<std::int16_t>(y), static_cast<std::int16_t>(left),
        static_cast<std::int16_t>(right)};
    ++count_;
    return right;
  }

  void saveRow(std::int32_t y) {
    if (scratch_.rowSaved[y] == scratch_.fillNumber) return;
    scratch_.rowSaved[y] = scratch_.fillNumber;
    std::memcpy(&scratch_.savedRows[y * kRasterWidth], &screen_.pixel(0, y), kRasterWidth);
  }

  void putBackChangedRows() {
    for (std::int32_t y = 0; y < kRasterHeight; ++y) {
      if (scratch_.rowSaved[y] == scratch_.fillNumber)
        std::memcpy(&screen_.pixel(0, y), &scratch_.savedRows[y * kRasterWidth], kRasterWidth);
    }
  }

  Screen& screen_;
  FloodFillScratch& scratch_;
  const std::uint8_t paint_;
  const std::uint8_t border_;
  int head_ = 0;
  int count_ = 0;
};

}  // namespace

FillResult floodFill(Screen& screen, FloodFillScratch& scratch, std::int32_t x, std::int32_t y,
                     std::uint8_t paint, std::uint8_t border) {
  return Filler(screen, scratch, paint, border).fill(x, y);
}

}  // namespace con::raster
