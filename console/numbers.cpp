// The arithmetic rules of both games: rounding to integers, storing into
// singles, division, and the random generator.
#include "console/numbers.h"

#include <cmath>
#include <limits>

namespace con {

std::int16_t roundToInt(Real x, Loc where) {
  // Far outside the range (and not a number): refused before any rounding.
  if (!(x > -32769.0L && x < 32768.0L)) throw RunTimeError{error::kOverflow, where};
  // A whole number next to x, as the processor rounds by its own mode, and
  // x's distance from it, exact in binary. The rounding is then finished by
  // hand, so the result does not depend on the caller's rounding mode; no
  // change of the mode is needed, which costs more than all of the rest.
  const Real near = std::rint(x);
  const Real rest = x - near;
  // Exact: near is whole and at most 32769 from zero.
  auto whole = static_cast<std::int32_t>(static_cast<double>(near));
  const bool odd = (whole & 1) != 0;
  if (rest > 0.5L || (rest == 0.5L && odd)) ++whole;
  if (rest < -0.5L || (rest == -0.5L && odd)) --whole;
  if (whole < -32768 || whole > 32767) throw RunTimeError{error::kOverflow, where};
  return static_cast<std::int16_t>(whole);
}

Real floorOf(Real x) {
  // A whole number next to x (the processor's own rounding, whatever its
  // mode), one lower where it lies above x; both steps exact, and the sign of
  // a zero kept as floor keeps it.
  const Real near = std::rint(x);
  return near > x ? near - 1 : near;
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
