// One headless run from start to exit status, shared by the games'
// `--headless` and by console-script: the script's events on the virtual
// clock, the time limit, the output files and the ending messages.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/common/exit_status.h"
#include "host/common/output_files.h"
#include "host/headless/headless_host.h"

namespace headless {

struct RunFiles {
  std::optional<std::string> script;      // timed key events and captures
  std::optional<std::string> dump;        // the screen as JSON at the end
  std::optional<std::string> screenshot;  // a PNG of the screen at the end
  std::optional<std::string> toneLog;     // CSV of the speaker's events
  std::optional<std::string> wav;         // the sound, 48 kHz
  std::optional<std::string> video;       // the run as the window shows it, with its sound
  std::optional<double> timeLimitSeconds;
  std::optional<std::string> record;  // the run's key events as a recording
  // The script is a recording to verify: played as fast as the machine
  // allows, compared at every check and at its end; "replay verified" or
  // "replay diverged at operation N: ..." on standard output, status 0 or 5.
  bool verify = false;
  int volume = 100;  // of the WAV, 0-100 of the default level
  // Whether the error report ends with its key prompt. console-script runs
  // without it: its lines cannot answer a prompt, so an error ends the run at
  // once with the report on the screen.
  bool interactiveConsole = true;
};

using HeadlessBody = std::function<void(con::Console&, HeadlessHost&)>;

// Runs `body` as the program on a headless host and returns the exit status.
// Everything is checked before anything runs: a script that does not parse,
// or an output file that cannot be created, prints "NAME: message" on
// standard error and gives status 2. A file that cannot be written during
// the run is named when it fails ("NAME: SCRIPT:LINE: message" for a script's
// capture); the run goes on and its status is 2. Stopping for input prints
// "stopped at T ms: waiting for input", the time limit
// "stopped at T ms: time limit reached". A stamped script (a recording)
// delivers its events at their operation counts (host/common/replay.h).
// SIGINT, SIGTERM or SIGHUP (host/common/stop_signals.h) ends the run as a
// closed window does, at the virtual clock's next move: the files are
// finished and written whole, "stopped at T ms: SIGTERM" goes to standard
// error, and the status is 128 + the signal's number; the caller then ends
// the process by the signal (common::endByStopSignal). Every output file is
// written under a temporary name and renamed once whole
// (host/render/atomic_file.h).
int runHeadlessProgram(const std::string& programName, const con::ProgramInfo& info,
                       const RunFiles& files, const HeadlessBody& body);

}  // namespace headless
