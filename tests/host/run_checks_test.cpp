// What the window and the terminal refuse before they start: the script, its
// captures and the output files of the command line, each named in one line
// with status 2, in that order, before the display is looked at and before
// the settings file is read. Run where there is neither a display nor a
// terminal, so that a check that went missing shows as status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::runCommand;

enum class Host { Window, Terminal };

struct Case {
  Host host;
  std::string arguments;
  int status;
  std::string err;
  bool settingsWritten;
};

std::string runIn(Host host, const std::string& config, const std::string& arguments) {
  return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
         "XDG_CONFIG_HOME=" +
         config + " timeout -s KILL 20 " + ZENTAR_BIN +
         (host == Host::Terminal ? " --terminal " : " ") + arguments + " </dev/null";
}

TEST(RunChecks, EachHostRefusesBeforeItStartsAndReadsTheSettingsOnlyAfter) {
  const std::string capture =
      headless_test::writeTempFile("capture.script", "100 screenshot /nonexistent/dir/c.png\n");
  // A recording's capture is checked as a script's, by both hosts alike.
  const std::string recordedCapture = headless_test::writeTempFile(
      "capture.recording", "@100 4.000 screenshot /nonexistent/dir/c.png\n");
  const std::string bad = headless_test::writeTempFile("bad.script", "0 press nosuchkey\n");
  const std::string quit = headless_test::writeTempFile("quit.script", "0 press escape\n");
  const std::string noDir = "/nonexistent/dir/";
  auto cannot = [](const std::string& path) {
    return "zentar: cannot write " + path + ": No such file or directory\n";
  };
  const std::string captureRefused =
      "zentar: " + capture + ":1: cannot write /nonexistent/dir/c.png: No such file or directory\n";
  const std::string noTerminal =
      "zentar: --terminal needs a terminal on standard input and output; use --headless to run "
      "without one\n";
  const std::string recordedCaptureRefused =
      "zentar: " + recordedCapture +
      ":1: cannot write /nonexistent/dir/c.png: No such file or directory\n";
  const std::vector<Case> cases = {
      {Host::Window, "--script " + capture, 2, captureRefused, false},
      {Host::Window, "--script " + recordedCapture, 2, recordedCaptureRefused, false},
      {Host::Terminal, "--script " + recordedCapture, 2, recordedCaptureRefused, false},
      {Host::Window, "--record " + noDir + "r.script", 2, cannot(noDir + "r.script"), false},
      {Host::Window, "--speaker-log " + noDir + "s.csv", 2, cannot(noDir + "s.csv"), false},
      // The script before its captures, the captures before the command line's files.
      {Host::Window, "--script " + bad + " --screenshot " + noDir + "s.png", 2,
       "zentar: " + bad + ":1: unknown key 'nosuchkey'\n", false},
      {Host::Window, "--script " + capture + " --screenshot " + noDir + "s.png", 2, captureRefused,
       false},
      {Host::Window, "--screenshot " + noDir + "s.png --speaker-log " + noDir + "l.csv", 2,
       cannot(noDir + "s.png"), false},
      {Host::Terminal, "--script " + capture, 2, captureRefused, false},
      {Host::Terminal, "--speaker-log " + noDir + "s.csv", 2, cannot(noDir + "s.csv"), false},
      {Host::Terminal, "--script " + bad + " --screenshot " + noDir + "s.png", 2,
       "zentar: " + bad + ":1: unknown key 'nosuchkey'\n", false},
      {Host::Terminal, "--script " + capture + " --screenshot " + noDir + "s.png", 2,
       captureRefused, false},
      {Host::Terminal, "--screenshot " + noDir + "s.png --speaker-log " + noDir + "l.csv", 2,
       cannot(noDir + "s.png"), false},
      // A run that passes every check: the window reads its settings before
      // it looks for a display; the terminal only once it has one, so that
      // what the file says stays readable after the game.
      {Host::Terminal, "--script " + quit, 1, noTerminal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.host == Host::Window ? "window " : "terminal ") + c.arguments);
    const std::string config = headless_test::tempPath("config");
    const CommandResult r = runCommand(runIn(c.host, config, c.arguments));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::filesystem::exists(config + "/zentar/settings"), c.settingsWritten);
    std::filesystem::remove_all(config);
  }
}

TEST(RunChecks, AWindowRunThatPassesReadsItsSettingsBeforeLookingForADisplay) {
  const std::string quit = headless_test::writeTempFile("quit.script", "0 press escape\n");
  const std::string config = headless_test::tempPath("config");
  const CommandResult r = runCommand(runIn(Host::Window, config, "--script " + quit));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("zentar: wrote the default settings to " + config + "/zentar/settings\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("zentar: no display to open a window on"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(config + "/zentar/settings"));
  std::filesystem::remove_all(config);
}

}  // namespace
