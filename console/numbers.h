// The number rules both games compute by: checked 16- and 32-bit integers,
// singles, floating-point expressions in a 64-bit significand, roundToInt,
// floorOf and the random generator. Failures throw RunTimeError.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "console/errors.h"

namespace con {

// Floating-point expressions are evaluated in a format with a 64-bit
// significand; a value is rounded to single only where it is stored.
using Real = long double;
static_assert(sizeof(Real) >= 10, "needs the x87 80-bit format");

// Rounds to nearest, a half to the even neighbour; error 6 outside -32768..32767
// (and for a value that is not a number). Called wherever game code turns a
// floating-point value into a 16-bit integer: rows, columns, colours, radii.
std::int16_t roundToInt(Real x, Loc where = Loc::current());

// The greatest whole number not above x, exact, in the evaluation format, so
// that a following roundToInt only changes the type.
Real floorOf(Real x);

// Stores an evaluated value into a single: error 6 when it is too large for a
// single (or not a number). Values too small become denormals or zero.
float toSingle(Real x, Loc where = Loc::current());

// a / b in the evaluation format: error 11 for x / 0 with x not 0, 6 for 0 / 0,
// for an operand that is not a number and for a quotient too large.
Real divide(Real a, Real b, Loc where = Loc::current());

template <typename T>
class CheckedInt;

namespace checked {
template <typename T>
inline constexpr bool isChecked = false;
template <typename T>
inline constexpr bool isChecked<CheckedInt<T>> = true;

// A plain integer that may meet a checked one: no wider than 32 bits, so that
// every exact result fits the 64-bit intermediate.
template <typename T>
concept PlainInt = std::integral<T> && !std::same_as<T, bool> && sizeof(T) <= 4;

template <typename T>
concept Operand = isChecked<T> || PlainInt<T>;

template <typename A>
constexpr std::int64_t exact(A a) {
  if constexpr (isChecked<A>) {
    return a.value();
  } else {
    return static_cast<std::int64_t>(a);
  }
}

}  // namespace checked

// A signed integer of N bits whose +, - and * stop with error 6 when the exact
// result does not fit. Comparisons are signed and go through the plain value.
//
// The named forms add/subtract/multiply report the caller's step; the
// operators cannot take a location and report the line of the operator here.
// An operation with a plain integer is done in the checked operand's width;
// an Int16 with an Int32 in 32 bits. A compound assignment checks the result
// against the width of the variable it is stored into.
template <typename T>
class CheckedInt {
 public:
  using Value = T;
  static constexpr std::int64_t kMin = -(std::int64_t{1} << (sizeof(T) * 8 - 1));
  static constexpr std::int64_t kMax = (std::int64_t{1} << (sizeof(T) * 8 - 1)) - 1;

  constexpr CheckedInt() = default;
  constexpr CheckedInt(T v) : value_(v) {}  // NOLINT: converts like the games' literals
  constexpr T value() const { return value_; }
  constexpr operator T() const { return value_; }  // NOLINT

  // The exact result of an operation, stored if it fits the width.
  static CheckedInt fit(std::int64_t result, Loc where) {
    if (result < kMin || result > kMax) throw RunTimeError{error::kOverflow, where};
    return CheckedInt(static_cast<T>(result));
  }

  friend CheckedInt add(CheckedInt a, CheckedInt b, Loc where = Loc::current()) {
    return fit(std::int64_t{a.value_} + b.value_, where);
  }
  friend CheckedInt subtract(CheckedInt a, CheckedInt b, Loc where = Loc::current()) {
    return fit(std::int64_t{a.value_} - b.value_, where);
  }
  friend CheckedInt multiply(CheckedInt a, CheckedInt b, Loc where = Loc::current()) {
    return fit(std::int64_t{a.value_} * b.value_, where);
  }

  template <checked::Operand B>
  CheckedInt& operator+=(B b) {
    return *this = fit(std::int64_t{value_} + checked::exact(b), Loc::current());
  }
  template <checked::Operand B>
  CheckedInt& operator-=(B b) {
    return *this = fit(std::int64_t{value_} - checked::exact(b), Loc::current());
  }
  template <checked::Operand B>
  CheckedInt& operator*=(B b) {
    return *this = fit(std::int64_t{value_} * checked::exact(b), Loc::current());
  }
  CheckedInt& operator++() { return *this += 1; }
  CheckedInt& operator--() { return *this -= 1; }

 private:
  T value_ = 0;
};

using Int16 = CheckedInt<std::int16_t>;
using Int32 = CheckedInt<std::int32_t>;

namespace checked {
template <typename A, typename B>
struct Result;
template <typename T, typename U>
struct Result<CheckedInt<T>, CheckedInt<U>> {
  using type = CheckedInt<std::conditional_t<(sizeof(T) >= sizeof(U)), T, U>>;
};
template <typename T, PlainInt U>
struct Result<CheckedInt<T>, U> {
  using type = CheckedInt<T>;
};
template <PlainInt U, typename T>
struct Result<U, CheckedInt<T>> {
  using type = CheckedInt<T>;
};

// At least one operand is checked; these overloads then match exactly and win
// over the built-in arithmetic that the conversion to T would otherwise pick
// (unchecked, or ambiguous).
template <typename A, typename B>
concept Pair = Operand<A> && Operand<B> &&(isChecked<A> || isChecked<B>);

}  // namespace checked

template <typename A, typename B>
requires checked::Pair<A, B>
typename checked::Result<A, B>::type operator+(A a, B b) {
  return checked::Result<A, B>::type::fit(checked::exact(a) + checked::exact(b), Loc::current());
}
template <typename A, typename B>
requires checked::Pair<A, B>
typename checked::Result<A, B>::type operator-(A a, B b) {
  return checked::Result<A, B>::type::fit(checked::exact(a) - checked::exact(b), Loc::current());
}
template <typename A, typename B>
requires checked::Pair<A, B>
typename checked::Result<A, B>::type operator*(A a, B b) {
  return checked::Result<A, B>::type::fit(checked::exact(a) * checked::exact(b), Loc::current());
}
// The negation of the smallest value does not fit either.
template <typename T>
CheckedInt<T> operator-(CheckedInt<T> a) {
  return CheckedInt<T>::fit(-std::int64_t{a.value()}, Loc::current());
}
// Integer division would truncate silently (and trap on zero); the games
// divide in the evaluation format through divide().
template <typename A, typename B>
requires checked::Pair<A, B>
void operator/(A, B) = delete;
template <typename A, typename B>
requires checked::Pair<A, B>
void operator%(A, B) = delete;

// The program's random generator: a 24-bit linear congruential generator,
// 327680 at program start, never seeded by the games.
class RandomGenerator {
 public:
  static constexpr std::uint32_t kStart = 327680;
  static constexpr std::uint32_t kMultiplier = 0xFD43FD;
  static constexpr std::uint32_t kIncrement = 0xC39EC3;
  static constexpr std::uint32_t kModulus = 1u << 24;
  // Called by nextRandom: advances the state and returns state / 2^24 as a
  // single in [0, 1), an exact multiple of 2^-24.
  float next();
  std::uint32_t state() const { return state_; }
  void reset() { state_ = kStart; }

 private:
  std::uint32_t state_ = kStart;
};

}  // namespace con
