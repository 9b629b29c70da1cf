// One headless run from start to exit status, shared by the games'
// `--headless` and by console-script: the script's events on the virtual
// clock, the time limit, the output files and the ending messages.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/headless/headless_host.h"

namespace hl {

struct RunFiles {
  std::optional<std::string> script;      // timed key events and captures
  std::optional<std::string> dump;        // the screen as JSON at the end
  std::optional<std::string> screenshot;  // a PNG of the screen at the end
  std::optional<std::string> toneLog;     // CSV of the speaker's events
  std::optional<std::string> wav;         // the sound, 48 kHz
  std::optional<double> timeLimitSeconds;
  int volume = 100;  // of the WAV, 0-100 of the default level
  // Whether the error report ends with its key prompt. console-script runs
  // without it: its lines cannot answer a prompt, so an error ends the run at
  // once with the report on the screen.
  bool interactiveConsole = true;
};

using HeadlessBody = std::function<void(con::Console&, HeadlessHost&)>;

// Exit statuses of a headless run.
inline constexpr int kExitEnded = 0;      // the program ended by itself
inline constexpr int kExitBadInput = 2;   // a bad command line, script or output file
inline constexpr int kExitWaiting = 3;    // the script ran out while the program waited for a key
inline constexpr int kExitTimeLimit = 4;  // the time limit was reached

// Runs `body` as the program on a headless host and returns the exit status.
// Everything is checked before anything runs: a script that does not parse,
// or an output file that cannot be created, prints "NAME: message" on
// standard error and gives status 2. Stopping for input prints
// "stopped at T ms: waiting for input", the time limit
// "stopped at T ms: time limit reached".
int runHeadless(const std::string& programName, const con::ProgramInfo& info, const RunFiles& files,
                const HeadlessBody& body);

// The directory of `path` exists and may be written: a file can be created
// there. Sets `error` otherwise. Creates nothing.
bool canCreate(const std::string& path, std::string& error);

// Writes the screen to a PNG as the window would show it at scale 1.
bool writeScreenshot(const std::string& path, const con::Screen& screen, std::string& error);

}  // namespace hl
