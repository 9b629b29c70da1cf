// The terminal's run entry: the terminal the game was started from, checked
// and taken over, and the game in it, to the exit status.
#pragma once

#include <optional>
#include <string>

#include "host/common/hosted_program.h"
#include "host/common/script.h"
#include "host/terminal/terminal_options.h"

namespace terminal {

// Called by the launcher once the command line has passed its checks
// (host/common/run_checks.h), before it reads the player's settings: 0 when
// standard input and output are a terminal of at least 80 x 25. Otherwise
// prints "NAME: message" on standard error and returns 1, the window's "no
// display": the same command works where there is one.
int checkTerminal(const std::string& programName);

// Called by the launcher once checkTerminal has passed: `script` is parsed
// and its files can be created. Runs the program in the terminal and returns
// the exit status (TerminalLoop::run).
int runTerminal(const TerminalOptions& options, const common::HostedProgram& program,
                std::optional<common::Script> script);

}  // namespace terminal
