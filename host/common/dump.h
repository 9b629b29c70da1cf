// The screen dump of headless runs: a JSON object, stable byte for byte.
//
//   {"mode": 0, "time_ms": T, "ended": "program" | "input" | "time-limit" | null,
//    "cursor": {"row": R, "column": C},
//    "chars": [25 strings of 160 hex digits], "attrs": [25 strings of 160 hex digits],
//    "text": [25 strings: the glyphs as Unicode]}
//
// In mode 7, "pixels" (200 strings of 320 hex digits, one digit a pixel)
// stands in place of chars, attrs and text. time_ms is the virtual clock in
// whole milliseconds, rounded down. "ended" is null for a dump the script
// makes while the program runs. Hex digits are upper case; every array
// element stands on a line of its own.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"

namespace common {

std::string dumpJson(const con::Screen& screen, con::Clocks at, std::optional<con::RunEnd> ended);

// Writes `bytes` to `path`, whole or not at all (host/render/atomic_file.h).
// Returns false and sets `error` when it cannot.
bool writeFileBytes(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace common
