// Run-time errors and the ways a program ends.
//
// Every ending is an exception that only Console::run catches: game code
// never catches these (it has no catch(...)), so an error or endProgram
// abandons whatever routines are running, handlers included.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/source_location.h"

namespace con {

namespace error {
inline constexpr std::int16_t kIllegalFunctionCall = 5;
inline constexpr std::int16_t kOverflow = 6;
inline constexpr std::int16_t kOutOfMemory = 7;
inline constexpr std::int16_t kDivisionByZero = 11;
}  // namespace error

// The report's message for an error number ("Unprintable error" for others).
std::string_view errorMessage(std::int16_t number);

// A run-time error raised by an operation; Console::run writes the report.
struct RunTimeError {
  std::int16_t number;
  Loc where;
};

// Ctrl+C in the line input.
struct BreakStop {};

// endProgram.
struct ProgramEnd {};

// How a run ended: Console::run returns it, and tells the host at
// Host::programEnding; a recording's end line names it.
enum class RunEnd : std::uint8_t {
  Program,    // by the program itself: endProgram, a run-time error, a break
  Closed,     // the window closed, or the host stopped the run as a close does
  Input,      // headless: script done, the program waited a second for a key
  TimeLimit,  // headless: --time-limit reached
};

// The host ends the run from outside the program (Closed, Input or
// TimeLimit), which ends it as endProgram does but for the way it ended.
struct HostStop {
  RunEnd how;
};

}  // namespace con
