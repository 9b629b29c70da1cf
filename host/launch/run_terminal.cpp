#include <utility>

#include "host/common/exit_status.h"
#include "host/common/run_checks.h"
#include "host/launch/launch.h"
#include "host/launch/sound_options.h"
#include "host/terminal/terminal_run.h"

namespace launch {

namespace {

terminal::TerminalOptions terminalOptionsOf(const Options& options) {
  return {.sound = soundOptionsOf(options),
          .keyMaps = options.keyMaps,
          .screenshot = options.screenshot,
          .record = options.record};
}

}  // namespace

int runTerminal(const Options& commandLine, const Program& program,
                const WindowSettings& settings) {
  // Everything that can be wrong with the command line is found before the
  // terminal is taken over.
  std::optional<common::CheckedRun> checked = common::checkBeforeRun(
      program.name,
      {.scriptPath = commandLine.script,
       .outputs = {&commandLine.screenshot, &commandLine.record, &commandLine.speakerLog}});
  if (!checked) return common::kExitBadInput;
  if (const int status = terminal::checkTerminal(program.name); status != common::kExitEnded)
    return status;
  // The player's settings, as the window takes them, once nothing refuses
  // the run: what they say on standard error stays readable after the game.
  const Options options = settings ? settings(commandLine) : commandLine;
  return terminal::runTerminal(terminalOptionsOf(options), hostedProgramOf(program),
                               std::move(checked->script));
}

}  // namespace launch
