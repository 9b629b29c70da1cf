// What a window run is told: the player's settings and the files it writes.
// The launcher fills it in from the command line and the settings file;
// console-script --window sets what it takes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/common/key_maps.h"
#include "host/common/settings.h"

namespace sdlhost {

struct WindowOptions {
  int volume = common::kDefaultVolume;  // 0-100, of the default level
  bool mute = false;
  bool fullscreen = false;
  // Losing the focus pauses the game as Pause does.
  bool pauseOnFocusLoss = false;
  // In command-line order; of two maps of one key the later wins.
  std::vector<common::KeyMap> keyMaps;
  std::optional<std::string> screenshot;  // the screen the run ended on, as a PNG
  std::optional<std::string> record;      // the run's key events as a recording
  std::optional<std::string> speakerLog;  // every speaker event on the real clock
};

}  // namespace sdlhost
