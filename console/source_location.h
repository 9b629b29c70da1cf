// The place in the program's source that an operation was called from
// (con::Loc): a run-time error's report names its line.
//
// The standard's std::source_location where the library has it; a standard
// library without it (the web build's) gets a small stand-in on the
// compiler's own builtins, with the members the console reads.
#pragma once

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#else
#include <cstdint>
#endif

namespace con {

#if defined(__cpp_lib_source_location)
using Loc = std::source_location;
#else
class Loc {
 public:
  // Called as a default argument, so the builtins name the caller's place.
  static constexpr Loc current(const char* file = __builtin_FILE(),
                               const char* function = __builtin_FUNCTION(),
                               std::uint_least32_t line = __builtin_LINE(),
                               std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    Loc loc;
    loc.file_ = file;
    loc.function_ = function;
    loc.line_ = line;
    loc.column_ = column;
    return loc;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};
#endif

}  // namespace con
