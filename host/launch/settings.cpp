#include "host/launch/settings.h"

#include <cstdio>

namespace launch {

bool parseSettingOption(const std::string& flag, const std::string& value, Options& options,
                        std::string& error) {
  std::string bad;
  if (flag == "--volume") {
    const std::optional<int> volume = common::parseVolume(value, bad);
    if (!volume) {
      error = "--" + bad;
      return false;
    }
    options.volume = *volume;
    return true;
  }
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos) {
    error = "--map wants FROM=TO, two key names (--map up=kp8), not '" + value + "'";
    return false;
  }
  const std::optional<common::KeyMap> map = common::parseKeyMap(
      std::string_view(value).substr(0, equals), std::string_view(value).substr(equals + 1), bad);
  if (!map) {
    error = "--map: " + bad;
    return false;
  }
  options.keyMaps.push_back(*map);
  return true;
}

Options mergeSettings(const Options& commandLine, const common::Settings& file) {
  Options merged = commandLine;
  merged.volume = commandLine.volume.value_or(file.volume);
  merged.mute = commandLine.mute || file.mute;
  merged.fullscreen = commandLine.fullscreen || file.fullscreen;
  merged.keyMaps = file.keyMaps;
  merged.keyMaps.insert(merged.keyMaps.end(), commandLine.keyMaps.begin(),
                        commandLine.keyMaps.end());
  return merged;
}

Options withSettingsFile(const Options& commandLine, const std::string& game) {
  const common::SettingsFile file = common::loadSettings(game);
  for (const std::string& message : file.messages)
    std::fprintf(stderr, "%s: %s\n", game.c_str(), message.c_str());
  return mergeSettings(commandLine, file.settings);
}

}  // namespace launch
