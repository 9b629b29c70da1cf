// Where Ctrl+Alt+S puts screenshots: the pictures folder user-dirs.dirs
// names, the environment's, ~/Pictures, else the folder the game started in;
// and a file name no earlier screenshot has.
#include "host/common/pictures_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The functions under test take everything from their arguments: the text of user-dirs.dirs, the
// home, the environment's value and a test for what exists. So the cases run on invented paths and
// touch neither the disk nor the real environment. One function reads the folder out of the text,
// the next picks among the candidates, and the last finds a free file name in the chosen folder.
TEST(PicturesFolder, UserDirsNamesTheFolderAsTheShellReadsIt) {
  struct Case {
    std::string text;
    std::string folder;  // "": none
  };
  // A value counts only if it is quoted and is either absolute or starts with $HOME as a whole
  // word, so $HOMEWORK is refused. A slash at the end is dropped, and the last of several
  // assignments wins.
  const std::vector<Case> cases = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Pictures/\"\n",
       "/home/p/Pictures"},
      {"XDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots"},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/p/b"},
      // The home itself is the file's way to say there is no such folder.
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
      {"XDG_PICTURES_DIRS=\"/x\"\n", ""},
      {"# XDG_PICTURES_DIR=\"/x\"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(common::picturesDirOfUserDirs(c.text, "/home/p"), c.folder);
  }
  // Without a home there is nothing to put in place of $HOME, so the result is none.
  EXPECT_EQ(common::picturesDirOfUserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr), "");
}

TEST(PicturesFolder, TheFirstThatExistsIsTaken) {
  struct Case {
    std::string name;
    std::string userDirs;
    const char* environment;
    std::set<std::string> folders;  // those that exist
    std::string chosen;
  };
  const std::string bilder = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  // A candidate that does not exist gives way to the next. The relative "env" is passed over
  // although the set lists it as existing, and "/env/" is looked up and returned without its last
  // slash.
  const std::vector<Case> cases = {
      {"user-dirs", bilder, "/env", {"/h/Bilder", "/env", "/h/Pictures"}, "/h/Bilder"},
      {"user-dirs missing", bilder, "/env", {"/env", "/h/Pictures"}, "/env"},
      {"environment", "", "/env/", {"/env", "/h/Pictures"}, "/env"},
      {"relative environment", "", "env", {"env", "/h/Pictures"}, "/h/Pictures"},
      {"Pictures", bilder, nullptr, {"/h/Pictures"}, "/h/Pictures"},
      {"none: the folder started in", bilder, "/env", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::PicturesPlaces places;
    places.home = "/h";
    places.xdgPicturesDir = c.environment;
    places.userDirsText = c.userDirs;
    places.isFolder = [&](const std::string& path) { return c.folders.count(path) > 0; };
    EXPECT_EQ(common::picturesFolder(places), c.chosen);
  }
}

TEST(PicturesFolder, AScreenshotNeverReplacesAnother) {
  std::set<std::string> files;
  // The set is captured by reference, so each new value of `files` below changes what the function
  // finds.
  const auto exists = [&](const std::string& path) { return files.count(path) > 0; };
  EXPECT_EQ(common::freshScreenshotBase("/p", "veldrak", "20250102-030405", exists),
            "/p/veldrak-20250102-030405");
  // An empty folder adds no slash, which keeps the name relative to the current folder instead of
  // the root.
  EXPECT_EQ(common::freshScreenshotBase("", "zentar", "20250102-030405", exists),
            "zentar-20250102-030405");
  files = {"/p/veldrak-20250102-030405.png"};
  EXPECT_EQ(common::freshScreenshotBase("/p", "veldrak", "20250102-030405", exists),
            "/p/veldrak-20250102-030405-2");
  // A 4:3 picture of that name, too, is another's.
  files = {"/p/veldrak-20250102-030405-4x3.png", "/p/veldrak-20250102-030405-2.png"};
  // The plain name is taken by its 4x3 picture alone and -2 by a .png, so the count, which starts
  // at 2, goes on to 3.
  EXPECT_EQ(common::freshScreenshotBase("/p", "veldrak", "20250102-030405", exists),
            "/p/veldrak-20250102-030405-3");
}

}  // namespace
