#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/common/exit_status.h"
#include "host/common/output_files.h"
#include "host/common/script.h"
#include "host/launch/launch.h"
#include "host/realtime/sdl_audio_output.h"
#include "host/terminal/terminal_loop.h"

namespace launch {

int runTerminal(const Options& commandLine, const Program& program,
                const WindowSettings& settings) {
  auto fail = [&](const std::string& message, int status) {
    std::fprintf(stderr, "%s: %s\n", program.name.c_str(), message.c_str());
    return status;
  };
  // Everything that can be wrong with the command line is found before the
  // terminal is taken over.
  std::optional<common::Script> script;
  std::string error;
  if (commandLine.script) {
    try {
      script = common::loadScript(*commandLine.script);
    } catch (const common::ScriptError& e) {
      return fail(e.what(), common::kExitBadInput);
    }
    // A recording's events wait for their operation counts, which only the
    // window and headless runs deliver at.
    if (script->stamped)
      return fail(script->fileName +
                      ": a recording replays headless (--verify) or in the window, not in a "
                      "terminal",
                  common::kExitBadInput);
    if (!common::canCreateCaptures(*script, error)) return fail(error, common::kExitBadInput);
  }
  for (const auto* path : {&commandLine.screenshot, &commandLine.record, &commandLine.speakerLog})
    if (*path && !common::canCreate(**path, error)) return fail(error, common::kExitBadInput);

  // No terminal, or one too small to show the game, is the window's "no
  // display": the same command works where there is one.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    return fail(
        "--terminal needs a terminal on standard input and output; use --headless to run "
        "without one",
        common::kExitNoDisplay);
  const std::optional<term::TerminalSize> size = term::terminalSize(STDOUT_FILENO);
  if (!size) return fail("the terminal does not tell its size", common::kExitNoDisplay);
  if (size->rows < term::kLeastRows || size->columns < term::kLeastColumns)
    return fail(term::tooSmallText(program.name, *size), common::kExitNoDisplay);

  // The player's settings, as the window takes them, once nothing refuses
  // the run: what they say on standard error stays readable after the game.
  const Options options = settings ? settings(commandLine) : commandLine;

  int status = 0;
  {
    term::TerminalLoop loop(options, program, std::move(script));
    status = loop.open(error) ? loop.run() : fail(error, common::kExitNoDisplay);
  }
  realtime::releaseSdlAudio();
  return status;
}

}  // namespace launch
