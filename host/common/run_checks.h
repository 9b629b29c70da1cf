// The checks a run on the real clock passes before anything starts (a
// window opens, a terminal is taken over, the settings file is read), so
// that a bad command line costs nothing and leaves nothing made.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/common/script.h"

namespace common {

struct RunChecks {
  std::optional<std::string> scriptPath;
  // The files the run will write at its end (a screenshot, a recording, a
  // speaker log): each that is set must be creatable.
  std::vector<const std::optional<std::string>*> outputs;
};

// A run that passed: its script parsed (none without a path).
struct CheckedRun {
  std::optional<Script> script;
};

// Called by the window's and the terminal's run entries (and console-script's
// --window) before the host starts. Loads the script, then checks the
// script's captures and the output files, in that order. On the first that fails, prints
// "NAME: message" on standard error and returns nullopt, for exit status 2.
std::optional<CheckedRun> checkBeforeRun(const std::string& programName, const RunChecks& checks);

}  // namespace common
