/*
 * Checks output paths before a run and writes its captures after. The checks only ask the file
 * system, so a bad name is reported before anything has run. A capture is sent by its action
 * either to the JSON dump or to the screenshot path, and both report failure through a bool and an
 * error text.
 */
#include "host/common/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/common/dump.h"
#include "host/common/script.h"
#include "host/render/atomic_file.h"
#include "host/render/png.h"
#include "host/render/render.h"
#include "host/render/shown_picture.h"

namespace common {

bool canCreate(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "an output file name is empty";
    return false;
  }
  struct stat st {};
  // A directory has to be ruled out here, since the access checks below would accept one that is
  // writable.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": it is a directory";
    return false;
  }
  const std::size_t slash = path.rfind('/');
  // The part before the last slash: "shot.png" gives ".", "/shot.png" gives "/", "out/shot.png"
  // gives "out".
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  // Creating an entry in a directory needs search permission as well as write permission.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  if (::stat(path.c_str(), &st) == 0 && ::access(path.c_str(), W_OK) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool writeScreenshot(const std::string& path, const con::Screen& screen, std::string& error,
                     PictureScale scale) {
  // Blinking characters and the cursor mark in their shown phase, so that
  // the picture does not depend on when it was taken.
  render::Image picture = render::renderScreen(screen, {true, true});
  // Scaling comes after rendering, so both forms start from the same picture.
  if (scale == PictureScale::AsShown) picture = render::shownPicture(picture);
  return render::writeAtomically(
      path,
      [&](const std::string& name, std::string& failure) {
        return render::writePng(name, picture, failure);
      },
      error);
}

bool canCreateCaptures(const Script& script, std::string& error) {
  for (const ScriptEvent& e : script.events) {
    if (e.writesFile() && !canCreate(e.file, error)) {
      error = script.fileName + ":" + std::to_string(e.line) + ": " + error;
      return false;
    }
  }
  return true;
}

bool writeCapture(const ScriptEvent& capture, const con::Screen& screen, con::Clocks at,
                  std::string& error) {
  if (capture.action == ScriptAction::Dump)
    return writeFileBytes(capture.file, dumpJson(screen, at, std::nullopt), error);
  return writeScreenshot(capture.file, screen, error);
}

std::function<bool(const ScriptEvent&, std::string&)> captureWriterOf(
    const con::Screen& screen, std::function<con::Clocks()> now) {
  // The screen is held by reference and must outlive the returned function; the clock is asked
  // anew at each capture.
  return [&screen, now = std::move(now)](const ScriptEvent& capture, std::string& error) {
    return writeCapture(capture, screen, now(), error);
  };
}

}  // namespace common
