// The window's scaling on the CPU: the picture repeated a whole number of
// times, then filtered linearly to the output, checked against that recipe
// carried out literally; and a changed area scaled alone gives what scaling
// the whole picture again gives.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "host/render/sharp_scale.h"

namespace render {
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}
}  // namespace render

namespace {

using render::Image;
using render::Rect;

Image randomPicture(int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  Image image{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h))};
  for (auto& p : image.rgb) p = con::kPalette[random() % 16];
  return image;
}

// The recipe, literally: the picture repeated rx x ry times as an image of
// its own, sampled bilinearly at each output pixel's centre, edges held.
std::vector<std::uint32_t> reference(const Image& picture, int dw, int dh, int rx, int ry) {
  const int bw = picture.width * rx, bh = picture.height * ry;
  auto big = [&](int x, int y) {
    x = std::clamp(x, 0, bw - 1);
    y = std::clamp(y, 0, bh - 1);
    return picture.rgb[static_cast<std::size_t>((y / ry) * picture.width + x / rx)];
  };
  std::vector<std::uint32_t> out(static_cast<std::size_t>(dw * dh));
  for (int oy = 0; oy < dh; ++oy)
    for (int ox = 0; ox < dw; ++ox) {
      const double u = std::max(0.0, (ox + 0.5) * bw / dw - 0.5);
      const double v = std::max(0.0, (oy + 0.5) * bh / dh - 0.5);
      const int x = static_cast<int>(u), y = static_cast<int>(v);
      const double fx = u - x, fy = v - y;
      std::uint32_t pixel = 0;
      for (int shift : {0, 8, 16}) {
        auto c = [&](int xx, int yy) { return (big(xx, yy) >> shift) & 0xFF; };
        const double value = (c(x, y) * (1 - fx) + c(x + 1, y) * fx) * (1 - fy) +
                             (c(x, y + 1) * (1 - fx) + c(x + 1, y + 1) * fx) * fy;
        pixel |= static_cast<std::uint32_t>(std::lround(value)) << shift;
      }
      out[static_cast<std::size_t>(oy * dw + ox)] = pixel;
    }
  return out;
}

int channelDifference(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16})
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                     static_cast<int>((b >> shift) & 0xFF)));
  return worst;
}

struct SizeCase {
  int pictureW, pictureH, outW, outH, repeatX, repeatY;
};

TEST(SharpScale, FollowsTheRecipeAtEverySize) {
  const SizeCase cases[] = {
      {720, 400, 1280, 960, 2, 3},   // the text mode in the window it opens in
      {320, 200, 1280, 960, 4, 5},   // mode 7 there
      {720, 400, 1600, 1200, 3, 3},  // fullscreen on a 1600 x 1200 screen
      {320, 200, 1600, 1200, 5, 6}, {320, 200, 960, 720, 3, 4},
      {720, 400, 720, 400, 1, 1},  // scale 1: the picture itself
      {320, 200, 100, 75, 1, 1},   // smaller than the picture
      {37, 23, 101, 71, 3, 4},
  };
  for (const SizeCase& c : cases) {
    const Image picture = randomPicture(c.pictureW, c.pictureH, 5);
    render::SharpScale scale(c.pictureW, c.pictureH, {0, 0, c.outW, c.outH});
    EXPECT_EQ(scale.repeatX(), c.repeatX);
    EXPECT_EQ(scale.repeatY(), c.repeatY);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(c.outW * c.outH), 0xDEAD);
    const Rect all = scale.scale(picture, {0, 0, c.pictureW, c.pictureH}, out.data(), c.outW);
    EXPECT_EQ(all, (Rect{0, 0, c.outW, c.outH}));
    const auto expected = reference(picture, c.outW, c.outH, c.repeatX, c.repeatY);
    int worst = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
      worst = std::max(worst, channelDifference(out[i], expected[i]));
    // 8-bit weights: within one step of the exact blend.
    EXPECT_LE(worst, 1) << c.pictureW << "x" << c.pictureH << " in " << c.outW << "x" << c.outH;
  }
}

TEST(SharpScale, AColumnEdgeBlursOverOneOutputPixelAtMost) {
  // Two colours split at every picture column: between two output pixels of
  // the same picture column nothing blends, so at most one per column does.
  Image picture{320, 1, std::vector<std::uint32_t>(320)};
  for (int x = 0; x < 320; ++x) picture.rgb[static_cast<std::size_t>(x)] = x % 2 ? 0xFFFFFF : 0;
  render::SharpScale scale(320, 1, {0, 0, 1111, 1});
  std::vector<std::uint32_t> out(1111);
  scale.scale(picture, {0, 0, 320, 1}, out.data(), 1111);
  int run = 0, blended = 0;
  for (std::size_t i = 1; i < out.size(); ++i) {
    const bool pure = out[i] == 0 || out[i] == 0xFFFFFF;
    if (!pure) {
      ++blended;
      EXPECT_LE(++run, 1) << "at " << i;
    } else {
      run = 0;
    }
  }
  EXPECT_LE(blended, 320);
}

TEST(SharpScale, AChangedAreaScaledAloneMatchesTheWholeScaledAgain) {
  const Rect dest{37, 11, 1280, 960};  // in a larger output, off its corner
  const int outW = 1400, outH = 1000;
  for (const auto& [w, h] : {std::pair{720, 400}, std::pair{320, 200}}) {
    Image picture = randomPicture(w, h, 1);
    render::SharpScale scale(w, h, dest);
    std::vector<std::uint32_t> partial(static_cast<std::size_t>(outW * outH), 0x123456);
    scale.scale(picture, {0, 0, w, h}, partial.data(), outW);
    const Rect areas[] = {{0, 0, 1, 1},  {w - 9, h - 16, 9, 16}, {100, 37, 55, 3},
                          {0, 50, w, 1}, {w - 1, 0, 1, h},       {-5, -5, 10, 10}};
    std::mt19937 random(3);
    for (const Rect& area : areas) {
      const std::vector<std::uint32_t> before = partial;
      for (int y = std::max(0, area.y); y < std::min(h, area.y + area.h); ++y)
        for (int x = std::max(0, area.x); x < std::min(w, area.x + area.w); ++x)
          picture.rgb[static_cast<std::size_t>(y * w + x)] = con::kPalette[random() % 16];
      const Rect reached = scale.scale(picture, area, partial.data(), outW);
      EXPECT_EQ(reached, scale.reach(area));
      std::vector<std::uint32_t> whole(static_cast<std::size_t>(outW * outH), 0x123456);
      scale.scale(picture, {0, 0, w, h}, whole.data(), outW);
      ASSERT_TRUE(partial == whole) << w << " area " << area.x << "," << area.y;
      // Nothing outside the area's reach was written.
      for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
          const bool in = x >= reached.x && x < reached.x + reached.w && y >= reached.y &&
                          y < reached.y + reached.h;
          const std::size_t i = static_cast<std::size_t>(y * outW + x);
          if (!in) {
            ASSERT_EQ(partial[i], before[i]) << x << "," << y;
          }
        }
    }
  }
}

TEST(SharpScale, AnAreaOutsideThePictureReachesNothing) {
  render::SharpScale scale(320, 200, {0, 0, 640, 480});
  std::vector<std::uint32_t> out(640 * 480, 7);
  const Image picture = randomPicture(320, 200, 2);
  for (const Rect& area :
       {Rect{320, 0, 5, 5}, Rect{0, 200, 5, 5}, Rect{-10, -10, 10, 10}, Rect{10, 10, 0, 5}}) {
    EXPECT_EQ(scale.scale(picture, area, out.data(), 640), Rect{});
  }
  for (std::uint32_t p : out) ASSERT_EQ(p, 7u);
  // A picture of another size than the scale was made for is not drawn.
  EXPECT_EQ(scale.scale(randomPicture(720, 400, 2), {0, 0, 720, 400}, out.data(), 640), Rect{});
}

}  // namespace
