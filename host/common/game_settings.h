// What each game's settings file holds beyond the settings every game has:
// the key maps it suggests (commented out) and its gamepad maps, both as the
// lines the file is written with. The settings file's text and the gamepad
// maps a file without any get (host/common/settings.h) are made from these.
#pragma once

#include <string_view>

namespace common {

struct GameSettings {
  // Commented lines that suggest key maps for this game, or empty.
  std::string_view suggestedMaps;
  // `map pad.CONTROL = KEY` lines, with comments: the game's gamepad maps.
  std::string_view padMaps;
};

// The lines of the game called `game` ("zentar", "veldrak"); a program of
// another name has none.
GameSettings gameSettingsOf(std::string_view game);

}  // namespace common
