// Verified replays and the Pause key, through the programs' command lines:
// a recording replays as verified, a key moved by one operation diverges,
// bad recordings are refused, and a pause stops the game, its tones and
// its clock.
#include <gtest/gtest.h>

#include <algorithm>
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

const std::string kFixtures = std::string(FIXTURES_DIR) + "/replay/";

CommandResult zentar(const std::string& arguments) {
  return runCommand(std::string(ZENTAR_BIN) + " " + arguments);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::uint64_t stampOf(const std::string& line) {
  return std::stoull(line.substr(1, line.find(' ') - 1));
}

// A recording of the fixture game, made headless.
std::string recordGame() {
  const std::string recording = tempPath("game.rec");
  const CommandResult r =
      zentar("--headless --script " + kFixtures + "game.script --record " + recording);
  EXPECT_EQ(r.status, 0) << r.err;
  return readFile(recording);
}

// The recording with the key events of the line `verb key` (the first such
// line and every event at its count) taken in `by` operations later.
std::string moved(const std::string& recording, const std::string& what, int by) {
  std::vector<std::string> header, body;
  for (const std::string& line : linesOf(recording))
    (line[0] == '#' ? header : body).push_back(line);
  const auto first = std::find_if(body.begin(), body.end(), [&](const std::string& l) {
    return l.find(" " + what) != std::string::npos;
  });
  EXPECT_NE(first, body.end()) << what;
  const std::uint64_t at = stampOf(*first);
  for (std::string& line : body) {
    const bool keyEvent = line.find(" check ") == std::string::npos;
    if (stampOf(line) == at && keyEvent)
      line = "@" + std::to_string(at + by) + line.substr(line.find(' '));
  }
  std::stable_sort(body.begin(), body.end(), [](const std::string& a, const std::string& b) {
    return stampOf(a) < stampOf(b);
  });
  std::string text;
  for (const auto* part : {&header, &body})
    for (const std::string& line : *part) text += line + "\n";
  return text;
}

TEST(ReplayCli, AHeadlessRecordingReplaysAsVerified) {
  const std::string recording = recordGame();
  ASSERT_NE(recording.find(" repeat period"), std::string::npos) << "the held key's repeats";
  ASSERT_NE(recording.find(" end "), std::string::npos);
  const CommandResult r = zentar("--verify " + writeTempFile("game.rec", recording));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "replay verified\n");

  // Replayed with --script and recorded again, the same keys at the same
  // counts with the same checks: only the times may differ.
  const std::string again = tempPath("again.rec");
  EXPECT_EQ(
      zentar("--headless --script " + writeTempFile("game.rec", recording) + " --record " + again)
          .status,
      0);
  auto withoutTimes = [](const std::string& text) {
    std::string out;
    for (const std::string& line : linesOf(text)) {
      if (line[0] == '#') continue;
      const std::size_t time = line.find(' ');
      out += line.substr(0, time) + line.substr(line.find(' ', time + 1)) + "\n";
    }
    return out;
  };
  EXPECT_EQ(withoutTimes(readFile(again)), withoutTimes(recording));
}

TEST(ReplayCli, AKeyMovedByOneOperationDivergesWithTheCount) {
  const std::string recording = recordGame();
  struct Case {
    std::string what;
    int by;
  };
  // The title key one operation later shifts the whole game by one; "Q" one
  // later is read a step later. (A key moved within the wait it came in,
  // where no operation reads it, makes the same game and verifies.)
  for (const Case& c : {Case{"down space", 1}, Case{"down q", 1}}) {
    SCOPED_TRACE(c.what);
    const std::string changed = moved(recording, c.what, c.by);
    ASSERT_NE(changed, recording);
    const CommandResult r = zentar("--verify " + writeTempFile("moved.rec", changed));
    EXPECT_EQ(r.status, 5) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("replay diverged at operation ", 0), 0u) << r.out;
  }
  // Where the key moved, the first check after it names the count.
  const std::string changed = moved(recording, "down space", 1);
  const std::vector<std::string> lines = linesOf(recording);
  const std::uint64_t keyAt =
      stampOf(*std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(" down space") != std::string::npos;
      }));
  const CommandResult r = zentar("--verify " + writeTempFile("moved.rec", changed));
  EXPECT_EQ(r.out, "replay diverged at operation " + std::to_string(keyAt) +
                       ": the screen or state differs from the recording's check\n");
}

TEST(ReplayCli, BadRecordingsAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"@10 0 down a\n@9 0 up a\n", ":2: the operation count goes back: counts never decrease"},
      {"@10 0 down a\n20 up a\n", ":2: a script is stamped throughout"},
      {"@1x 0 down a\n", ":1: the operation count '@1x' is not a whole number"},
      {"@5 0 down a char=300\n", ":1: a character is a number 0-255, not 'char=300'"},
      {"@5 0 check 12345\n", ":1: a hash is 16 hex digits, not '12345'"},
      {"@5 0 end 0123456789abcdef sideways\n", ":1: end takes a hash and how the run ended"},
      {"@5 0 end 0123456789abcdef program\n@6 0 down a\n",
       ":2: the end line must be the last line of a recording"},
      {"@5 0 jump\n", ":1: unknown verb 'jump'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = writeTempFile("bad.rec", c.text);
    for (const std::string& how : {"--verify " + path, "--headless --script " + path}) {
      const CommandResult r = zentar(how);
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(path + c.err), std::string::npos) << r.err;
    }
  }
  // A plain script is not a recording to verify.
  const std::string plain = writeTempFile("plain.script", "500 press space\n");
  const CommandResult r = zentar("--verify " + plain);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("not a recording to verify"), std::string::npos) << r.err;
}

TEST(ReplayCli, ACountNoReplayReachesGivesUpSoon) {
  // A count far ahead of anything the recorded time allows: the replay stops
  // after twice that time and a minute of virtual time, as diverged.
  const CommandResult r = zentar("--verify " + writeTempFile("far.rec",
                                                             "@999999999999 0 down space\n"
                                                             "@999999999999 0 end "
                                                             "0123456789abcdef program\n"));
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.out.rfind("replay diverged at operation ", 0), 0u) << r.out;
  EXPECT_NE(r.err.find("the replay ran twice the recording's time and a minute more"),
            std::string::npos)
      << r.err;
}

// The screen of a dump: everything but its time.
std::string screenOf(const std::string& dump) {
  const std::string json = readFile(dump);
  return json.substr(json.find("\"cursor\""));
}

TEST(ReplayCli, PauseStopsTheGameItsTonesAndItsClock) {
  const std::string early = tempPath("early.json"), late = tempPath("late.json"),
                    after = tempPath("after.json"), toneLog = tempPath("tones.csv");
  std::string script = readFile(kFixtures + "pause.script");
  for (const auto& [mark, path] :
       {std::pair{"@EARLY@", early}, {"@LATE@", late}, {"@AFTER@", after}})
    script.replace(script.find(mark), std::string(mark).size(), path);
  const CommandResult r = zentar("--headless --time-limit 6 --tone-log " + toneLog + " --script " +
                                 writeTempFile("pause.script", script));
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_EQ(screenOf(early), screenOf(late)) << "the screen changed during the pause";

  // The title key's tone of 66 ticks began at tick 291; the pause stopped it
  // at 550 ms (tick 320) and it goes on for its 37 remaining ticks at
  // 3550 ms (tick 2068).
  const std::vector<std::string> tones = linesOf(readFile(toneLog));
  ASSERT_GE(tones.size(), 5u);
  EXPECT_EQ(std::vector(tones.begin() + 1, tones.begin() + 5),
            (std::vector<std::string>{"291,start,397,66", "320,stop,,", "2068,start,397,37",
                                      "2105,stop,,"}));

  // No catch-up: three seconds after the pause ended the game is where a
  // game never paused is at two seconds, and the "." that ended the pause
  // never reached it.
  const std::string unpaused = tempPath("unpaused.json");
  zentar("--headless --time-limit 2 --dump " + unpaused + " --script " +
         writeTempFile("title.script", "500 press space\n"));
  const std::string resumed = tempPath("resumed.json");
  zentar("--headless --time-limit 5 --dump " + resumed + " --script " +
         writeTempFile("pause.script", "500 press space\n550 press pause\n3550 press period\n"));
  EXPECT_EQ(screenOf(resumed), screenOf(unpaused));
}

TEST(ReplayCli, CtrlNumLockPausesAsPauseDoes) {
  const std::string viaPause = tempPath("pause.json"), viaCtrl = tempPath("ctrl.json");
  zentar("--headless --time-limit 5 --dump " + viaPause + " --script " +
         writeTempFile("a.script", "500 press space\n550 press pause\n3550 press x\n"));
  zentar("--headless --time-limit 5 --dump " + viaCtrl + " --script " +
         writeTempFile("b.script",
                       "500 press space\n550 down lctrl\n550 press numlock\n550 up lctrl\n"
                       "3550 press x\n"));
  EXPECT_EQ(screenOf(viaPause), screenOf(viaCtrl));
}

}  // namespace

namespace {

// Keys that come long after the program began to wait (the headless host
// passes over the wait's turns) still take effect at their counts in the
// replay, which passes over turns only up to them.
TEST(ReplayCli, KeysFarIntoAWaitReplayAtTheirCounts) {
  const std::string script =
      writeTempFile("far.script", "5000 press space\n9000 press period\n60000 press q\n");
  const std::string recording = tempPath("far.rec");
  EXPECT_EQ(zentar("--headless --script " + script + " --record " + recording).status, 3);
  const CommandResult r = zentar("--verify " + recording);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "replay verified\n");
}

// The shooter's keys reach its traps at their counts too; a key taken in a
// pass later makes the replay differ.
TEST(ReplayCli, AShooterRecordingReplaysAsVerified) {
  const std::string recording = tempPath("shooter.rec");
  const CommandResult made =
      runCommand(std::string(VELDRAK_BIN) + " --headless --script " + FIXTURES_DIR +
                 "/veldrak/every-key.script --record " + recording);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string text = readFile(recording);
  CommandResult r = runCommand(std::string(VELDRAK_BIN) + " --verify " + recording);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "replay verified\n");
  r = runCommand(std::string(VELDRAK_BIN) + " --verify " +
                 writeTempFile("late.rec", moved(text, "down kp4", 5000)));
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.out.find("replay diverged at operation "), std::string::npos) << r.out;
}

}  // namespace
