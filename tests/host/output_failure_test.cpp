// A capture that a script asks for and that cannot be written when its time
// comes: both programs name the script's file and line, go on, and end with
// status 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::fileExists;
using headless_test::runCommand;
using headless_test::tempPath;
using headless_test::writeTempFile;

// A name that passes the check made before the run (its folder may be
// written) but that no file can be written to: a link into a folder that
// does not exist.
std::string unwritablePath(const std::string& name) {
  const std::string path = tempPath(name);
  EXPECT_EQ(::symlink("/nonexistent/folder/file", path.c_str()), 0);
  return path;
}

TEST(OutputFailure, ACaptureThatCannotBeWrittenNamesItsLineAndGivesStatus2) {
  struct Case {
    std::string name;
    std::string command;       // the script's path follows
    std::string scriptBefore;  // the lines before the capture's
    std::string captureLine;   // VERB (the path follows)
    std::string scriptAfter;   // the lines after it
    std::string otherCapture;  // a capture after the failed one, still written
  };
  const std::string zentar = std::string(ZENTAR_BIN) + " --headless --script ";
  const std::string consoleScript = std::string(CONSOLE_SCRIPT_BIN) + " ";
  const std::vector<Case> cases = {
      {"zentar, dump", zentar, "# the title waits\n", "10 dump ", "", "20 dump "},
      {"zentar, screenshot", zentar, "\n", "10 screenshot ", "", "20 dump "},
      {"console-script, dump", consoleScript, "printLine \"a\"\n", "dump ", "printLine \"b\"\n",
       "dump "},
      {"console-script, screenshot", consoleScript, "\n", "screenshot ", "", "dump "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = unwritablePath("capture");
    const std::string later = tempPath("later.json");
    const std::string script =
        writeTempFile("captures.txt", c.scriptBefore + c.captureLine + bad + "\n" + c.scriptAfter +
                                          c.otherCapture + later + "\n");
    const CommandResult r = runCommand(c.command + script);
    EXPECT_EQ(r.status, 2);
    const std::string programName = c.command == zentar ? "zentar" : "console-script";
    EXPECT_NE(r.err.find(programName + ": " + script + ":2: cannot write " + bad +
                         ": No such file or directory\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fileExists(later)) << "the run goes on after the failure";
  }
}

}  // namespace
