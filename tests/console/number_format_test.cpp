#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

TEST(NumberFormat, IntegersCarrySignAndTrailingSpace) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, " 0 "},
      {275, " 275 "},
      {-150, "-150 "},
      {25, " 25 "},
      {2147483647, " 2147483647 "},
      {-2147483647 - 1, "-2147483648 "},
      {10000000, " 10000000 "},  // integers never take the exponent form
  };
  for (const auto& c : cases) EXPECT_EQ(con::formatNumber(c.value), c.text) << c.value;
}

TEST(NumberFormat, SinglesRoundToSevenDigits) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      // the plain form, whole numbers
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {1200.0f, " 1200 "},
      {9999975.0f, " 9999975 "},
      {25.0f, " 25 "},
      {1234567.0f, " 1234567 "},
      // the plain form with a point inside
      {2.5f, " 2.5 "},
      {-2.5f, "-2.5 "},
      {123456.7f, " 123456.7 "},
      {3.14159265f, " 3.141593 "},
      {0.7055475f, " .7055475 "},
      // the plain form starting with the point
      {0.1f, " .1 "},
      {0.05f, " .05 "},
      {0.0000012f, " .0000012 "},
      {-0.0000001f, "-.0000001 "},
      {0.00000012f, " 1.2E-07 "},  // the exponent would be below -7
      // the exponent form
      {10000000.0f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {0.00000001f, " 1E-08 "},
      {-123456789.0f, "-1.234568E+08 "},
      {1e20f, " 1E+20 "},
      {FLT_MAX, " 3.402823E+38 "},
      {-FLT_MAX, "-3.402823E+38 "},
      {FLT_MIN, " 1.175494E-38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      // an eighth digit rounding up into a new place
      {9999999.0f, " 9999999 "},
      {std::nextafter(1.0f, 0.0f), " .9999999 "},
  };
  for (const auto& c : cases) EXPECT_EQ(con::formatNumber(c.value), c.text) << c.value;
}

TEST(NumberFormat, AnEighthDigitOfFiveRoundsUpFromTheExactValue) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      // exact values whose eighth digit is 5 and the last: up, never to even
      {12345675.0f, " 1.234568E+07 "},
      {12345665.0f, " 1.234567E+07 "},
      {16777215.0f, " 1.677722E+07 "},
      {1048576.5f, " 1048577 "},
      {2097152.5f, " 2097153 "},
      // 0.500000059604644775390625: 5000000|59..., up
      {std::nextafter(0.5f, 1.0f), " .5000001 "},
      // 1.00000011920928955078125: 1000000|1..., down to 1
      {std::nextafter(1.0f, 2.0f), " 1 "},
      // 2.0000005 is stored as 2.000000476837158203125: 2000000|4..., down
      {2.0000005f, " 2 "},
      // 2^-15 = 0.000030517578125: 3051757|8
      {0.000030517578125f, " 3.051758E-05 "},
      // the stored value lies just below a power of ten and rounds up to it
      {0.01f, " .01 "},
      {99999997952.0f, " 1E+11 "},
      {9999998976.0f, " 9.999999E+09 "},
  };
  for (const auto& c : cases) EXPECT_EQ(con::formatNumber(c.value), c.text) << c.value;
}

TEST(NumberFormat, ValuesThatAreNotNumbersDoNotCrash) {
  EXPECT_EQ(con::formatNumber(std::numeric_limits<float>::quiet_NaN()), " NaN ");
  EXPECT_EQ(con::formatNumber(-std::numeric_limits<float>::infinity()), "-INF ");
}

}  // namespace
