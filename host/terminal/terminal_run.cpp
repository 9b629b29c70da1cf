/*
 * Refuses a terminal that cannot hold the game, and runs the program in one that can.
 * checkTerminal only asks questions and changes no terminal settings, while runTerminal lets a
 * TerminalLoop open and run the game. Both report a refusal through fail, which prints one line
 * and hands back the status to return.
 */
#include "host/terminal/terminal_run.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/common/exit_status.h"
#include "host/realtime/sdl_audio_output.h"
#include "host/terminal/terminal_loop.h"

namespace terminal {

namespace {

int fail(const std::string& programName, const std::string& message, int status) {
  std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
  return status;
}

}  // namespace

int checkTerminal(const std::string& programName) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    return fail(programName,
                "--terminal needs a terminal on standard input and output; use --headless to run "
                "without one",
                common::kExitNoDisplay);
  const std::optional<TerminalSize> size = terminalSize(STDOUT_FILENO);
  if (!size)
    return fail(programName, "the terminal does not tell its size", common::kExitNoDisplay);
  // One short side is enough to refuse: with a least size of 25 rows by 80 columns, 24 by 100
  // fails.
  if (size->rows < kLeastRows || size->columns < kLeastColumns)
    return fail(programName, tooSmallText("the game", *size), common::kExitNoDisplay);
  return common::kExitEnded;
}

int runTerminal(const TerminalOptions& options, const common::HostedProgram& program,
                std::optional<common::Script> script) {
  int status = common::kExitEnded;
  std::string error;
  {
    // The inner block destroys the loop, and the run it owns, before SDL's audio is released.
    TerminalLoop loop(options, program, std::move(script));
    status = loop.open(error) ? loop.run() : fail(program.name, error, common::kExitNoDisplay);
  }
  realtime::releaseSdlAudio();
  return status;
}

}  // namespace terminal
