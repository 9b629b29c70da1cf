#include "host/render/sharp_scale.h"

#include <algorithm>
#include <cstring>

namespace render {

namespace {

int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}

// a + (b - a) * weight / 256 in each 8-bit channel, rounded, two channels
// at a time (each sum stays within its own 16 bits).
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t redBlue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x800080) >> 8;
  const std::uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight + 0x008000) >> 8;
  return (redBlue & 0xFF00FF) | (green & 0x00FF00);
}

// One output row between two scaled rows, channel by channel: the same sums
// as blend, in 16 bits, which the compiler turns into vector instructions.
void blendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight,
               std::uint32_t* out, int count) {
  const auto* from = reinterpret_cast<const std::uint8_t*>(a);
  const auto* to = reinterpret_cast<const std::uint8_t*>(b);
  auto* into = reinterpret_cast<std::uint8_t*>(out);
  const auto w = static_cast<std::uint16_t>(weight),
             keep = static_cast<std::uint16_t>(256 - weight);
  for (int i = 0; i < count * 4; ++i)
    into[i] = static_cast<std::uint8_t>(
        static_cast<std::uint16_t>(from[i] * keep + to[i] * w + 128) >> 8);
}

}  // namespace

SharpScale::SharpScale(int pictureWidth, int pictureHeight, Rect dest, int repeatX, int repeatY)
    : pictureWidth_(std::max(1, pictureWidth)),
      pictureHeight_(std::max(1, pictureHeight)),
      dest_(dest),
      repeatX_(repeatX > 0 ? repeatX : std::max(1, ceilDiv(dest.w, pictureWidth_))),
      repeatY_(repeatY > 0 ? repeatY : std::max(1, ceilDiv(dest.h, pictureHeight_))) {
  columns_ = taps(pictureWidth_, std::max(0, dest.w), repeatX_);
  rows_ = taps(pictureHeight_, std::max(0, dest.h), repeatY_);
  reaches(columns_, pictureWidth_, firstColumn_, lastColumn_);
  reaches(rows_, pictureHeight_, firstRow_, lastRow_);
  for (auto& row : scaled_) row.resize(static_cast<std::size_t>(std::max(0, dest.w)));
}

std::vector<SharpScale::Tap> SharpScale::taps(int pictureSize, int outputSize, int repeat) {
  // Output pixel i samples the repeated picture (pictureSize * repeat wide)
  // at its centre: u = (i + 0.5) * repeated / outputSize - 0.5, between
  // repeated pixels floor(u) and floor(u) + 1 (held at the edges). Counted
  // in units of 1 / (2 * outputSize) so that it stays exact.
  const std::int64_t repeated = std::int64_t{pictureSize} * repeat;
  const std::int64_t unit = 2 * std::int64_t{outputSize};
  std::vector<Tap> out(static_cast<std::size_t>(outputSize));
  for (int i = 0; i < outputSize; ++i) {
    const std::int64_t u = (2 * std::int64_t{i} + 1) * repeated - outputSize;
    std::int64_t p = u >= 0 ? u / unit : 0;
    std::int64_t fraction = u >= 0 ? u % unit : 0;
    if (p >= repeated - 1) p = repeated - 1, fraction = 0;
    const auto a = static_cast<std::int32_t>(p / repeat);
    const auto b = static_cast<std::int32_t>((p + 1) / repeat);
    auto weight = static_cast<std::uint32_t>((fraction * 256 + unit / 2) / unit);
    if (a == b || weight == 0)
      out[static_cast<std::size_t>(i)] = {a, 0};
    else if (weight >= 256)
      out[static_cast<std::size_t>(i)] = {b, 0};
    else
      out[static_cast<std::size_t>(i)] = {a, weight};
  }
  return out;
}

void SharpScale::reaches(const std::vector<Tap>& taps, int pictureSize, std::vector<int>& first,
                         std::vector<int>& last) {
  first.assign(static_cast<std::size_t>(pictureSize), -1);
  last.assign(static_cast<std::size_t>(pictureSize), -2);
  auto touch = [&](int index, int i) {
    auto& f = first[static_cast<std::size_t>(index)];
    if (f < 0) f = i;
    last[static_cast<std::size_t>(index)] = i;
  };
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    const Tap& t = taps[static_cast<std::size_t>(i)];
    touch(t.index, i);
    if (t.weight) touch(t.index + 1, i);
  }
}

Rect SharpScale::reach(Rect area) const {
  const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.w, pictureWidth_) - 1;
  const int y1 = std::min(area.y + area.h, pictureHeight_) - 1;
  if (x0 > x1 || y0 > y1 || columns_.empty() || rows_.empty()) return {};
  // A picture pixel reached by no output pixel (a picture larger than the
  // output) is skipped: look for the nearest one that is.
  int ox0 = -1, ox1 = -2, oy0 = -1, oy1 = -2;
  for (int x = x0; x <= x1 && ox0 < 0; ++x) ox0 = firstColumn_[static_cast<std::size_t>(x)];
  for (int x = x1; x >= x0 && ox1 < 0; --x) ox1 = lastColumn_[static_cast<std::size_t>(x)];
  for (int y = y0; y <= y1 && oy0 < 0; ++y) oy0 = firstRow_[static_cast<std::size_t>(y)];
  for (int y = y1; y >= y0 && oy1 < 0; --y) oy1 = lastRow_[static_cast<std::size_t>(y)];
  if (ox0 < 0 || oy0 < 0 || ox1 < ox0 || oy1 < oy0) return {};
  return {dest_.x + ox0, dest_.y + oy0, ox1 - ox0 + 1, oy1 - oy0 + 1};
}

void SharpScale::scaleRow(const Image& picture, int row, int x0, int x1, std::uint32_t* out) const {
  const std::uint32_t* in = &picture.rgb[static_cast<std::size_t>(row * picture.width)];
  for (int x = x0; x <= x1; ++x) {
    const Tap& t = columns_[static_cast<std::size_t>(x)];
    out[x] = t.weight ? blend(in[t.index], in[t.index + 1], t.weight) : in[t.index];
  }
}

Rect SharpScale::scale(const Image& picture, Rect area, std::uint32_t* out, int pitch) {
  const Rect reached = reach(area);
  if (reached.w <= 0 || reached.h <= 0) return {};
  if (picture.width != pictureWidth_ || picture.height != pictureHeight_) return {};
  const int x0 = reached.x - dest_.x, x1 = x0 + reached.w - 1;
  // The rows scaled across are those of this area only.
  scaledRow_[0] = scaledRow_[1] = -1;
  auto scaledAcross = [&](int row) -> const std::uint32_t* {
    for (int k = 0; k < 2; ++k)
      if (scaledRow_[k] == row) return scaled_[k].data();
    // The buffer not holding the other tap of this output row.
    const int k = scaledRow_[0] == row - 1 ? 1 : 0;
    scaleRow(picture, row, x0, x1, scaled_[k].data());
    scaledRow_[k] = row;
    return scaled_[k].data();
  };
  for (int oy = reached.y - dest_.y; oy < reached.y - dest_.y + reached.h; ++oy) {
    const Tap& t = rows_[static_cast<std::size_t>(oy)];
    std::uint32_t* to = out + static_cast<std::ptrdiff_t>(dest_.y + oy) * pitch + dest_.x;
    const std::uint32_t* a = scaledAcross(t.index);
    if (t.weight == 0) {
      std::memcpy(to + x0, a + x0, static_cast<std::size_t>(reached.w) * sizeof(std::uint32_t));
      continue;
    }
    blendRows(a + x0, scaledAcross(t.index + 1) + x0, t.weight, to + x0, reached.w);
  }
  return reached;
}

}  // namespace render
