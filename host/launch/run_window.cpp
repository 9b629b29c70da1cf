/*
 * Plays a game in a window: the command line is checked first, then the player's settings are
 * merged in through the `settings` hook, and the result becomes the window options handed to
 * sdl::runWindow with the checked script.
 */
#include <utility>

#include "host/common/exit_status.h"
#include "host/common/run_checks.h"
#include "host/launch/launch.h"
#include "host/launch/sound_options.h"
#include "host/sdl/window_run.h"

namespace launch {

namespace {

sdl::WindowOptions windowOptionsOf(const Options& options) {
  // When neither the command line nor the settings gave a volume, soundOptionsOf puts in the
  // default.
  return {.sound = soundOptionsOf(options),
          .fullscreen = options.fullscreen,
          .pauseOnFocusLoss = options.pauseOnFocusLoss,
          .keyMaps = options.keyMaps,
          .padMaps = options.padMaps,
          .screenshot = options.screenshot,
          .screenshots = options.screenshots,
          .record = options.record};
}

}  // namespace

int runWindow(const Options& commandLine, const Program& program, const WindowSettings& settings,
              const std::optional<render::Image>& icon) {
  // Everything that can be wrong with the command line is found before the
  // window opens.
  std::optional<common::CheckedRun> checked = common::checkBeforeRun(
      program.name,
      {.scriptPath = commandLine.script,
       .outputs = {&commandLine.screenshot, &commandLine.record, &commandLine.speakerLog}});
  if (!checked) return common::kExitBadInput;
  // Comes after the checks, so a refused run never calls the hook; with an empty hook the command
  // line stands alone.
  const Options options = settings ? settings(commandLine) : commandLine;
  return sdl::runWindow(windowOptionsOf(options), hostedProgramOf(program),
                        std::move(checked->script), icon);
}

}  // namespace launch
