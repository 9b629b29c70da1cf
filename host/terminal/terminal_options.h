// What a terminal run is told: the player's settings, as the window takes
// them, and the files it writes. The launcher fills it in from the command
// line and the settings file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/common/key_maps.h"
#include "host/realtime/sound_options.h"

namespace terminal {

struct TerminalOptions {
  realtime::SoundOptions sound;
  // In command-line order; of two maps of one key the later wins.
  std::vector<common::KeyMap> keyMaps;
  std::optional<std::string> screenshot;  // the screen the run ended on, as a PNG
  std::optional<std::string> record;      // the run's key events at their operation counts
};

}  // namespace terminal
