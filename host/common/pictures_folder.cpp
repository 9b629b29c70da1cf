/*
 * Finds the folder for screenshots and a free file name in it. One overload gathers the
 * environment, the text of user-dirs.dirs and a folder test into a PicturesPlaces; the other
 * chooses from that alone, so the choice can be run without touching the real system. Each
 * candidate must be an absolute path and an existing folder, or the next one is tried.
 */
#include "host/common/pictures_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/common/script.h"

namespace common {

namespace {

constexpr std::string_view kPicturesKey = "XDG_PICTURES_DIR";

// The size test keeps "/" itself from becoming empty.
std::string withoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Null and relative values are both treated as unset.
bool absolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

// A file that cannot be opened gives an empty text, which the parser reads as no assignment.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string picturesDirOfUserDirs(std::string_view text, const char* home) {
  std::string found;
  // The file is shell assignments, one a line: XDG_PICTURES_DIR="$HOME/Pictures".
  // As the shell reads it, the last assignment wins.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    // The last line may lack its newline; then the whole rest is removed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.starts_with(kPicturesKey)) continue;
    line = trimmed(line.substr(kPicturesKey.size()));
    // Also turns away longer names that merely begin with the key, such as XDG_PICTURES_DIR_OLD.
    if (!line.starts_with('=')) continue;
    line = trimmed(line.substr(1));
    // The size test comes first because a lone quote would pass as both the opening and the
    // closing one.
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    const std::string_view value = line.substr(1, line.size() - 2);
    if (value.starts_with("$HOME")) {
      const std::string_view rest = value.substr(5);
      // What follows $HOME must be nothing or a slash, so "$HOMEPAGE/x" is skipped. A skipped line
      // leaves an earlier assignment standing.
      if (!absolute(home) || (!rest.empty() && rest.front() != '/')) continue;
      found = withoutTrailingSlashes(std::string(home) + std::string(rest));
      // With home "/home/u", the value "$HOME/" comes out as "/home/u" and clears what an earlier
      // line gave too.
      if (found == withoutTrailingSlashes(home)) found.clear();
    } else if (value.starts_with('/')) {
      found = withoutTrailingSlashes(std::string(value));
    }
  }
  return found;
}

std::string picturesFolder(const PicturesPlaces& places) {
  const std::string ofFile = picturesDirOfUserDirs(places.userDirsText, places.home);
  if (!ofFile.empty() && places.isFolder(ofFile)) return ofFile;
  if (absolute(places.xdgPicturesDir)) {
    const std::string ofEnvironment = withoutTrailingSlashes(places.xdgPicturesDir);
    if (places.isFolder(ofEnvironment)) return ofEnvironment;
  }
  if (absolute(places.home)) {
    const std::string pictures = withoutTrailingSlashes(places.home) + "/Pictures";
    if (places.isFolder(pictures)) return pictures;
  }
  return "";
}

std::string picturesFolder() {
  PicturesPlaces places;
  places.xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
  places.home = std::getenv("HOME");
  places.xdgPicturesDir = std::getenv("XDG_PICTURES_DIR");
  // The folder the settings file lives in too (host/common/settings.h).
  std::string config;
  if (absolute(places.xdgConfigHome))
    config = withoutTrailingSlashes(places.xdgConfigHome);
  else if (absolute(places.home))
    config = withoutTrailingSlashes(places.home) + "/.config";
  if (!config.empty()) places.userDirsText = readWhole(config + "/user-dirs.dirs");
  places.isFolder = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  return picturesFolder(places);
}

std::string freshScreenshotBase(const std::string& folder, const std::string& program,
                                const std::string& stamp,
                                const std::function<bool(const std::string&)>& exists) {
  const std::string start = (folder.empty() ? "" : folder + "/") + program + "-" + stamp;
  std::string base = start;
  // Both names must be free, so a picture and its companion share one number. If game-STAMP.png
  // exists, the next base tried is game-STAMP-2, then game-STAMP-3.
  for (int n = 2; exists(base + ".png") || exists(base + "-4x3.png"); ++n)
    base = start + "-" + std::to_string(n);
  return base;
}

}  // namespace common
