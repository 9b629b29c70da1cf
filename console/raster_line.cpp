// Straight lines in mode 7: runs for level and upright lines, the stepped line
// with its quarter rounding for the others, and the clipping of both.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/raster_draw.h"

namespace con::raster {
namespace {

constexpr std::int32_t kLastX = kRasterWidth - 1;
constexpr std::int32_t kLastY = kRasterHeight - 1;

void drawRow(Screen& screen, std::int32_t y, std::int32_t xa, std::int32_t xb,
             std::uint8_t colour) {
  if (y < 0 || y > kLastY) return;
  const std::int32_t left = std::max(std::min(xa, xb), 0);
  const std::int32_t right = std::min(std::max(xa, xb), kLastX);
  if (left > right) return;
  std::memset(&screen.pixel(left, y), colour, static_cast<std::size_t>(right - left + 1));
}

void drawColumn(Screen& screen, std::int32_t x, std::int32_t ya, std::int32_t yb,
                std::uint8_t colour) {
  if (x < 0 || x > kLastX) return;
  const std::int32_t top = std::max(std::min(ya, yb), 0);
  const std::int32_t bottom = std::min(std::max(ya, yb), kLastY);
  for (std::int32_t y = top; y <= bottom; ++y) screen.pixel(x, y) = colour;
}

// numerator / denominator (denominator > 0) to the nearest whole number; an
// exact half goes up when `halfUp`, else down.
std::int64_t roundQuotient(std::int64_t numerator, std::int64_t denominator, bool halfUp) {
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  if (remainder < 0) {
    --quotient;
    remainder += denominator;
  }
  if (2 * remainder > denominator || (2 * remainder == denominator && halfUp)) ++quotient;
  return quotient;
}

struct Point {
  std::int64_t x, y;
};

// Where the line from `from` to `to` crosses the screen edge x = edge (when
// `verticalEdge`) or y = edge. The other coordinate is rounded to the nearest
// pixel, a half towards `to`.
Point crossing(Point from, Point to, bool verticalEdge, std::int64_t edge) {
  const std::int64_t dx = to.x - from.x;
  const std::int64_t dy = to.y - from.y;
  if (verticalEdge) {
    std::int64_t n = (edge - from.x) * dy, d = dx;
    if (d < 0) n = -n, d = -d;
    return {edge, from.y + roundQuotient(n, d, dy > 0)};
  }
  std::int64_t n = (edge - from.y) * dx, d = dy;
  if (d < 0) n = -n, d = -d;
  return {from.x + roundQuotient(n, d, dx > 0), edge};
}

// A place along the line as t = numerator / denominator, denominator > 0.
struct Fraction {
  std::int64_t numerator, denominator;
  bool operator<(const Fraction& o) const {
    return numerator * o.denominator < o.numerator * denominator;
  }
};

// An edge of the screen that cuts the line, and where.
struct Cut {
  Fraction t;
  bool verticalEdge = false;
  std::int64_t edge = 0;
};

// The line from a to b cut to the screen; false when none of it is on it.
// Each end off the screen moves to where the line enters or leaves the screen.
bool clipToScreen(Point& a, Point& b) {
  const std::int64_t dx = b.x - a.x;
  const std::int64_t dy = b.y - a.y;
  Cut enter{{0, 1}}, leave{{1, 1}};
  // A point at t is on the screen's side of an edge while t * p <= q.
  const struct {
    std::int64_t p, q;
    bool verticalEdge;
    std::int64_t edge;
  } edges[] = {
      {-dx, a.x, true, 0},
      {dx, kLastX - a.x, true, kLastX},
      {-dy, a.y, false, 0},
      {dy, kLastY - a.y, false, kLastY},
  };
  for (const auto& e : edges) {
    if (e.p == 0) {
      if (e.q < 0) return false;
      continue;
    }
    if (e.p < 0) {
      const Fraction t{-e.q, -e.p};
      if (enter.t < t) enter = {t, e.verticalEdge, e.edge};
    } else {
      const Fraction t{e.q, e.p};
      if (t < leave.t) leave = {t, e.verticalEdge, e.edge};
    }
  }
  if (leave.t < enter.t) return false;
  const Point from = a, to = b;
  if (enter.t.numerator > 0) a = crossing(from, to, enter.verticalEdge, enter.edge);
  if (leave.t.numerator < leave.t.denominator)
    b = crossing(to, from, leave.verticalEdge, leave.edge);
  return true;
}

// The stepped line from its left end a to b (a.x <= b.x), on the screen.
void drawSteppedLine(Screen& screen, Point a, Point b, std::uint8_t colour) {
  const std::int64_t dx = b.x - a.x;
  const std::int64_t dy = b.y - a.y;
  const std::int64_t ady = std::abs(dy);
  const std::int64_t ySign = dy < 0 ? -1 : 1;
  // Equal extents count as an upright major axis.
  if (dx > ady) {
    const std::int64_t major = dx, minor = ady;
    for (std::int64_t k = 0; k <= major; ++k) {
      const std::int64_t offset = (4 * k * minor + 3 * major) / (4 * major);
      screen.pixel(static_cast<int>(a.x + k), static_cast<int>(a.y + ySign * offset)) = colour;
    }
  } else if (ady > 0) {
    const std::int64_t major = ady, minor = dx;
    for (std::int64_t k = 0; k <= major; ++k) {
      const std::int64_t offset = (4 * k * minor + 3 * major) / (4 * major);
      screen.pixel(static_cast<int>(a.x + offset), static_cast<int>(a.y + ySign * k)) = colour;
    }
  } else {
    screen.pixel(static_cast<int>(a.x), static_cast<int>(a.y)) = colour;
  }
}

}  // namespace

void drawLine(Screen& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              std::uint8_t colour) {
  if (y1 == y2) return drawRow(screen, y1, x1, x2, colour);
  if (x1 == x2) return drawColumn(screen, x1, y1, y2, colour);
  Point a{x1, y1}, b{x2, y2};
  if (b.x < a.x) std::swap(a, b);
  if (!clipToScreen(a, b)) return;
  drawSteppedLine(screen, a, b, colour);
}

}  // namespace con::raster
