// The player's settings: a small commented file in the user's configuration
// folder, $XDG_CONFIG_HOME/GAME/settings (~/.config/GAME/settings when
// XDG_CONFIG_HOME is unset or not absolute), written with its defaults on
// the first run. One setting a line, `#` starts a comment:
//
//   volume = 100       0-100, of the usual level
//   mute = no          yes or no (also on/off, true/false)
//   fullscreen = no    yes or no
//   map up = kp8       the physical key FROM acts as the key TO (script names)
//   map pad.a = ralt   a gamepad's control acts as the key (host/common/pad_maps.h)
//   screenshots = picture   or both: Ctrl+Alt+S also writes the screen as the
//                      window shows it (common::ScreenshotForms)
//
// The file is the player's, not a script: a bad line is reported with its
// file and line and left out, and the game starts with that setting's
// default. Read by the launcher for window runs only; headless runs read no
// settings file, so that they stay the same on every machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/key_maps.h"
#include "host/common/pad_maps.h"
#include "host/common/pictures_folder.h"

namespace common {

// The sound's level where neither the file nor the command line gives one.
inline constexpr int kDefaultVolume = 100;

struct Settings {
  int volume = kDefaultVolume;  // 0-100
  bool mute = false;
  bool fullscreen = false;
  std::vector<KeyMap> keyMaps;  // in file order: of two for one key the later wins
  std::vector<PadMap> padMaps;  // the same, for gamepad controls
  ScreenshotForms screenshots = ScreenshotForms::Picture;
  bool operator==(const Settings&) const = default;
};

// Parses the text of a settings file. Each bad line adds a message
// "FILE:LINE: what is wrong" to `warnings` and changes nothing.
Settings parseSettings(std::string_view text, const std::string& fileName,
                       std::vector<std::string>& warnings);

// The pieces of a line, shared with the command line's --volume and --map.
// Each returns nullopt and sets `error` (without a place) when the text is bad.
std::optional<int> parseVolume(std::string_view text, std::string& error);
std::optional<KeyMap> parseKeyMap(std::string_view from, std::string_view to, std::string& error);
// `pad.CONTROL` and `KEY` or `shift+KEY`.
std::optional<PadMap> parsePadMap(std::string_view from, std::string_view to, std::string& error);

// What the first run writes: every setting at its default, commented, with
// the key maps `game` suggests and its gamepad maps (host/common/game_settings.h).
std::string defaultSettingsText(const std::string& game);

// The settings of `game` when its file says nothing: what its default text
// gives, the game's gamepad maps included.
Settings defaultSettings(const std::string& game);

// Where the settings file of `game` lives, from the two variables' values
// (null when unset); nullopt when neither gives an absolute folder.
std::optional<std::string> settingsPath(const std::string& game, const char* xdgConfigHome,
                                        const char* home);

struct SettingsFile {
  Settings settings;
  // One line each for standard error: bad lines, a file that cannot be read
  // or written, and the note that a first run wrote the defaults.
  std::vector<std::string> messages;
};

// The settings of `game` from its file, found through the environment. When
// there is no file yet, its folder is made and the defaults are written
// (never over a file that exists). Nothing here fails the run: what goes
// wrong is a message, and the defaults hold. A file without any gamepad map
// (one written before the game knew gamepads, say) gets the game's own: the
// player's file is never written to add them.
SettingsFile loadSettings(const std::string& game);

}  // namespace common
