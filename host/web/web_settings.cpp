/*
 * Keeps a game's settings as text in the page's storage. Loading and the mute change share one
 * key, so the state keepMute writes is what the next loadPageSettings reads. The text is edited
 * line by line rather than written anew from parsed settings, which preserves the lines that do
 * not concern mute.
 */
#include "host/web/web_settings.h"

#include <string_view>
#include <vector>

#include "host/web/page.h"

namespace web {

namespace {

// Whether `line` sets `name` (`name = ...`, spaces around allowed).
bool setsName(std::string_view line, std::string_view name) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line.substr(start, name.size()) != name) return false;
  const std::string_view rest = line.substr(start + name.size());
  const std::size_t next = rest.find_first_not_of(" \t");
  // The name must end here: for `mute`, the line `muted = yes` leaves `d = yes`, whose first
  // character is not '=', so it does not match.
  return next != std::string_view::npos && rest[next] == '=';
}

}  // namespace

std::string settingsKey(const std::string& game) {
  return game + "/settings";
}

common::Settings loadPageSettings(const std::string& game) {
  const std::string key = settingsKey(game);
  std::optional<std::string> text = page::storedText(key);
  if (!text) {
    text = common::defaultSettingsText(game);
    page::storeText(key, *text);
  }
  std::vector<std::string> warnings;
  // The key stands in for a file name in the warnings.
  common::Settings settings = common::parseSettings(*text, key, warnings);
  std::string note;
  for (const std::string& warning : warnings) note += (note.empty() ? "" : "\n") + warning;
  if (!note.empty()) page::showNote(note);
  return settings;
}

void keepMute(const std::string& game, audio::Sound sound) {
  const std::string key = settingsKey(game);
  const std::string text = page::storedText(key).value_or(common::defaultSettingsText(game));
  const std::string line = sound == audio::Sound::Muted ? "mute = yes" : "mute = no";
  // Each mute line takes the new state, so that no later one undoes it.
  std::string kept;
  bool set = false;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string_view old = std::string_view(text).substr(from, end - from);
    if (setsName(old, "mute")) {
      kept += line;
      set = true;
    } else {
      kept += old;
    }
    // A last line without a line break stays without one.
    if (end < text.size()) kept += '\n';
    from = end + 1;
  }
  // With no mute line found, one is added on a line of its own: `volume = 5` without a line break
  // becomes `volume = 5`, a break, then the mute line. Empty text gets the mute line alone.
  if (!set) kept += (kept.empty() || kept.back() == '\n' ? "" : "\n") + line + "\n";
  page::storeText(key, kept);
}

}  // namespace web
