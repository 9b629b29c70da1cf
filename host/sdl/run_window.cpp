#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/common/exit_status.h"
#include "host/common/output_files.h"
#include "host/common/script.h"
#include "host/launch/launch.h"
#include "host/sdl/gl_probe.h"
#include "host/sdl/window_loop.h"

namespace launch {

namespace {

// Starts SDL's video on a real display. Without a desktop SDL would fall back
// to drawing off screen, which nobody sees; only SDL_VIDEODRIVER asks for that.
bool openVideo(std::string& error) {
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  const bool desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  // Without a desktop only the bare console's display is left to try.
  if (!driverChosen && !desktop) SDL_SetHint(SDL_HINT_VIDEODRIVER, "KMSDRM");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    error = "SDL has only its " + driver + " driver";
    return false;
  }
  return true;
}

}  // namespace

int runWindow(const Options& commandLine, const Program& program, const WindowSettings& settings,
              const std::optional<render::Image>& icon) {
  auto fail = [&](const std::string& message, int status) {
    std::fprintf(stderr, "%s: %s\n", program.name.c_str(), message.c_str());
    return status;
  };
  // Everything that can be wrong with the command line is found before the
  // window opens.
  std::optional<common::Script> script;
  std::string error;
  if (commandLine.script) {
    try {
      script = common::loadScript(*commandLine.script);
    } catch (const common::ScriptError& e) {
      return fail(e.what(), common::kExitBadInput);
    }
    if (!common::canCreateCaptures(*script, error)) return fail(error, common::kExitBadInput);
  }
  for (const auto* path : {&commandLine.screenshot, &commandLine.record, &commandLine.speakerLog})
    if (*path && !common::canCreate(**path, error)) return fail(error, common::kExitBadInput);
  const Options options = settings ? settings(commandLine) : commandLine;

  // A renderer the player names is used, and so is SDL's renderer on the bare
  // console's display (which only one process may hold); on a desktop a
  // child process finds out, while SDL starts here, whether the display's
  // OpenGL is a GPU's.
  std::optional<sdlhost::OpenGlProbe> probe;
  const bool desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (desktop && !std::getenv("SDL_RENDER_DRIVER")) probe.emplace(sdlhost::OpenGlProbe::start());

  if (!openVideo(error)) {
    SDL_Quit();
    return fail("no display to open a window on (" + error + "); use --headless to run without one",
                common::kExitNoDisplay);
  }
  int status = 0;
  {
    sdlhost::WindowLoop loop(options, program, std::move(script));
    const sdlhost::PresentPath path = !probe || probe->answer() == sdlhost::OpenGlKind::Gpu
                                          ? sdlhost::PresentPath::Renderer
                                          : sdlhost::PresentPath::WindowSurface;
    if (loop.open(path, icon, error))
      status = loop.run();
    else
      status = fail(error + "; use --headless to run without one", common::kExitNoDisplay);
  }
  SDL_Quit();
  return status;
}

}  // namespace launch
