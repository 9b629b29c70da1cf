// The files a run writes besides the dump: the check made before anything
// runs, and the screenshot. Used by both hosts and console-script.
#pragma once

#include <functional>
#include <string>

#include "console/host.h"
#include "console/screen.h"

namespace common {

// The directory of `path` exists and may be written: a file can be created
// there. Sets `error` otherwise. Creates nothing.
bool canCreate(const std::string& path, std::string& error);

// How a screenshot shows the screen: at scale 1 (the console's own
// picture), or as the window shows it, 4:3 and scaled sharp
// (render::shownPicture).
enum class PictureScale { One, AsShown };

// Writes the screen to a PNG as the window would show it, whole or not at
// all (host/render/atomic_file.h).
bool writeScreenshot(const std::string& path, const con::Screen& screen, std::string& error,
                     PictureScale scale = PictureScale::One);

struct Script;
// Every capture file of `script` (its dump and screenshot lines) can be
// created; otherwise `error` names the first one's file:line and why.
bool canCreateCaptures(const Script& script, std::string& error);

struct ScriptEvent;
// A script's capture (a dump or a screenshot line) of `screen` at `at`.
bool writeCapture(const ScriptEvent& capture, const con::Screen& screen, con::Clocks at,
                  std::string& error);
// The window's and the terminal's replay captures (ReplayAndRecording::
// replay): of `screen` as it stands, at `now()`.
std::function<bool(const ScriptEvent&, std::string&)> captureWriterOf(
    const con::Screen& screen, std::function<con::Clocks()> now);

}  // namespace common
