/*
 * Turns a thrown ScriptError or a failed file check into the same outcome, one line on standard
 * error and an empty result, and otherwise hands on the parsed script.
 */
#include "host/common/run_checks.h"

#include <cstdio>

#include "host/common/output_files.h"

namespace common {

std::optional<CheckedRun> checkBeforeRun(const std::string& programName, const RunChecks& checks) {
  auto fail = [&](const std::string& message) -> std::optional<CheckedRun> {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
    return std::nullopt;
  };
  CheckedRun run;
  std::string error;
  if (checks.scriptPath) {
    try {
      run.script = loadScript(*checks.scriptPath);
    } catch (const ScriptError& e) {
      return fail(e.what());
    }
    if (!canCreateCaptures(*run.script, error)) return fail(error);
  }
  // A path that is not set is skipped; the pointer itself is dereferenced, so none may be null.
  for (const std::optional<std::string>* path : checks.outputs)
    if (*path && !canCreate(**path, error)) return fail(error);
  return run;
}

}  // namespace common
