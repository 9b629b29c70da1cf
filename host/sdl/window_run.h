// The window's run entry: SDL's video on a real display, the window and the
// game in it, to the exit status.
#pragma once

#include <optional>

#include "host/common/hosted_program.h"
#include "host/common/script.h"
#include "host/render/render.h"
#include "host/sdl/window_options.h"

namespace sdl {

// Called by the launcher (and console-script --window) once the command line
// has passed every check (host/common/run_checks.h): `script` is parsed and
// its files can be created. Opens the window, with `icon` as its icon (none:
// the desktop's), runs the program and returns the exit status: 0 it ended
// or the window was closed, 1 no display to open a window on, 2 a file of the
// run could not be written.
int runWindow(const WindowOptions& options, const common::HostedProgram& program,
              std::optional<common::Script> script, const std::optional<render::Image>& icon);

}  // namespace sdl
