#include "host/common/command_line.h"

#include <cstdlib>

#include "host/common/script.h"

namespace common {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits only, at least one.
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// The column where the help texts begin.
constexpr std::size_t kHelpColumn = 20;

}  // namespace

double decimalNumber(const std::string& text, const std::string& wanted) {
  const std::size_t point = text.find('.');
  const bool plain = point == std::string::npos
                         ? allDigits(text)
                         : allDigits(std::string_view(text).substr(0, point)) &&
                               allDigits(std::string_view(text).substr(point + 1));
  if (!plain) throw ValueRefused{wanted};
  // strtod reads plain decimals alike in every locale we run in ("C").
  return std::strtod(text.c_str(), nullptr);
}

int wholeNumber(const std::string& text, int max) {
  const std::string wanted = "a whole number 0-" + std::to_string(max);
  if (!allDigits(text)) throw ValueRefused{wanted};
  // Leading zeros are harmless; more digits than an int holds are too many.
  std::size_t first = text.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  if (text.size() - first > 9) throw ValueRefused{wanted};
  const long n = std::strtol(text.c_str() + first, nullptr, 10);
  if (n > max) throw ValueRefused{wanted};
  return static_cast<int>(n);
}

namespace detail {

std::string refusedValue(std::size_t place, std::string_view flag, const std::string& wanted,
                         const std::string& value) {
  return "argument " + std::to_string(place) + ": " + std::string(flag) + " wants " + wanted +
         ", not " + quotedToken(value);
}

std::string optionLine(std::string_view flag, std::string_view valueName, std::string_view help) {
  std::string left = "  " + std::string(flag);
  if (!valueName.empty()) left += " " + std::string(valueName);
  const std::size_t width = kHelpColumn + 2;
  left += left.size() < width ? std::string(width - left.size(), ' ') : std::string(" ");
  // A help text of several lines keeps its later lines under its first.
  std::string text;
  for (const char c : help) {
    text += c;
    if (c == '\n') text += std::string(width, ' ');
  }
  return left + text + "\n";
}

}  // namespace detail

}  // namespace common
