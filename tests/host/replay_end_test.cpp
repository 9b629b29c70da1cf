// The end of a recording, verified: a headless run that stopped waiting for
// input or at its time limit replays to the same count for the same reason,
// whatever key came last, and a recording whose end was moved or renamed
// is reported as diverged, with both ends named.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::readFile;
using headless_test::runCommand;
using headless_test::tempPath;
using headless_test::writeTempFile;

std::string binaryOf(const std::string& game) {
  return game == "zentar" ? ZENTAR_BIN : VELDRAK_BIN;
}

struct Recording {
  int status = -1;
  std::string text;
};

Recording record(const std::string& game, const std::string& script,
                 const std::string& extra = "") {
  const std::string path = tempPath(game + ".rec");
  const CommandResult r =
      runCommand(binaryOf(game) + " --headless --script " + writeTempFile("keys.script", script) +
                 " --record " + path + " " + extra);
  return {r.status, readFile(path)};
}

CommandResult verify(const std::string& game, const std::string& recording) {
  return runCommand(binaryOf(game) + " --verify " + writeTempFile("end.rec", recording));
}

// The recording with its end line `@COUNT TIME end HASH HOW` given another
// count (moved by `by`) and, when `how` is not empty, another reason.
std::string withEnd(const std::string& recording, long long by, const std::string& how) {
  const std::size_t at = recording.rfind("\n@") + 1;
  std::istringstream end(recording.substr(at));
  std::string count, time, verb, hash, was;
  end >> count >> time >> verb >> hash >> was;
  const long long moved = std::stoll(count.substr(1)) + by;
  return recording.substr(0, at) + "@" + std::to_string(moved) + " " + time + " end " + hash + " " +
         (how.empty() ? was : how) + "\n";
}

// A key that types nothing, last, while the program waits at its title or
// in its play: the recorded run stopped a second later, and so does the
// replay, at the same count.
TEST(ReplayEnd, TheLastKeyOfAStoppedRunVerifies) {
  struct Case {
    std::string game;
    std::string script;
  };
  const std::vector<Case> cases = {
      {"zentar", "100 press lshift\n"},
      {"zentar", "2000 press lshift\n"},
      {"zentar", "100 press ralt\n"},
      {"zentar", "700 press capslock\n"},
      {"zentar", "50 press numlock\n"},
      {"zentar", "1500 down lctrl\n1500.5 up lctrl\n"},
      {"zentar", "500 press space\n900 press rshift\n"},
      {"zentar", "500 press space\n900 down period\n"},
      // Held to the end: the keyboard's repeats are no script events, and
      // the second counts through them from the last press.
      {"zentar", "35 down rctrl\n"},
      {"zentar", "500 press space\n900 down lshift\n"},
      {"veldrak", "100 press lshift\n"},
      {"veldrak", "3000 press ralt\n"},
      {"veldrak", "500 press space\n1200 press capslock\n"},
      {"veldrak", "500 press space\n1200 down kp4\n"},
      {"veldrak", "0 down ralt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game + ": " + c.script);
    const Recording made = record(c.game, c.script);
    ASSERT_EQ(made.status, 3);
    ASSERT_NE(made.text.find(" input\n"), std::string::npos) << made.text;
    const CommandResult r = verify(c.game, made.text);
    EXPECT_EQ(r.out, "replay verified\n") << r.err;
    EXPECT_EQ(r.status, 0);
  }
}

// A replay of a stopped run keeps the recorded run's clock: recorded again,
// it is the same recording to the byte, times and all; also where a key came
// days into a wait, and the end's time is past what a script may name.
TEST(ReplayEnd, AStoppedRunReplaysOnItsClock) {
  struct Case {
    std::string game;
    std::string script;
    std::string options;
  };
  const std::vector<Case> cases = {
      {"zentar", "500 press space\n30000 press a\n999999999 press b\n", ""},
      {"zentar", "500 press space\n700 down comma\n1900 up comma\n2300.25 type ..\n", ""},
      {"zentar", "500 press space\n520 down lshift\n4000 press period\n", "--time-limit 6"},
      {"veldrak", "500 press space\n900 down kp4\n1900 press ralt\n2100 up kp4\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game + ": " + c.script);
    const Recording made = record(c.game, c.script, c.options);
    ASSERT_TRUE(made.status == 3 || made.status == 4) << made.status;
    EXPECT_EQ(verify(c.game, made.text).out, "replay verified\n");
    const Recording again = record(c.game, made.text);
    EXPECT_EQ(again.status, made.status);
    EXPECT_EQ(again.text, made.text);
  }
}

// The end's count and reason are part of what is verified: where a headless
// replay makes the same end itself (input, time-limit), a moved count
// diverges, and so does a reason the replay does not reach there.
TEST(ReplayEnd, AMovedOrRenamedEndDiverges) {
  struct Case {
    std::string what;
    std::string script;
    std::string options;
    long long by;
    std::string how;
  };
  const std::vector<Case> cases = {
      {"time limit, count -500", "", "--time-limit 0.5", -500, ""},
      {"time limit, count -1", "", "--time-limit 0.5", -1, ""},
      {"time limit, count +1", "", "--time-limit 0.5", 1, ""},
      {"time limit, count +500", "", "--time-limit 0.5", 500, ""},
      {"time limit as input", "", "--time-limit 0.5", 0, "input"},
      {"time limit in play as input", "300 press space\n", "--time-limit 2", 0, "input"},
      {"input, count -1", "100 press lshift\n", "", -1, ""},
      {"input, count +1", "100 press lshift\n", "", 1, ""},
      {"input as time-limit, count +500", "100 press lshift\n", "", 500, "time-limit"},
      {"input as program", "100 press lshift\n", "", 0, "program"},
      {"time limit as program", "300 press space\n", "--time-limit 2", 0, "program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Recording made = record("zentar", c.script, c.options);
    ASSERT_TRUE(made.status == 3 || made.status == 4) << made.status;
    ASSERT_EQ(verify("zentar", made.text).out, "replay verified\n");
    const std::string changed = withEnd(made.text, c.by, c.how);
    ASSERT_NE(changed, made.text);
    const CommandResult r = verify("zentar", changed);
    EXPECT_EQ(r.status, 5) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("replay diverged at operation ", 0), 0u) << r.out;
  }
}

// A hand-edited recording of a stopped run ends soon, whatever it claims:
// a key after the end, a run that goes on past its end, a time past any
// clock's reach.
TEST(ReplayEnd, AnEditedRecordingEndsSoon) {
  const Recording made = record("zentar", "500 press space\n550 press pause\n3000 press x\n");
  ASSERT_EQ(made.status, 3);
  // The recording with the time of the first line holding `verb` changed.
  auto timeOf = [&](const std::string& verb, const std::string& time) {
    std::string text = made.text;
    const std::size_t line = text.rfind('\n', text.find(verb)) + 1;
    const std::size_t at = text.find(' ', line) + 1;
    return text.replace(at, text.find(' ', at) - at, time);
  };
  struct Case {
    std::string what;
    std::string recording;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a key days after the end", timeOf(" down x", "9999999999.000"), 5, "the key of line "},
      {"a run that goes on past its end", withEnd(made.text, -500, ""), 5,
       "the run went on past operation "},
      {"a time past the clock's reach", timeOf(" down x", "10000000000.000"), 2, "is too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.recording, made.text);
    const CommandResult r = verify("zentar", c.recording);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
  }
}

// The message names both ends: the replay's own and the recorded one.
TEST(ReplayEnd, TheMessageNamesBothEnds) {
  const Recording made = record("zentar", "", "--time-limit 0.5");
  ASSERT_EQ(made.status, 4);
  const std::string last = made.text.substr(made.text.rfind("\n@") + 2);
  const std::string count = last.substr(0, last.find(' '));
  const long long moved = std::stoll(count) + 500;
  const CommandResult r = verify("zentar", withEnd(made.text, 500, ""));
  EXPECT_EQ(r.out, "replay diverged at operation " + count + ": the run ended at operation " +
                       count + " (time-limit), the recorded one at " + std::to_string(moved) +
                       " (time-limit)\n");
}

// A replay of a recording stopped from outside (a closed window) stops at
// its count, as the window did, and verifies; one that the program ended
// there by itself must end there by itself.
TEST(ReplayEnd, AClosedRecordingStopsAtItsCount) {
  const Recording made = record("zentar", "", "--time-limit 0.5");
  ASSERT_EQ(made.status, 4);
  CommandResult r = verify("zentar", withEnd(made.text, 0, "closed"));
  EXPECT_EQ(r.out, "replay verified\n") << r.err;
  EXPECT_EQ(r.status, 0);
  // Recorded again while it replays, the replay ends closed at the count too.
  const std::string again = tempPath("again.rec");
  r = runCommand(std::string(ZENTAR_BIN) + " --headless --script " +
                 writeTempFile("closed.rec", withEnd(made.text, 0, "closed")) + " --record " +
                 again);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = readFile(again);
  EXPECT_EQ(text.substr(text.rfind(" end ") + 22), "closed\n") << text;
  EXPECT_EQ(verify("zentar", text).out, "replay verified\n");
}

}  // namespace
