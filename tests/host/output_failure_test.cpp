// An output that cannot be written: a capture that a script asks for, when
// its time comes (both programs name the script's file and line, go on, and
// end with status 2), and a file that fills up mid-run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/run_child.h"
#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::fileExists;
using headless_test::readFile;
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

// A file that the system stops taking bytes for mid-run (here: past the
// process's limit on file sizes) is named with the system's reason, the run
// ends with status 2, and nothing is left under the name: not a short file,
// not the older file of that name, nothing half written beside it.
TEST(OutputFailure, AFileThatCannotBeWrittenWholeIsNotLeftUnderItsName) {
  struct Case {
    std::string name;
    std::vector<std::string> command;  // FILE stands for the output's path
    rlim_t limit;                      // bytes any file of the run may hold
    std::string message;               // on standard error, FILE for the path
  };
  const std::string zentar = ZENTAR_BIN, cs = CONSOLE_SCRIPT_BIN;
  const std::string game = std::string(FIXTURES_DIR) + "/zentar/left-alone.script";
  std::string keys = "100 press space\n";
  for (int i = 1; i <= 600; ++i) keys += std::to_string(i * 500) + " press y\n";
  const std::string longGame = writeTempFile("keys.script", keys);
  std::string toneLines;
  for (int i = 0; i < 2000; ++i) toneLines += "tone 440 1\n";
  const std::string tones = writeTempFile("tones.cs", toneLines);
  const std::vector<Case> cases = {
      {"the WAV",
       {zentar, "--headless", "--script", game, "--wav", "FILE"},
       64 << 10,
       "zentar: FILE: could not write the WAV file: File too large\n"},
      {"the tone log",
       {cs, "--tone-log", "FILE", tones},
       8 << 10,
       "console-script: FILE: could not write the tone log: File too large\n"},
      {"the recording",
       {zentar, "--headless", "--script", longGame, "--time-limit", "300", "--record", "FILE"},
       16 << 10,
       "zentar: could not write the whole recording FILE\n"},
      {"the dump",
       {zentar, "--headless", "--script", game, "--dump", "FILE"},
       4 << 10,
       "zentar: cannot write FILE: File too large\n"},
      {"the screenshot",
       {zentar, "--headless", "--script", game, "--screenshot", "FILE"},
       1 << 10,
       "zentar: cannot write FILE: "},
      {"console-script's dump line", {cs, "SCRIPT"}, 4 << 10, "SCRIPT:2: cannot write FILE: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = tempPath("full");
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/out";
    std::ofstream(file) << "older\n";
    const std::string script = writeTempFile("dump.cs", "printLine \"a\"\ndump " + file + "\n");
    std::vector<std::string> args;
    for (const std::string& a : c.command)
      args.push_back(a == "FILE" ? file : a == "SCRIPT" ? script : a);
    const std::string out = tempPath("stdout"), err = tempPath("stderr");
    const int status = child_test::run(args, out, err, c.limit);
    std::string message = c.message;
    for (const auto& [from, to] : {std::pair{"FILE", file}, std::pair{"SCRIPT", script}})
      if (const std::size_t at = message.find(from); at != std::string::npos)
        message.replace(at, std::strlen(from), to);
    const std::string errors = readFile(err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << "; " << errors;
    EXPECT_NE(errors.find(message), std::string::npos) << errors;
    EXPECT_TRUE(std::filesystem::is_empty(dir))
        << "left: " << std::filesystem::directory_iterator(dir)->path();
    std::filesystem::remove_all(dir);
    std::remove(out.c_str());
    std::remove(err.c_str());
  }
}

}  // namespace
