// The clock conversions of the seam, against the exact quotients in 128 bits:
// every time the clock can reach and every duration between two of them,
// with the edges where a 64-bit product would overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "console/host.h"

namespace {

__extension__ typedef __int128 Wide;

constexpr Wide kTop = std::numeric_limits<std::int64_t>::max();
constexpr Wide kBottom = std::numeric_limits<std::int64_t>::min();

Wide floorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}
Wide ceilDiv(Wide a, Wide b) {
  Wide q = a / b;
  if (a % b != 0 && a > 0) ++q;
  return q;
}
std::int64_t clamped(Wide v) {
  return static_cast<std::int64_t>(v > kTop ? kTop : v < kBottom ? kBottom : v);
}

// The values worth trying: both ends of the range, the points where a
// product with 10^3, 10^6 or kPitHz leaves 64 bits (89 virtual days is where
// clocks × 10^6 did), whole seconds and the clocks beside them, and a spread
// of values of every size.
std::vector<std::int64_t> edges() {
  std::vector<std::int64_t> values;
  const auto around = [&](Wide centre) {
    for (Wide d = -3; d <= 3; ++d) {
      const Wide v = centre + d;
      if (v >= kBottom && v <= kTop) values.push_back(static_cast<std::int64_t>(v));
    }
  };
  for (const Wide v : {Wide{0}, kTop, kBottom, Wide{con::kPitHz}, Wide{1000}, Wide{1'000'000}})
    around(v), around(-v);
  for (const Wide factor : {Wide{1000}, Wide{1'000'000}, Wide{con::kPitHz}}) {
    around(kTop / factor);
    around(kBottom / factor);
    around(kTop / factor * factor);
  }
  // The largest times in ms and µs whose clocks still fit.
  around(kTop * 1000 / con::kPitHz);
  around(kTop * 1'000'000 / con::kPitHz);
  for (int bit = 0; bit < 63; ++bit) around(Wide{1} << bit), around(-(Wide{1} << bit));
  std::uint64_t x = 88172645463325252u;  // xorshift: the same spread every run
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    values.push_back(static_cast<std::int64_t>(x >> (i % 63)));
    values.push_back(-static_cast<std::int64_t>(x >> (i % 63 + 1)));
  }
  return values;
}

TEST(Clocks, ConversionsAreExactOverTheWholeRange) {
  const Wide pit = con::kPitHz;
  for (const std::int64_t v : edges()) {
    SCOPED_TRACE(v);
    const Wide w = v;
    ASSERT_EQ(con::msFromClocks(v), clamped(floorDiv(w * 1000, pit)));
    ASSERT_EQ(con::usFromClocks(v), clamped(floorDiv(w * 1'000'000, pit)));
    ASSERT_EQ(con::clocksFromMs(v), clamped(ceilDiv(w * pit, 1000)));
    ASSERT_EQ(con::clocksFromUs(v), clamped(ceilDiv(w * pit, 1'000'000)));
  }
}

TEST(Clocks, KnownTimes) {
  struct Case {
    con::Clocks clocks;
    std::int64_t ms, us;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 0, 0},
      {1193, 0, 999},
      {1194, 1, 1000},
      {con::kPitHz, 1000, 1'000'000},
      {33 * con::kToneTickClocks, 56, 56641},
      // A hundred virtual days: past where clocks × 10^6 left 64 bits.
      {100 * 86400 * con::kPitHz, 8'640'000'000, 8'640'000'000'000},
      {con::kNever, 7'730'063'005'354'401, 7'730'063'005'354'401'765},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clocks);
    EXPECT_EQ(con::msFromClocks(c.clocks), c.ms);
    EXPECT_EQ(con::usFromClocks(c.clocks), c.us);
  }
  // Into clocks rounds up, so an event is never early; what does not fit is never.
  EXPECT_EQ(con::clocksFromMs(1), 1194);
  EXPECT_EQ(con::clocksFromUs(1), 2);
  EXPECT_EQ(con::clocksFromMs(con::msFromClocks(con::kNever)), con::kNever - 913);
  EXPECT_EQ(con::clocksFromMs(con::msFromClocks(con::kNever) + 1), con::kNever);
  EXPECT_EQ(con::clocksFromUs(std::numeric_limits<std::int64_t>::max()), con::kNever);
  static_assert(con::clocksFromMs(500) == 596'591);
}

}  // namespace
