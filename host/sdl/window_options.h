// What a window run is told: the player's settings and the files it writes.
// The launcher fills it in from the command line and the settings file;
// console-script --window sets what it takes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/common/key_maps.h"
#include "host/common/pad_maps.h"
#include "host/common/pictures_folder.h"
#include "host/realtime/sound_options.h"

namespace sdl {

struct WindowOptions {
  realtime::SoundOptions sound;
  bool fullscreen = false;
  // Losing the focus pauses the game as Pause does.
  bool pauseOnFocusLoss = false;
  // In command-line order; of two maps of one key the later wins.
  std::vector<common::KeyMap> keyMaps;
  // The gamepads' controls as keys; without any, pads do nothing.
  std::vector<common::PadMap> padMaps;
  std::optional<std::string> screenshot;  // the screen the run ended on, as a PNG
  // What Ctrl+Alt+S writes into the player's pictures folder.
  common::ScreenshotForms screenshots = common::ScreenshotForms::Picture;
  std::optional<std::string> record;  // the run's key events as a recording
};

}  // namespace sdl
