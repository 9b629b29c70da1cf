// The number format of printNumber. A single is rounded to 7 significant
// digits from its exact binary value, so the digits never depend on how a
// library happens to round a wider intermediate.
#include "console/number_format.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace con {

namespace {

constexpr int kSignificantDigits = 7;
// The plain form is used while the decimal exponent stays within this reach.
constexpr int kPlainExponentReach = 7;

// A non-negative value as decimal digits (most significant first, no leading
// zeros) times ten to the power `exponent`.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// A small unsigned big integer in base 10^9, least significant limb first.
// A single's exact value needs at most about 370 bits, a dozen limbs.
class DecimalNumber {
 public:
  explicit DecimalNumber(std::uint32_t value) {
    while (value != 0) {
      limbs_.push_back(value % kBase);
      value /= kBase;
    }
  }
  void multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  std::string toString() const {
    if (limbs_.empty()) return "0";
    std::string text = std::to_string(limbs_.back());
    for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
      const std::string part = std::to_string(*limb);
      text.append(kLimbDigits - part.size(), '0');
      text += part;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1'000'000'000;
  static constexpr std::size_t kLimbDigits = 9;
  std::vector<std::uint32_t> limbs_;
};

// number * base^power, in factors that keep every limb product within 64 bits.
void multiplyByPower(DecimalNumber& number, std::uint32_t base, int power) {
  constexpr std::uint32_t kFactorLimit = 1u << 31;
  while (power > 0) {
    std::uint32_t factor = 1;
    while (power > 0 && factor <= kFactorLimit / base) {
      factor *= base;
      --power;
    }
    number.multiplyBy(factor);
  }
}

// The exact decimal value of a finite, non-zero magnitude.
Decimal exactDecimal(float magnitude) {
  int binaryExponent = 0;
  // magnitude = fraction * 2^binaryExponent, fraction in [0.5, 1): scaled by
  // 2^24 it is a whole number of at most 24 bits, denormals included.
  const float fraction = std::frexp(magnitude, &binaryExponent);
  const auto significand = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  binaryExponent -= 24;
  DecimalNumber number(significand);
  Decimal exact;
  if (binaryExponent >= 0) {
    multiplyByPower(number, 2, binaryExponent);
  } else {
    // m / 2^k = m * 5^k / 10^k
    multiplyByPower(number, 5, -binaryExponent);
    exact.exponent = binaryExponent;
  }
  exact.digits = number.toString();
  return exact;
}

// Rounds to the significant digits (an eighth digit of 5 or more rounds the
// magnitude up) and drops the trailing zeros.
Decimal roundedDecimal(Decimal value) {
  auto& digits = value.digits;
  if (digits.size() > kSignificantDigits) {
    const bool up = digits[kSignificantDigits] >= '5';
    value.exponent += static_cast<int>(digits.size()) - kSignificantDigits;
    digits.resize(kSignificantDigits);
    if (up) {
      int i = kSignificantDigits - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        // 9999999|5 becomes 1 followed by zeros: one digit more, one place up.
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++value.exponent;
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++value.exponent;
  }
  return value;
}

std::string plainForm(const Decimal& value) {
  const int n = static_cast<int>(value.digits.size());
  const int e = value.exponent;
  if (e >= 0) return value.digits + std::string(e, '0');
  if (n + e > 0) return value.digits.substr(0, n + e) + "." + value.digits.substr(n + e);
  return "." + std::string(-(n + e), '0') + value.digits;
}

std::string exponentForm(const Decimal& value) {
  const int n = static_cast<int>(value.digits.size());
  const int power = n + value.exponent - 1;
  std::string text(1, value.digits[0]);
  if (n > 1) text += "." + value.digits.substr(1);
  text += power < 0 ? "E-" : "E+";
  std::string magnitude = std::to_string(power < 0 ? -power : power);
  if (magnitude.size() < 2) magnitude.insert(0, "0");
  return text + magnitude;
}

}  // namespace

std::string formatNumber(std::int32_t value) {
  const std::int64_t wide = value;
  const std::string digits = std::to_string(wide < 0 ? -wide : wide);
  return (wide < 0 ? "-" : " ") + digits + " ";
}

std::string formatNumber(float value) {
  const std::string sign = value < 0 ? "-" : " ";
  const float magnitude = std::fabs(value);
  // The number rules never store these into a single; shown rather than
  // crashed on should one slip through.
  if (std::isnan(value)) return " NaN ";
  if (std::isinf(value)) return sign + "INF ";
  if (magnitude == 0) return " 0 ";
  const Decimal rounded = roundedDecimal(exactDecimal(magnitude));
  const int n = static_cast<int>(rounded.digits.size());
  const int e = rounded.exponent;
  const bool plain =
      n + e <= kSignificantDigits && e >= -kPlainExponentReach && e <= kPlainExponentReach;
  return sign + (plain ? plainForm(rounded) : exponentForm(rounded)) + " ";
}

}  // namespace con
