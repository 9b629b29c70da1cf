// `zentar --headless` as a program: its endings, exit statuses and outputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::fileExists;
using headless_test::readFile;
using headless_test::runCommand;
using headless_test::tempPath;
using headless_test::writeTempFile;

const std::string kFixtures = std::string(FIXTURES_DIR) + "/headless/";

// Runs the game with the environment of the test itself. Tests that need a variable set for one
// run call runCommand directly.
CommandResult zentar(const std::string& arguments) {
  return runCommand(std::string(ZENTAR_BIN) + " " + arguments);
}

// The play fixture with its mid-game dump sent to `dumpPath`.
std::string playScript(const std::string& dumpPath) {
  // Puts the path in place of the first @DUMP@ marker, whose length is the 6, and returns the path
  // of the filled-in copy; the fixture stays as it is. The marker must be there: find would
  // otherwise return npos and replace would throw std::out_of_range.
  std::string text = readFile(kFixtures + "play.txt");
  text.replace(text.find("@DUMP@"), 6, dumpPath);
  return writeTempFile("play.txt", text);
}

TEST(HeadlessCli, EachEndingHasItsStatus) {
  struct Case {
    std::string name;
    std::string arguments;
    int status;
    std::string err;
    std::string ended;
  };
  // With no script nobody presses a key, and the wait for input is given up after 1000 ms. The
  // limit of 0.5 seconds falls at 500 ms, before that, so the same idle run ends with status 4
  // instead of 3.
  const std::vector<Case> cases = {
      {"the program ends", "--script " + kFixtures + "quit.txt", 0, "", "program"},
      {"the title waits for a key", "", 3, "stopped at 1000 ms: waiting for input\n", "input"},
      {"the time limit", "--time-limit 0.5", 4, "stopped at 500 ms: time limit reached\n",
       "time-limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dump = tempPath("end.json");
    const CommandResult r = zentar("--headless --dump " + dump + " " + c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // The dump is written for each of these endings, not just for the one with status 0.
    EXPECT_NE(readFile(dump).find("\"ended\": \"" + c.ended + "\""), std::string::npos);
  }
}

TEST(HeadlessCli, BadInputIsRefusedWithNothingRun) {
  struct Case {
    std::string arguments;
    std::string err;
  };
  const std::string bad = kFixtures + "bad_line.txt";
  // The first three arguments are taken, so an unknown option is argument 4. A bad value is named
  // by its own place: in "--time-limit soon" the option is 4 and 'soon' is 5.
  const std::vector<Case> cases = {
      {"--script " + bad, "zentar: " + bad + ":3: press takes one key, not 'comma period'\n"},
      {"--script /nonexistent/s.txt",
       "zentar: /nonexistent/s.txt: cannot read the script: No such file or directory\n"},
      {"--time-limit soon",
       "zentar: argument 5: --time-limit wants a number of seconds above 0, "
       "not 'soon'\n"},
      {"--screenshot /nonexistent/dir/s.png",
       "zentar: cannot write /nonexistent/dir/s.png: No such file or directory\n"},
      {"--frobnicate", "zentar: argument 4: unknown option '--frobnicate' (try --help)\n"},
      // The shooter's option (tests/host/game_options_test.cpp).
      {"--arrows-as-keypad",
       "zentar: argument 4: unknown option '--arrows-as-keypad' (try --help)\n"},
      {"--map up=kp8",
       "zentar: --map and --fullscreen are for the window; a script names the keys the game "
       "gets\n"},
      {"--fullscreen",
       "zentar: --map and --fullscreen are for the window; a script names the keys the game "
       "gets\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string dump = tempPath("never.json");
    const CommandResult r = zentar("--headless --dump " + dump + " " + c.arguments);
    EXPECT_EQ(r.status, 2);
    // Argument numbers count "--headless --dump FILE" before the case's own.
    EXPECT_EQ(r.err, c.err);
    // The dump's path is good in every case, so its absence shows that no run took place.
    EXPECT_FALSE(fileExists(dump));
  }
}

TEST(HeadlessCli, ReadsAndWritesNoSettingsFile) {
  // A settings file that would change the run (with Left Shift as Z, the
  // script's "type Q" would not quit) and a folder where none exists yet:
  // headless runs touch neither.
  const std::string config = tempPath("config");
  const std::string folder = config + "/zentar";
  ASSERT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
  const std::string settings = folder + "/settings";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program starts.
  std::ofstream(settings) << "map lshift = z\n";
  // Just a name: the folder must not exist before the last run, or the check at the end would
  // prove nothing.
  const std::string empty = tempPath("empty-config");
  const std::string loud = tempPath("loud.json"), quiet = tempPath("quiet.json");
  const CommandResult plain =
      zentar("--headless --script " + kFixtures + "quit.txt --dump " + loud);
  // The assignment before the command sets the variable for this one process, so the other runs
  // are not affected.
  const CommandResult withFile =
      runCommand("XDG_CONFIG_HOME=" + config + " " + ZENTAR_BIN + " --headless --script " +
                 kFixtures + "quit.txt --dump " + quiet);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(withFile.status, 0);
  EXPECT_EQ(withFile.err, "");
  // The first run did not get the prepared folder and the second did. Equal dumps mean that the
  // mapping in the settings file had no effect.
  EXPECT_EQ(readFile(loud), readFile(quiet));
  const CommandResult fresh = runCommand("XDG_CONFIG_HOME=" + empty + " " + ZENTAR_BIN +
                                         " --headless --script " + kFixtures + "quit.txt");
  EXPECT_EQ(fresh.status, 0);
  EXPECT_FALSE(std::filesystem::exists(empty));
}

TEST(HeadlessCli, ACaptureTheEndOvertookIsNamed) {
  const std::string late = tempPath("late.json");
  const std::string script =
      writeTempFile("late.txt", readFile(kFixtures + "quit.txt") + "60000 dump " + late + "\n");
  const CommandResult r = zentar("--headless --script " + script);
  EXPECT_EQ(r.status, 0);
  // The time at which the run ended is not pinned: the text before it and the text after it are
  // checked apart. The missed capture is reported, yet the status stays 0.
  const std::string head = "zentar: " + script + ":4: not written, the run ended at ";
  EXPECT_EQ(r.err.substr(0, head.size()), head);
  EXPECT_NE(r.err.find(" ms: " + late + "\n"), std::string::npos) << r.err;
  EXPECT_FALSE(fileExists(late));
}

TEST(HeadlessCli, TheSameRunGivesTheSameBytes) {
  std::vector<std::string> middles, ends, shots;
  for (int run = 0; run < 2; ++run) {
    const std::string middle = tempPath("mid.json");
    const std::string end = tempPath("end.json");
    const std::string shot = tempPath("end.png");
    const CommandResult r = zentar("--headless --time-limit 6 --script " + playScript(middle) +
                                   " --dump " + end + " --screenshot " + shot);
    // Status 4 is the expected ending, since the run is cut by its 6 second limit. ASSERT also
    // keeps the indexes below within the vectors.
    ASSERT_EQ(r.status, 4) << r.err;
    middles.push_back(readFile(middle));
    ends.push_back(readFile(end));
    shots.push_back(readFile(shot));
  }
  EXPECT_EQ(middles[0], middles[1]);
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_EQ(shots[0], shots[1]);
  // The dump in mid-game is taken at 2500 ms while the game goes on, so "ended" is still null. The
  // newline and two blanks in the pattern tie the two fields to neighbouring lines.
  EXPECT_NE(middles[0].find("\"time_ms\": 2500,\n  \"ended\": null,"), std::string::npos);
  EXPECT_NE(middles[0], ends[0]);
  // The score line shows that the script got past the title into play, so the comparisons above
  // cover more than a waiting screen.
  EXPECT_NE(ends[0].find("SCORE:"), std::string::npos);
}

}  // namespace
