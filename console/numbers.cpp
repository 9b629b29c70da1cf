// The arithmetic rules of both games: rounding to integers, storing into
// singles, division, and the random generator.
#include "console/numbers.h"

#include <cmath>
#include <limits>

namespace con {

std::int16_t roundToInt(Real x, Loc where) {
  // Far outside the range (and not a number): refused before any rounding.
  if (!(x > -32769.0L && x < 32768.0L)) throw RunTimeError{error::kOverflow, where};
  // Rounded by hand so that the result does not depend on the caller's
  // floating-point rounding mode: x - floor(x) is exact in binary.
  const Real below = std::floor(x);
  const Real fraction = x - below;
  auto whole = static_cast<std::int32_t>(below);
  if (fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0)) ++whole;
  if (whole < -32768 || whole > 32767) throw RunTimeError{error::kOverflow, where};
  return static_cast<std::int16_t>(whole);
}

Real floorOf(Real x) {
  return std::floor(x);
}

float toSingle(Real x, Loc where) {
  // One rounding straight from the evaluation format, to nearest even; a
  // value beyond the largest single rounds to infinity and is refused.
  const float single = static_cast<float>(x);
  if (std::isnan(x) || std::isinf(single)) throw RunTimeError{error::kOverflow, where};
  return single;
}

Real divide(Real a, Real b, Loc where) {
  if (std::isnan(a) || std::isnan(b)) throw RunTimeError{error::kOverflow, where};
  if (b == 0) throw RunTimeError{a == 0 ? error::kOverflow : error::kDivisionByZero, where};
  const Real quotient = a / b;
  if (!std::isfinite(quotient)) throw RunTimeError{error::kOverflow, where};
  return quotient;
}

float RandomGenerator::next() {
  // The product wraps modulo 2^32, which keeps it right modulo 2^24.
  state_ = (state_ * kMultiplier + kIncrement) & (kModulus - 1);
  // Exact: the state has 24 bits and the divisor is a power of two.
  return static_cast<float>(state_) / static_cast<float>(kModulus);
}

}  // namespace con
