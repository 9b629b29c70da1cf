// The number rules both games compute by: checked 16- and 32-bit integers,
// singles, floating-point expressions in a 64-bit significand, roundToInt,
// floorOf and the random generator. Failures throw RunTimeError.
#pragma once

#include <cstdint>

#include "console/errors.h"

namespace con {

// Floating-point expressions are evaluated in a format with a 64-bit
// significand; a value is rounded to single only where it is stored.
using Real = long double;
static_assert(sizeof(Real) >= 10, "needs the x87 80-bit format");

// Rounds to nearest, a half to the even neighbour; error 6 outside -32768..32767.
std::int16_t roundToInt(Real x, Loc where = Loc::current());

// The greatest whole number not above x, exact, in the evaluation format.
Real floorOf(Real x);

// Stores an evaluated value into a single: error 6 when it is too large for a
// single (or not a number).
float toSingle(Real x, Loc where = Loc::current());

// a / b in the evaluation format: error 11 for x / 0 with x not 0, 6 for 0 / 0.
Real divide(Real a, Real b, Loc where = Loc::current());

// A signed integer of N bits whose +, - and * stop with error 6 when the exact
// result does not fit. Comparisons are signed.
template <typename T>
class CheckedInt {
 public:
  constexpr CheckedInt() = default;
  constexpr CheckedInt(T v) : value_(v) {}  // NOLINT: converts like the games' literals
  constexpr T value() const { return value_; }
  constexpr operator T() const { return value_; }  // NOLINT

  friend CheckedInt add(CheckedInt a, CheckedInt b, Loc where = Loc::current()) {
    return fit(static_cast<std::int64_t>(a.value_) + b.value_, where);
  }
  friend CheckedInt subtract(CheckedInt a, CheckedInt b, Loc where = Loc::current()) {
    return fit(static_cast<std::int64_t>(a.value_) - b.value_, where);
  }
  friend CheckedInt multiply(CheckedInt a, CheckedInt b, Loc where = Loc::current()) {
    return fit(static_cast<std::int64_t>(a.value_) * b.value_, where);
  }
  friend CheckedInt operator+(CheckedInt a, CheckedInt b) { return add(a, b); }
  friend CheckedInt operator-(CheckedInt a, CheckedInt b) { return subtract(a, b); }
  friend CheckedInt operator*(CheckedInt a, CheckedInt b) { return multiply(a, b); }
  CheckedInt& operator+=(CheckedInt b) { return *this = *this + b; }
  CheckedInt& operator-=(CheckedInt b) { return *this = *this - b; }

 private:
  static CheckedInt fit(std::int64_t exact, Loc where) {
    if (exact < kMin || exact > kMax) throw RunTimeError{error::kOverflow, where};
    return CheckedInt(static_cast<T>(exact));
  }
  static constexpr std::int64_t kMin = -(std::int64_t{1} << (sizeof(T) * 8 - 1));
  static constexpr std::int64_t kMax = (std::int64_t{1} << (sizeof(T) * 8 - 1)) - 1;
  T value_ = 0;
};

using Int16 = CheckedInt<std::int16_t>;
using Int32 = CheckedInt<std::int32_t>;

// The program's random generator: a 24-bit linear congruential generator,
// 327680 at program start, never seeded by the games.
class RandomGenerator {
 public:
  static constexpr std::uint32_t kStart = 327680;
  // Advances the state and returns state / 2^24 as a single in [0, 1).
  float next();
  std::uint32_t state() const { return state_; }
  void reset() { state_ = kStart; }

 private:
  std::uint32_t state_ = kStart;
};

}  // namespace con
