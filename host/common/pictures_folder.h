// Where the window's Ctrl+Alt+S puts its screenshots: the player's pictures
// folder, as the desktop names it, and never the folder of the program's
// sources. Called by the window's main thread when the hotkey comes.
//
// The folder is, of these, the first that names an existing folder:
//   1. XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
//      (~/.config/user-dirs.dirs), the file xdg-user-dir reads;
//   2. XDG_PICTURES_DIR of the environment;
//   3. $HOME/Pictures;
//   4. the folder the game was started from ("").
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace common {

// What Ctrl+Alt+S writes: the console's own picture (320 x 200 in mode 7,
// 720 x 400 in the text mode), or that and, beside it as NAME-STAMP-4x3.png,
// the screen as the window shows it (render::shownPicture). The settings
// file's `screenshots = picture` or `screenshots = both`.
enum class ScreenshotForms { Picture, PictureAndShown };

// What the choice depends on: the environment's values (null when unset),
// the text of user-dirs.dirs (empty when there is none), and whether a
// path is an existing folder.
struct PicturesPlaces {
  const char* xdgConfigHome = nullptr;
  const char* home = nullptr;
  const char* xdgPicturesDir = nullptr;
  std::string userDirsText;
  std::function<bool(const std::string&)> isFolder;
};

// The pictures folder without a trailing slash, or "" for the folder the
// game was started from.
std::string picturesFolder(const PicturesPlaces& places);

// The same from this process's environment and files.
std::string picturesFolder();

// XDG_PICTURES_DIR of a user-dirs.dirs text, "$HOME/" expanded with `home`;
// "" when the file gives none, or gives the home folder itself (which the
// file's format uses for "no such folder").
std::string picturesDirOfUserDirs(std::string_view text, const char* home);

// A file name for a screenshot of `program` taken at `stamp`
// ("20250102-030405") in `folder`, that neither it nor its `-4x3` companion
// exists yet: FOLDER/NAME-STAMP.png, else FOLDER/NAME-STAMP-2.png, ...
// Returns the name without ".png".
std::string freshScreenshotBase(const std::string& folder, const std::string& program,
                                const std::string& stamp,
                                const std::function<bool(const std::string&)>& exists);

}  // namespace common
