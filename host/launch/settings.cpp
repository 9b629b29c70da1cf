/*
 * Puts command-line options over the player's settings file: withSettingsFile loads the file,
 * prints its messages and passes both to mergeSettings.
 */
#include "host/launch/settings.h"

#include <cstdio>

namespace launch {

void takeKeyMap(Options& options, const std::string& value) {
  const std::size_t equals = value.find('=');
  // Must come before the split: npos + 1 wraps to 0, so both halves would be the whole value.
  if (equals == std::string::npos)
    throw common::ValueRefused{"FROM=TO, two keys as scripts name them (up=kp8)"};
  std::string bad;
  const std::optional<common::KeyMap> map = common::parseKeyMap(
      std::string_view(value).substr(0, equals), std::string_view(value).substr(equals + 1), bad);
  if (!map)
    throw common::ValueRefused{
        "two keys as scripts name them (a, comma, space, enter, up, kp8, ralt, ...)"};
  // Reached only with a parsed map, so a refused value leaves the options unchanged.
  options.keyMaps.push_back(*map);
}

Options mergeSettings(const Options& commandLine, const common::Settings& file) {
  Options merged = commandLine;
  // value_or tests whether a volume was given, not its size: 0 over the file's 70 stays 0.
  merged.volume = commandLine.volume.value_or(file.volume);
  merged.mute = commandLine.mute || file.mute;
  merged.fullscreen = commandLine.fullscreen || file.fullscreen;
  merged.screenshots = file.screenshots;
  merged.keyMaps = file.keyMaps;
  merged.keyMaps.insert(merged.keyMaps.end(), commandLine.keyMaps.begin(),
                        commandLine.keyMaps.end());
  merged.padMaps = file.padMaps;
  return merged;
}

Options withSettingsFile(const Options& commandLine, const std::string& game) {
  const common::SettingsFile file = common::loadSettings(game);
  for (const std::string& message : file.messages)
    std::fprintf(stderr, "%s: %s\n", game.c_str(), message.c_str());
  return mergeSettings(commandLine, file.settings);
}

}  // namespace launch
