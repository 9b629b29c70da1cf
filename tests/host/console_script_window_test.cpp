// console-script --window finds everything wrong with its command line and
// script before a window opens: run where no display exists, a bad input
// gives status 2 and names the place, and only a good one gets as far as
// looking for a display (status 1).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::runCommand;
using headless_test::tempPath;
using headless_test::writeTempFile;

// No display of any kind, and a hard stop should the program ever hang.
CommandResult inWindowWithoutDisplay(const std::string& arguments) {
  return runCommand(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
      "timeout -s KILL 20 " CONSOLE_SCRIPT_BIN " --window " +
      arguments);
}

const char* const kGoodScene = "setScreenMode 7\ndrawBox 0 0 319 199 15\nwait 10\n";

struct BadWindowRun {
  const char* what;
  std::string script;    // the script's text; empty: no file at all
  std::string options;   // more arguments before the script
  std::string expected;  // in the message on standard error
  int line = 0;          // the line the message names, 0 for none
};

TEST(ConsoleScriptWindow, BadInputIsRefusedBeforeAnyWindow) {
  const BadWindowRun cases[] = {
      {"an unknown operation", "setScreenMode 7\nplot 1 1 2\nsplat 3\n", "",
       "unknown operation 'splat'", 3},
      {"a bad argument", "setScreenMode 7\ndrawLine 0 0 x 9\n", "", "'x' is not", 2},
      {"a key verb in a handler block", "setScreenMode 7\nhandler keys\npress space\nend\n", "",
       "press works only headless", 3},
      {"a key verb", "setScreenMode 7\nwait 10\ntype hello\n", "", "type works only headless", 3},
      {"a headless output", kGoodScene, "--dump out.json", "need the headless host"},
      {"a screenshot nowhere", kGoodScene, "--screenshot /nonexistent/dir/shot.png",
       "/nonexistent/dir"},
      {"no script file", "", "", "cannot read the script"},
  };
  for (const BadWindowRun& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path =
        c.script.empty() ? tempPath("missing.cs") : writeTempFile("bad.cs", c.script);
    const CommandResult r = inWindowWithoutDisplay(c.options + " " + path);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
    if (c.line > 0) {
      EXPECT_NE(r.err.find(path + ":" + std::to_string(c.line) + ":"), std::string::npos) << r.err;
    }
  }
}

TEST(ConsoleScriptWindow, AGoodScriptGoesOnToLookForADisplay) {
  const CommandResult r = inWindowWithoutDisplay("--mute " + writeTempFile("good.cs", kGoodScene));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("console-script: no display"), std::string::npos) << r.err;
}

}  // namespace
