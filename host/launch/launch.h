// The command line shared by both games, and the choice of host.
//
//   GAME [--headless] [--script FILE] [--dump FILE] [--screenshot FILE]
//        [--time-limit SECONDS] [--tone-log FILE] [--wav FILE]
//        [--record FILE] [--verify FILE] [--pause-on-focus-loss]
//        [--mute] [--volume N] [--help]
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace launch {

struct Program {
  std::string name;  // the deliverable: "zentar", "veldrak"
  con::ProgramInfo info;
  std::function<void(con::Console&)> body;
};

struct Options {
  bool headless = false;
  bool help = false;
  std::optional<std::string> script, dump, screenshot, toneLog, wav;
  std::optional<std::string> record;  // the run's key events as a recording
  std::optional<std::string> verify;  // a recording to replay headless and compare
  bool pauseOnFocusLoss = false;      // (window) losing the focus pauses as Pause does
  std::optional<double> timeLimitSeconds;
  bool mute = false;
  int volume = 100;  // 0-100, of the default level
};

// Parses the arguments (without argv[0]). On a bad command line, returns
// nullopt and sets `error` to a one-line message naming the argument.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

// The text of --help.
std::string usage(const std::string& programName);

// Runs the program on the chosen host and returns the exit status:
// 0 the program ended, 2 a bad command line or script, 3 (headless) stopped
// waiting for input, 4 (headless) the time limit, 5 (--verify) the replay
// differs from its recording.
int launch(int argc, char** argv, const Program& program);

// The two hosts' entry points.
int runHeadless(const Options& options, const Program& program);
int runWindow(const Options& options, const Program& program);

}  // namespace launch
