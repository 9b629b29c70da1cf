#include "host/sdl/window_run.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/common/exit_status.h"
#include "host/sdl/gl_probe.h"
#include "host/sdl/window_loop.h"

namespace sdl {

namespace {

// libwayland looks for a display named without a path (WAYLAND_DISPLAY, or
// SDL's default wayland-0) in XDG_RUNTIME_DIR; without that folder it cannot
// connect, and says so on standard error before SDL goes on to its next
// driver.
bool waylandReachable() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && wayland[0] == '/') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 &&
         S_ISDIR(st.st_mode);
}

// Starts SDL's video on a real display. Without a desktop SDL would fall back
// to drawing off screen, which nobody sees; only SDL_VIDEODRIVER asks for that.
bool openVideo(std::string& error) {
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  const bool x11 = std::getenv("DISPLAY") != nullptr;
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
  const bool waylandUsable = waylandReachable();
  // Without a desktop only the bare console's display is left to try; with
  // an X display and no Wayland to reach, only X, so that a display that
  // has gone away is our one line and not libwayland's as well.
  if (!driverChosen && !x11 && !(wayland && waylandUsable))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "KMSDRM");
  else if (!driverChosen && x11 && !waylandUsable)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Gamepads are welcome, not needed: without the subsystem (no joystick
  // support on this machine) the window runs with the keyboard alone.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    error = "SDL has only its " + driver + " driver";
    return false;
  }
  return true;
}

}  // namespace

int runWindow(const WindowOptions& options, const common::HostedProgram& program,
              std::optional<common::Script> script, const std::optional<render::Image>& icon) {
  auto fail = [&](const std::string& message, int status) {
    std::fprintf(stderr, "%s: %s\n", program.name.c_str(), message.c_str());
    return status;
  };
  // A renderer the player names is used, and so is SDL's renderer on the bare
  // console's display (which only one process may hold); on a desktop a
  // child process finds out, while SDL starts here, whether the display's
  // OpenGL is a GPU's.
  std::optional<OpenGlProbe> probe;
  const bool desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (desktop && !std::getenv("SDL_RENDER_DRIVER")) probe.emplace(OpenGlProbe::start());

  std::string error;
  if (!openVideo(error)) {
    SDL_Quit();
    return fail("no display to open a window on (" + error + "); use --headless to run without one",
                common::kExitNoDisplay);
  }
  int status = common::kExitEnded;
  {
    WindowLoop loop(options, program, std::move(script));
    const PresentPath path = !probe || probe->answer() == OpenGlKind::Gpu
                                 ? PresentPath::Renderer
                                 : PresentPath::WindowSurface;
    if (loop.open(path, icon, error))
      status = loop.run();
    else
      status = fail(error + "; use --headless to run without one", common::kExitNoDisplay);
  }
  SDL_Quit();
  return status;
}

}  // namespace sdl
