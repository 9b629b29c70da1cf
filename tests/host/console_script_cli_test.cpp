// console-script as a program: fixtures in, standard output and dumps out.
#include <gtest/gtest.h>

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

// The trailing slash lets a test append a bare file name, as in kFixtures + "ops.cs".
const std::string kFixtures = std::string(FIXTURES_DIR) + "/console_script/";

// Joins the program's path and its arguments with one blank and quotes nothing, so a path put into
// `arguments` must hold no blanks itself. The tests then read the exit status and both output
// streams from the result.
CommandResult consoleScript(const std::string& arguments) {
  return runCommand(std::string(CONSOLE_SCRIPT_BIN) + " " + arguments);
}

TEST(ConsoleScriptCli, OperationsPrintTheirResults) {
  const std::string dump = tempPath("ops.json");
  const CommandResult r = consoleScript("--dump " + dump + " " + kFixtures + "ops.cs");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Both comparisons take the complete text, so a change to the output format or to the scene
  // needs the matching fixture files changed with it.
  EXPECT_EQ(r.out, readFile(kFixtures + "ops.out"));
  // The whole scene, bit for bit.
  EXPECT_EQ(readFile(dump), readFile(kFixtures + "ops.dump.json"));
}

// roundToInt's tie rule and error 6, floorOf exactly, the largest single.
TEST(ConsoleScriptCli, NumberOperationsPrintTheirResults) {
  const std::string dump = tempPath("numbers.json");
  const CommandResult r = consoleScript("--dump " + dump + " " + kFixtures + "numbers.cs");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, readFile(kFixtures + "numbers.out"));
  const std::string screen = readFile(dump);
  // The largest single in seven digits, with both signs. A positive number has a blank where the
  // minus would stand and each number is followed by a blank, so the blanks at both ends of the
  // pattern are part of what is checked.
  EXPECT_NE(screen.find(" 3.402823E+38 -3.402823E+38 "), std::string::npos);
  // The report is looked for on the dumped screen, since the run still ends with status 0. The
  // pattern stops after "at ", which leaves open what follows there.
  EXPECT_NE(screen.find("Overflow in line No line number in module CONSOLE  at "),
            std::string::npos);
}

TEST(ConsoleScriptCli, TheSameScriptGivesTheSameBytes) {
  std::vector<std::string> dumps, shots;
  // Two complete runs of one script, compared byte for byte at the end. A value taken from the
  // real clock would show up here as a difference.
  for (int run = 0; run < 2; ++run) {
    const std::string dump = tempPath("same.json");
    const std::string shot = tempPath("same.png");
    const CommandResult r =
        consoleScript("--dump " + dump + " --screenshot " + shot + " " + kFixtures + "ops.cs");
    // ASSERT leaves the test at a failed run, so the indexes 0 and 1 below are reached only when
    // both vectors hold two entries.
    ASSERT_EQ(r.status, 0) << r.err;
    dumps.push_back(readFile(dump));
    shots.push_back(readFile(shot));
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_EQ(shots[0], shots[1]);
  // A PNG file starts with the byte 89 hex and then these three letters, hence index 1. Without
  // this check two equally empty files would pass as the same picture.
  EXPECT_EQ(shots[0].substr(1, 3), "PNG");
}

TEST(ConsoleScriptCli, ARunTimeErrorEndsTheRunWithItsReport) {
  const std::string dump = tempPath("error.json");
  const CommandResult r = consoleScript("--dump " + dump + " " + kFixtures + "error.cs");
  // An error inside the script's run counts as an ordinary ending: status 0 and "ended":
  // "program". Only the text on the screen tells it from a script that ran to its last line.
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string screen = readFile(dump);
  EXPECT_NE(screen.find("\"ended\": \"program\""), std::string::npos);
  EXPECT_NE(screen.find("Illegal function call in line No line number in module CONSOLE  at "),
            std::string::npos);
  // Neither text may stand anywhere in the dump, so the search has to come back with npos.
  EXPECT_EQ(screen.find("after"), std::string::npos);
  EXPECT_EQ(screen.find("Hit any key"), std::string::npos);
}

TEST(ConsoleScriptCli, WaitingForAKeyThatNeverComesStops) {
  // The 10 ms wait shows that the limit on waiting runs from where the input is asked for: 10 ms
  // of script time and 1000 ms of waiting give the 1010 ms in the message.
  const std::string script = writeTempFile("wait.cs", "wait 10\ninputLine \"Name\"\n");
  const CommandResult r = consoleScript(script);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "stopped at 1010 ms: waiting for input\n");
}

// Nine waits of the longest script time: 104 virtual days, past the 89 where
// clocks × 10^6 once left 64 bits and the time came out negative.
TEST(ConsoleScriptCli, TimeStaysExactPastAHundredVirtualDays) {
  const std::string dump = tempPath("days.json");
  // The dump is asked for by a line of the script, not by --dump, so it is taken right after
  // `time` and both must name the same moment.
  std::string text;
  for (int i = 0; i < 9; ++i) text += "wait 999999999\n";
  text += "time\ndump " + dump + "\n";
  const CommandResult r = consoleScript(writeTempFile("days.cs", text));
  EXPECT_EQ(r.status, 0) << r.err;
  // 9 x 999999999 = 8999999991 ms. This and the tick count both lie above 4294967295, so a 32-bit
  // count of either would wrap and fail here. `time` prints thousandths of a millisecond, while
  // the dump's time_ms below has whole milliseconds.
  EXPECT_EQ(r.out, "time 8999999991.001 ms 5243475580 ticks\n");
  EXPECT_NE(readFile(dump).find("\"time_ms\": 8999999991,"), std::string::npos);
}

TEST(ConsoleScriptCli, CapturesDuringTheRunAreWrittenAtTheirTime) {
  const std::string early = tempPath("early.json");
  const std::string script = writeTempFile(
      "capture.cs", "printString \"x\"\nwait 20\ndump " + early + "\nprintString \"y\"\n");
  const CommandResult r = consoleScript(script);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string dump = readFile(early);
  // The clock stands at the 20 ms of the one wait before the dump line, and "ended" is null
  // because the script still has a line to run.
  EXPECT_NE(dump.find("\"time_ms\": 20,"), std::string::npos);
  EXPECT_NE(dump.find("\"ended\": null,"), std::string::npos);
  // The quote before x ties it to the start of a row of the dump's text. The blanks after it show
  // that nothing had followed x yet: the later printString "y" must not be in this picture.
  EXPECT_NE(dump.find("\"x   "), std::string::npos);
}

TEST(ConsoleScriptCli, TonesPlayOnTheVirtualClockIntoTheSoundFiles) {
  const std::string log = tempPath("tones.csv");
  const std::string wav = tempPath("tones.wav");
  // The wait gives the tone time to end, so that the log can hold a stop as well as a start.
  const std::string script = writeTempFile("tones.cs", "tone 440 2\nwait 300\n");
  const CommandResult r = consoleScript("--tone-log " + log + " --wav " + wav + " " + script);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string csv = readFile(log);
  // The header line is 25 characters and its newline, 26 in all.
  EXPECT_EQ(csv.substr(0, 26), "tick,event,divisor,length\n");
  // The quotient is 2711.78 and the log has it rounded down. The tone starts at tick 0, as nothing
  // in the script takes time before it.
  EXPECT_NE(csv.find("0,start,2711,"), std::string::npos) << csv;  // 1193182 / 440
  EXPECT_NE(csv.find(",stop,"), std::string::npos) << csv;
  const std::string sound = readFile(wav);
  // 44 bytes is the size of a plain WAV header, so a larger file has samples behind it.
  ASSERT_GT(sound.size(), 44u);
  EXPECT_EQ(sound.substr(0, 4), "RIFF");
}

TEST(ConsoleScriptCli, BadLinesAreRefusedBeforeAnythingRuns) {
  struct Case {
    std::string script;
    std::string message;  // after "console-script: FILE:", lines counted within `script`
    // (except a line named inside the message, which counts the comment line too)
  };
  const std::vector<Case> cases = {
      {"clearScreen\nfrobnicate 1\n", "2: unknown operation 'frobnicate'"},
      {"setCursor 5\n", "1: setCursor needs a whole number -32768 to 32767 as argument 2"},
      {"setCursor 5 10 15\n", "1: setCursor takes 2 arguments: '15' is too many"},
      {"setCursor 5 40000\n", "1: '40000' is not a whole number -32768 to 32767"},
      {"setCursor 5 1.5\n", "1: '1.5' is not a whole number -32768 to 32767"},
      {"setCursor x 1\n", "1: 'x' is not a whole number -32768 to 32767"},
      {"printString hello\n", "1: expected a string in double quotes"},
      {"printString \"open\n", "1: the string has no closing '\"'"},
      {"printString \"a\\q\"\n",
       "1: unknown escape '\\q' (known: \\n \\t \\b \\e \\\\ \\\" \\xHH)"},
      {"printString \"\\x4\"\n", "1: \\x needs two hex digits"},
      {"printString \"a\"b\n", "1: a blank must follow the string"},
      {"printNumber 5\n", "1: printNumber needs a number as argument 2"},
      {"printNumber long 5\n",
       "1: printNumber takes 'int' or 'single' before the value, not 'long'"},
      {"printNumber int 1.5\n",
       "1: printNumber int needs a whole number -2147483648 to 2147483647, not '1.5'"},
      {"printNumber int 2147483648\n",
       "1: printNumber int needs a whole number -2147483648 to 2147483647, not '2147483648'"},
      {"printNumber single 1e39\n", "1: '1e39' is too large for a single"},
      // Just past the half-way point above the largest single.
      {"printNumber single -3.40282357e+38\n", "1: '-3.40282357e+38' is too large for a single"},
      {"roundToInt\n", "1: roundToInt needs a number as argument 1"},
      {"floorOf x\n", "1: 'x' is not a number"},
      {"printNumber single 1e\n", "1: '1e' is not a number"},
      {"press nokey\n", "1: unknown key 'nokey'"},
      {"type\n", "1: a text is missing"},
      {"type \xc3\xa9\n", "1: no key types byte C3 hex on a US layout"},
      {"wait soon\n", "1: a time in milliseconds must start the line, not 'soon'"},
      {"dump /nonexistent/dir/x.json\n",
       "1: cannot write /nonexistent/dir/x.json: No such file or directory"},
      {"handler\n", "1: handler needs a name"},
      {"handler a\nend\nhandler a\nend\n", "3: the handler block 'a' is defined twice"},
      {"handler a\nhandler b\n",
       "2: handler blocks do not nest: the block 'a' of line 2 has no 'end'"},
      {"clearScreen\nhandler a\npollKey\n", "2: the handler block 'a' has no 'end'"},
      {"end\n", "1: 'end' without a handler block"},
      {"handler a\nnothing\nend\n", "2: unknown operation 'nothing'"},
      {"setTrapHandler 12 missing\n", "1: no handler block is named 'missing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string script = writeTempFile("bad.cs", "# a bad script\n" + c.script);
    const std::string dump = tempPath("never.json");
    // The dump is requested in every case, which makes its absence below a sign that the script
    // never ran, even where good lines come before the bad one.
    const CommandResult r = consoleScript("--dump " + dump + " " + script);
    EXPECT_EQ(r.status, 2);
    // The script's first line is the comment: line numbers move by one.
    const std::size_t colon = c.message.find(':');
    // Splits the message at its first colon and adds one to the number before it. "2: unknown
    // operation 'frobnicate'" becomes "console-script: FILE:3: unknown operation 'frobnicate'" and
    // a newline. Each message in the table must therefore start with a number and a colon.
    const std::string expected = "console-script: " + script + ":" +
                                 std::to_string(std::stoi(c.message.substr(0, colon)) + 1) +
                                 c.message.substr(colon) + "\n";
    // Equality, not a search: one message is expected and nothing after it, even if a script has
    // more than one thing wrong.
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fileExists(dump));
  }
}

TEST(ConsoleScriptCli, BadCommandLinesGiveStatus2) {
  const std::string script = kFixtures + "ops.cs";
  struct Case {
    std::string arguments;
    std::string message;
  };
  // Arguments count from 1 after the program's name, so a second script is argument 2. The script
  // used here is a good one, which leaves the command line as the sole reason for the refusal.
  const std::vector<Case> cases = {
      {"", "console-script: no script given\n"},
      {"--dump", "console-script: argument 1: --dump needs a value\n"},
      {"--frames 3 " + script, "console-script: argument 1: unknown option '--frames'\n"},
      {script + " " + script,
       "console-script: argument 2: only one script, not also '" + script + "'\n"},
      {"/nonexistent.cs",
       "console-script: /nonexistent.cs: cannot read the script: No such file or directory\n"},
      {"--tone-log /nonexistent/dir/t.csv " + script,
       "console-script: cannot write /nonexistent/dir/t.csv: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult r = consoleScript(c.arguments);
    EXPECT_EQ(r.status, 2);
    // Compares just the beginning, so more text may follow the message. Should the output be
    // shorter, substr returns what there is and the comparison fails without throwing.
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
    EXPECT_EQ(r.out, "");
  }
}

TEST(ConsoleScriptCli, VersionAsTheGamesHaveIt) {
  const CommandResult r = consoleScript("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Everything from the first blank on is taken from the game's output, so "zentar 1.0.0" gives "
  // 1.0.0" with its newline. The version number is thus not written down here and needs no change
  // at a release.
  const CommandResult game = runCommand(std::string(ZENTAR_BIN) + " --version");
  // "console-script 1.0.0": the games' version, the project's.
  EXPECT_EQ(r.out, "console-script" + game.out.substr(game.out.find(' ')));
}

}  // namespace
