/*
 * Holds the settings-file lines of each known game as constant text and picks them by the game's
 * name; lines starting with # are only suggestions or notes, the others are maps in force.
 */
#include "host/common/game_settings.h"

namespace common {

namespace {

constexpr GameSettings kDodgingGame{
    "# The title names Z and X, but the ship moves with comma and period;\n"
    "# to steer with Z and X:\n"
    "# map z = comma\n"
    "# map x = period\n",
    "map pad.dpleft = comma\n"
    "map pad.dpright = period\n"
    "map pad.lsleft = comma\n"
    "map pad.lsright = period\n"
    "map pad.a = enter\n"
    "map pad.x = enter\n"
    "# The question takes a capital Y for another game.\n"
    "map pad.y = shift+y\n"
    "map pad.b = n\n"
    "map pad.start = pause\n",
};

// The directional pad and the left stick give the same four keypad keys, so either one steers.
constexpr GameSettings kShooter{
    "# For a keyboard without a keypad, the grey arrows as the keypad's\n"
    "# (as --arrows-as-keypad does):\n"
    "# map up = kp8\n"
    "# map left = kp4\n"
    "# map right = kp6\n"
    "# map down = kp2\n",
    "map pad.dpup = kp8\n"
    "map pad.dpleft = kp4\n"
    "map pad.dpright = kp6\n"
    "map pad.dpdown = kp2\n"
    "map pad.lsup = kp8\n"
    "map pad.lsleft = kp4\n"
    "map pad.lsright = kp6\n"
    "map pad.lsdown = kp2\n"
    "# Fire.\n"
    "map pad.a = ralt\n"
    "map pad.x = enter\n"
    "map pad.y = y\n"
    "map pad.b = n\n"
    "map pad.start = pause\n",
};

}  // namespace

// The name must match exactly, case included; any other gives two empty views. The views point at
// string literals, so the returned copy stays valid for the whole run.
GameSettings gameSettingsOf(std::string_view game) {
  if (game == "zentar") return kDodgingGame;
  if (game == "veldrak") return kShooter;
  return {};
}

}  // namespace common
