// `zentar --terminal` as a program, where no terminal is needed to see it:
// the command line it refuses and the terminal it needs. Its play is driven
// in tmux (tests/terminal/).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::runCommand;

const std::string kFixtures = std::string(FIXTURES_DIR) + "/headless/";

TEST(TerminalCli, RefusesWhatItCannotRun) {
  struct Case {
    std::string arguments;
    int status;
    std::string err;
  };
  const std::string bad = kFixtures + "bad_line.txt";
  const std::vector<Case> cases = {
      {"--terminal --headless", 2, "zentar: --terminal and --headless exclude each other\n"},
      {"--headless --terminal", 2, "zentar: --terminal and --headless exclude each other\n"},
      {"--terminal --verify r.script", 2, "zentar: --terminal and --verify exclude each other\n"},
      // A recording is made in the terminal too: its file is checked before
      // the terminal is looked at.
      {"--terminal --record /nonexistent/dir/r.script", 2,
       "zentar: cannot write /nonexistent/dir/r.script: No such file or directory\n"},
      {"--terminal --record " + headless_test::tempPath("terminal_record.script"), 1,
       "zentar: --terminal needs a terminal on standard input and output; use --headless to run "
       "without one\n"},
      {"--terminal --dump d.json", 2,
       "zentar: --dump, --tone-log, --wav and --time-limit need --headless\n"},
      // A bad script is named before the terminal is looked at.
      {"--terminal --script " + bad, 2,
       "zentar: " + bad + ":3: press takes one key, not 'comma period'\n"},
      {"--terminal --screenshot /nonexistent/dir/s.png", 2,
       "zentar: cannot write /nonexistent/dir/s.png: No such file or directory\n"},
      // Standard input and output are files here: no terminal, as the window's no display.
      {"--terminal", 1,
       "zentar: --terminal needs a terminal on standard input and output; use --headless to run "
       "without one\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult r = runCommand(std::string(ZENTAR_BIN) + " " + c.arguments + " </dev/null");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// A recording replays in a terminal as in the window: it passes the checks
// and the terminal is looked for (its play is in tests/terminal/).
TEST(TerminalCli, ARecordingIsReplayedInATerminal) {
  const std::string recording = headless_test::tempPath("recording.script");
  ASSERT_EQ(runCommand(std::string(ZENTAR_BIN) + " --headless --script " + kFixtures +
                       "quit.txt --record " + recording)
                .status,
            0);
  const CommandResult r =
      runCommand(std::string(ZENTAR_BIN) + " --terminal --script " + recording + " </dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "zentar: --terminal needs a terminal on standard input and output; use --headless to "
            "run without one\n");
}

TEST(TerminalCli, HelpNamesTheTerminal) {
  const CommandResult r = runCommand(std::string(ZENTAR_BIN) + " --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  --terminal  "), std::string::npos) << r.out;
}

}  // namespace
