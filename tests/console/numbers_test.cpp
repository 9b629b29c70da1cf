#include "console/numbers.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

using con::Real;

// The run-time error a call stops with, or 0 when it returns.
template <typename F>
int errorOf(F&& call) {
  // Only RunTimeError is caught, so another kind of exception leaves this function and fails the
  // test instead of passing for an error number.
  try {
    call();
  } catch (const con::RunTimeError& error) {
    return error.number;
  }
  return 0;
}

struct RoundCase {
  Real x;
  int expected;  // ignored when the case stops
  int error;
};

// The range counts after rounding: 32767.49 becomes 32767 and fits, while 32767.5 ties to the even
// 32768 and stops. On the negative side -32768.5 ties to the even -32768, which still fits.
TEST(RoundToInt, RoundsHalvesToEvenAndStopsOutsideSixteenBits) {
  const RoundCase cases[] = {
      {0.5L, 0, 0},          {1.5L, 2, 0},        {2.5L, 2, 0},           {3.5L, 4, 0},
      {-0.5L, 0, 0},         {-1.5L, -2, 0},      {312.5L, 312, 0},       {4.5L, 4, 0},
      {0.49999999L, 0, 0},   {0.50000001L, 1, 0}, {-2.6L, -3, 0},         {7, 7, 0},
      {32767.49L, 32767, 0}, {32767.5L, 0, 6},    {-32768.5L, -32768, 0}, {-32768.51L, 0, 6},
      {40000, 0, 6},         {-1e30L, 0, 6},      {0.0L, 0, 0},           {-0.0L, 0, 0},
      {-0.25L, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    if (c.error != 0) {
      EXPECT_EQ(errorOf([&] { con::roundToInt(c.x); }), c.error);
    } else {
      EXPECT_EQ(con::roundToInt(c.x), c.expected);
    }
  }
}

// A NaN compares false with both bounds, so a range check that only looks for too small or too
// large would let it through.
TEST(RoundToInt, StopsOnValuesThatAreNotNumbers) {
  EXPECT_EQ(errorOf([] { con::roundToInt(std::numeric_limits<Real>::quiet_NaN()); }), 6);
  EXPECT_EQ(errorOf([] { con::roundToInt(std::numeric_limits<Real>::infinity()); }), 6);
  EXPECT_EQ(errorOf([] { con::roundToInt(-std::numeric_limits<Real>::infinity()); }), 6);
}

TEST(RoundToInt, ReportsTheCallersLocation) {
  // The failing call must stay two lines below this one, because the check adds 2 to the line
  // recorded here.
  const auto here = con::Loc::current();
  try {
    con::roundToInt(1e6L);
    FAIL();
  } catch (const con::RunTimeError& error) {
    EXPECT_EQ(error.where.line(), here.line() + 2);
  }
}

TEST(FloorOf, IsExactInTheEvaluationFormat) {
  struct Case {
    Real x, expected;
  };
  // The value just below 1 differs from it by 1e-19. A double would round it to 1 and give a floor
  // of 1, so the expected 0 needs a Real with more precision than a double.
  const Case cases[] = {
      {3.99L, 3},
      {-0.5L, -1},
      {7, 7},
      {-0.25L, -1},
      {-7, -7},
      {0.9999999999999999999L, 0},
      // Beyond a double's 53 bits: floor must not go through a double.
      {9007199254740993.5L, 9007199254740993.0L},
      {-9007199254740993.5L, -9007199254740994.0L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    EXPECT_EQ(con::floorOf(c.x), c.expected);
  }
  // roundToInt of a floor only changes the type.
  EXPECT_EQ(con::roundToInt(con::floorOf(-0.25L)), -1);
}

// roundToInt and floorOf as they were first written, with floor in the
// evaluation format, which sets the processor's rounding mode for each call:
// the reference the faster forms must agree with on every value.
std::optional<std::int16_t> referenceRoundToInt(Real x) {
  if (!(x > -32769.0L && x < 32768.0L)) return std::nullopt;
  const Real below = std::floor(x);
  const Real fraction = x - below;
  auto whole = static_cast<std::int32_t>(below);
  if (fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0)) ++whole;
  if (whole < -32768 || whole > 32767) return std::nullopt;
  return static_cast<std::int16_t>(whole);
}

std::optional<std::int16_t> roundedOrStopped(Real x) {
  try {
    return con::roundToInt(x);
  } catch (const con::RunTimeError& error) {
    EXPECT_EQ(error.number, 6);
    return std::nullopt;
  }
}

// The 80 bits of the format: a floor that differs only in the sign of a zero,
// or in the payload of a NaN, differs here.
bool sameBits(Real a, Real b) {
  return std::memcmp(&a, &b, 10) == 0;
}

float floatOfBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Values where rounding goes wrong first: every half of the range and the
// values beside it (one unit in the last place of the evaluation format away,
// beyond what a double or a single holds), whole numbers and their
// neighbours, the ends of the range, zeros, denormals, infinities, a NaN, a
// spread over all single bit patterns, and values with all 64 bits of the
// significand in use.
std::vector<Real> hardValues() {
  std::vector<Real> values;
  const auto around = [&](Real centre) {
    values.push_back(centre);
    values.push_back(std::nextafter(centre, std::numeric_limits<Real>::infinity()));
    values.push_back(std::nextafter(centre, -std::numeric_limits<Real>::infinity()));
  };
  for (int k = -32770; k <= 32770; ++k) {
    around(k);
    around(k + 0.5L);
  }
  for (const Real v : {0.0L, 0.25L, 0.75L, 1e-4000L, std::numeric_limits<Real>::denorm_min(),
                       std::numeric_limits<Real>::max(), 0x1p63L, 0x1p64L, 1e30L}) {
    around(v);
    around(-v);
  }
  values.push_back(std::numeric_limits<Real>::infinity());
  values.push_back(-std::numeric_limits<Real>::infinity());
  values.push_back(std::numeric_limits<Real>::quiet_NaN());
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 65521) {
    values.push_back(floatOfBits(static_cast<std::uint32_t>(bits)));
  }
  std::uint64_t x = 88172645463325252u;  // xorshift: the same spread every run
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const Real unit = static_cast<Real>(x) / 0x1p64L;  // all 64 bits
    values.push_back((unit - 0.5L) * static_cast<Real>(1 << (i % 17)) * 2);
  }
  return values;
}

TEST(RoundToInt, AgreesWithTheReferenceOnHardValues) {
  for (const Real x : hardValues()) {
    ASSERT_EQ(roundedOrStopped(x), referenceRoundToInt(x)) << static_cast<double>(x);
  }
}

TEST(FloorOf, AgreesWithFloorOnHardValuesBitForBit) {
  for (const Real x : hardValues()) {
    ASSERT_TRUE(sameBits(con::floorOf(x), std::floor(x))) << static_cast<double>(x);
  }
}

// The processor's rounding mode is the caller's: set to any of the four, the
// results stay those of the reference.
TEST(RoundToInt, DoesNotDependOnTheRoundingMode) {
  const std::vector<Real> values = hardValues();
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
    std::vector<std::optional<std::int16_t>> rounded;
    std::vector<Real> floors;
    std::fesetround(mode);
    for (const Real x : values) {
      rounded.push_back(roundedOrStopped(x));
      floors.push_back(con::floorOf(x));
    }
    std::fesetround(FE_TONEAREST);
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_EQ(rounded[i], referenceRoundToInt(values[i])) << mode << " " << values[i];
      ASSERT_TRUE(sameBits(floors[i], std::floor(values[i]))) << mode << " " << values[i];
    }
  }
}

// Every one of the 2^32 single bit patterns (NaNs, infinities and denormals
// among them) against the reference, floorOf on all of them, roundToInt on
// those its first test lets through (the rest stop on that same comparison,
// unchanged, in both): a minute or so, so run by hand with
// --gtest_also_run_disabled_tests.
TEST(RoundToInt, DISABLED_AgreesWithTheReferenceOnEverySingle) {
  std::uint64_t disagreements = 0;
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); ++bits) {
    const Real x = floatOfBits(static_cast<std::uint32_t>(bits));
    if (!sameBits(con::floorOf(x), std::floor(x))) ++disagreements;
    if (!(x > -32769.0L && x < 32768.0L)) continue;
    if (roundedOrStopped(x) != referenceRoundToInt(x)) ++disagreements;
  }
  EXPECT_EQ(disagreements, 0U);
}

TEST(ToSingle, RoundsToNearestAndStopsWhenTooLarge) {
  // FLT_MAX is 2^128 - 2^104, so adding 2^103 lands exactly midway between it and 2^128, and
  // adding half of that stays nearer to FLT_MAX.
  const Real maxSingle = FLT_MAX;
  // Half a unit in the last place of FLT_MAX: the tie rounds to 2^128.
  const Real halfUlp = std::ldexp(1.0L, 103);
  struct Case {
    Real x;
    int error;
  };
  // Only the upper end stops: a value too small for a single, such as 1e-50, becomes zero without
  // an error.
  const Case cases[] = {
      {maxSingle, 0},
      {-maxSingle, 0},
      {maxSingle + halfUlp / 2, 0},  // still rounds down to FLT_MAX
      {maxSingle + halfUlp, 6},      // ties to even: 2^128, too large
      {-(maxSingle + halfUlp), 6},
      {1e39L, 6},
      {std::numeric_limits<Real>::infinity(), 6},
      {std::numeric_limits<Real>::quiet_NaN(), 6},
      {1e-40L, 0},  // a denormal
      {1e-50L, 0},  // zero
      {0.1L, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    EXPECT_EQ(errorOf([&] { con::toSingle(c.x); }), c.error);
  }
  // The table only tells whether a call stops, so the values are checked here. 1e-40 lies below
  // the smallest normal single, about 1.18e-38, but above the smallest denormal, so it must not be
  // flushed to zero.
  EXPECT_EQ(con::toSingle(maxSingle + halfUlp / 2), FLT_MAX);
  EXPECT_EQ(con::toSingle(0.1L), 0.1f);
  EXPECT_EQ(con::toSingle(1e-50L), 0.0f);
  EXPECT_TRUE(std::fpclassify(con::toSingle(1e-40L)) == FP_SUBNORMAL);
}

TEST(ToSingle, RoundsOnceFromTheEvaluationFormat) {
  // 1 + 2^-24 + 2^-60 is above the halfway point between two singles; going
  // through a double first would lose the 2^-60 and round to even (down).
  const Real x = 1.0L + std::ldexp(1.0L, -24) + std::ldexp(1.0L, -60);
  EXPECT_EQ(con::toSingle(x), 1.0f + std::ldexp(1.0f, -23));
}

// A zero divisor of either sign gives 11, but 0 / 0 gives 6, as a NaN operand does.
TEST(Divide, StopsOnZeroDivisorsAndOverflow) {
  struct Case {
    Real a, b;
    int error;
  };
  const Real huge = std::numeric_limits<Real>::max();
  const Case cases[] = {
      {1, 0, 11},
      {-5, 0, 11},
      {1, -0.0L, 11},
      {0, 0, 6},
      {huge, 0.5L, 6},
      {std::numeric_limits<Real>::quiet_NaN(), 1, 6},
      {1, std::numeric_limits<Real>::quiet_NaN(), 6},
      {625, 2, 0},
      {1, 3, 0},
      {std::numeric_limits<Real>::denorm_min(), 2, 0},  // underflow is no error
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.a));
    EXPECT_EQ(errorOf([&] { con::divide(c.a, c.b); }), c.error);
  }
  EXPECT_EQ(con::divide(625, 2), 312.5L);
  // The quotient 312.5 is exact, so the rounding sees a true tie and takes the even 312.
  EXPECT_EQ(con::roundToInt(con::divide(625, 2)), 312);
  EXPECT_EQ(con::divide(1, 3), 1.0L / 3.0L);
}

TEST(CheckedInt, SixteenBitArithmeticStopsOnOverflow) {
  using con::Int16;
  EXPECT_EQ(errorOf([] {
              Int16 a = 32767;
              (void)(a + 1);
            }),
            6);
  EXPECT_EQ(errorOf([] {
              Int16 a = 32767;
              a += 1;
            }),
            6);
  EXPECT_EQ(errorOf([] {
              Int16 a = -32768;
              (void)(a - 1);
            }),
            6);
  EXPECT_EQ(errorOf([] {
              Int16 a = -32768;
              (void)(-a);
            }),
            6);
  // 182 * 181 = 32942 is just over the limit, while 181 * 181 = 32761, checked further down, is
  // just under it.
  EXPECT_EQ(errorOf([] {
              Int16 a = 182;
              (void)(a * Int16{181});
            }),
            6);
  // The product is +32768, one more than the largest 16-bit value.
  EXPECT_EQ(errorOf([] {
              Int16 a = -1;
              (void)(a * Int16{-32768});
            }),
            6);
  EXPECT_EQ(errorOf([] {
              Int16 a = 100;
              (void)(400 * a);
            }),
            6);
  // The first two steps reach -1 and then -32768, which still fits, so the stop belongs to the
  // last decrement. errorOf cannot tell which statement stopped.
  EXPECT_EQ(errorOf([] {
              Int16 a = 0;
              --a;
              a -= 32767;
              --a;
            }),
            6);

  Int16 a = 32766;
  a += 1;
  EXPECT_EQ(a, 32767);
  EXPECT_EQ(Int16{-32767} - 1, -32768);
  EXPECT_EQ(Int16{181} * Int16{181}, 32761);
  EXPECT_EQ(Int16{-181} * 181, -32761);
  EXPECT_EQ(-Int16{32767}, -32767);
  EXPECT_EQ(10 - Int16{3}, 7);
}

TEST(CheckedInt, ThirtyTwoBitArithmeticStopsOnOverflow) {
  using con::Int32;
  EXPECT_EQ(errorOf([] {
              Int32 a = 2147483647;
              (void)(a + 1);
            }),
            6);
  EXPECT_EQ(errorOf([] {
              Int32 a = 2147483647;
              a += 1;
            }),
            6);
  EXPECT_EQ(errorOf([] {
              Int32 a = -2147483647 - 1;
              (void)(a - 1);
            }),
            6);
  // 65536 * 65536 is 2^32, whose low 32 bits are all zero, so a wrapped product would pass for a
  // plain 0.
  EXPECT_EQ(errorOf([] {
              Int32 a = 65536;
              (void)(a * a);
            }),
            6);

  Int32 score = 2147483000;
  score += 500;
  EXPECT_EQ(score, 2147483500);
  EXPECT_EQ(Int32{32767} + 1, 32768);
}

TEST(CheckedInt, MixedWidthsComputeInTheWiderAndStoreChecked) {
  using con::Int16;
  using con::Int32;
  const Int16 points = 500;
  Int32 score = 32767;
  const auto sum = score + points;
  static_assert(std::is_same_v<decltype(sum), const Int32>);
  EXPECT_EQ(sum, 33267);
  score += points;
  EXPECT_EQ(score, 33267);
  EXPECT_EQ(errorOf([] { (void)(Int32{2147483647} + Int16{1}); }), 6);
  // -1 - (-2147483648) = 2147483647 just fits, while -2 - 2147483647 in the next check is one
  // below the lowest value.
  EXPECT_EQ(errorOf([] { (void)(Int16{-1} - Int32{-2147483647 - 1} + 0); }), 0);
  EXPECT_EQ(errorOf([] { (void)(Int16{-2} - Int32{2147483647}); }), 6);
  // Stored into a 16-bit variable, the result must fit 16 bits.
  EXPECT_EQ(errorOf([&] {
              // By now score is 33267, so the sum 33268 is fine in 32 bits and fails only when it
              // is stored in narrow.
              Int16 narrow = 1;
              narrow += score;
            }),
            6);
  // Comparisons are signed, over the whole values.
  EXPECT_TRUE(Int32{-1} < Int16{0});
  EXPECT_TRUE(Int32{65536} > Int16{1});
  // The named forms report where they were called.
  const auto here = con::Loc::current();
  // add is found through the namespace of its arguments. Its call must stay two lines below the
  // one that set here.
  try {
    (void)add(Int16{32767}, Int16{1});
    FAIL();
  } catch (const con::RunTimeError& error) {
    EXPECT_EQ(error.where.line(), here.line() + 2);
  }
}

// The state moves on before the result is formed, so the first draw belongs to 11837123 and not to
// the starting 327680.
TEST(RandomGenerator, FirstDrawsFollowTheTable) {
  struct Draw {
    std::uint32_t state;
    double shown;  // to 7 places
  };
  const Draw draws[] = {
      {11837123, 0.7055475}, {8949370, 0.5334240}, {9722709, 0.5795186},
      {4858052, 0.2895625},  {5065847, 0.3019480},
  };
  con::RandomGenerator random;
  EXPECT_EQ(random.state(), 327680u);
  for (const auto& draw : draws) {
    const float result = random.next();
    EXPECT_EQ(random.state(), draw.state);
    // A state below 2^24 fits a float exactly and dividing by a power of two loses nothing, so
    // exact equality is right here.
    EXPECT_EQ(result, static_cast<float>(draw.state) / 16777216.0f);
    EXPECT_NEAR(result, draw.shown, 0.5e-7);
  }
}

TEST(RandomGenerator, HasTheFullPeriod) {
  con::RandomGenerator random;
  std::uint32_t count = 0;
  bool allExact = true;
  // Coming back to kStart after exactly 2^24 draws means that the cycle takes in 2^24 states. The
  // limit on count ends the loop one draw later if the start never returns, and the count check
  // then fails. The results are gathered in one flag to avoid millions of separate expectations.
  do {
    const float result = random.next();
    // Every result is a multiple of 2^-24 in [0, 1).
    allExact = allExact && result >= 0.0f && result < 1.0f &&
               result * 16777216.0f == static_cast<float>(random.state());
    ++count;
  } while (random.state() != con::RandomGenerator::kStart && count <= (1u << 24));
  EXPECT_EQ(count, 1u << 24);
  EXPECT_TRUE(allExact);
  // After the full round the sequence begins again with the first state of the table above.
  random.next();
  EXPECT_EQ(random.state(), 11837123u);
}

}  // namespace
