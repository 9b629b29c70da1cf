// The player's settings on the command line, and the settings file beneath
// it (host/common/settings.h): what the command line gives wins, the file
// gives the rest. Headless runs read no settings file.
#pragma once

#include <string>

#include "host/common/settings.h"
#include "host/launch/launch.h"

namespace launch {

// --map FROM=TO, as the option table takes it: adds the map to `options`.
// Throws common::ValueRefused.
void takeKeyMap(Options& options, const std::string& value);

// The options of a window run: the command line's over the file's. The
// flags --mute and --fullscreen can only turn their setting on; the file's
// maps come first, so that a --map of the same key wins. The gamepad maps
// are the file's alone.
Options mergeSettings(const Options& commandLine, const common::Settings& file);

// Called by launch() before a window run: reads the settings file of `game`
// (writing the defaults on the first run), reports what it has to say on
// standard error, one line each, and merges it under the command line.
Options withSettingsFile(const Options& commandLine, const std::string& game);

}  // namespace launch
