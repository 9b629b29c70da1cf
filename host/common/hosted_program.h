// What a host runs: the program as every host sees it, whichever game or
// tool it is. The launcher makes it from a game's own description; the
// hosts' run entries take it with options of their own.
#pragma once

#include <functional>
#include <string>

#include "console/console.h"

namespace common {

struct HostedProgram {
  std::string name;  // in the host's messages ("zentar: ..."), its title and its files
  con::ProgramInfo info;
  // Run on the game thread (headless: the one thread) by Console::run.
  std::function<void(con::Console&)> body;
};

}  // namespace common
