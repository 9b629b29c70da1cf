// Every recording a headless run writes verifies: random scripts from a
// seeded generator (the same scripts in every run), in both games, recorded
// and then replayed with --verify in this process. The keys land at every
// kind of wait the games have: the title, play and its tones, held keys that
// repeat, a pause (also one from the first operation on), the replay
// question, the error prompt after a Ctrl+C break there; keys that type
// nothing (Shift, Ctrl, Alt, the locks) among them, some the last key of
// the run; the runs end by the program, waiting for input, or at a time
// limit. One that a headless run stopped, played again and recorded, is
// the same recording to the byte.
//
// REPLAY_PROPERTY_SCRIPTS=N runs N scripts a game instead of the few here
// (and REPLAY_PROPERTY_SEED=S starts from another seed): the long mode of
// the fuzz runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/headless/headless_run.h"
#include "tests/support/headless_test_support.h"
#include "veldrak/shooter.h"
#include "zentar/dodge.h"

namespace {

using headless_test::readFile;
using headless_test::tempPath;
using headless_test::writeTempFile;

struct Game {
  std::string name;
  con::ProgramInfo info;
  std::function<void(con::Console&)> body;
  std::vector<std::string> keys;  // the keys it reads
  int scripts;                    // how many scripts by default
};

const std::vector<std::string> kAnyKey = {"a",          "q",
                                          "y",          "n",
                                          "z",          "0",
                                          "9",          "escape",
                                          "minus",      "equals",
                                          "backspace",  "tab",
                                          "lbracket",   "enter",
                                          "lctrl",      "semicolon",
                                          "apostrophe", "grave",
                                          "lshift",     "backslash",
                                          "comma",      "period",
                                          "slash",      "rshift",
                                          "kpmultiply", "lalt",
                                          "space",      "capslock",
                                          "f1",         "f10",
                                          "numlock",    "scrolllock",
                                          "kp0",        "kp5",
                                          "kpminus",    "kpplus",
                                          "kpperiod",   "isobackslash",
                                          "kpenter",    "rctrl",
                                          "kpdivide",   "ralt",
                                          "home",       "up",
                                          "pgup",       "left",
                                          "right",      "end",
                                          "down",       "pgdn",
                                          "insert",     "delete"};
const std::vector<std::string> kTypeNothing = {"lshift", "rshift",   "lctrl",   "rctrl",     "lalt",
                                               "ralt",   "capslock", "numlock", "scrolllock"};
const std::string kTypable = "abqyznQYNF,.;' 0123456789!?";

// A script of random keys, times in whole and part milliseconds.
struct Generated {
  std::string script;
  std::optional<double> timeLimit;
};

Generated generate(std::mt19937_64& random, const Game& game) {
  auto below = [&](std::uint64_t n) { return static_cast<int>(random() % n); };
  auto pick = [&](const std::vector<std::string>& from) { return from[below(from.size())]; };
  std::vector<std::pair<std::int64_t, std::string>> lines;  // microseconds, line
  std::int64_t t = 0;
  // Keys before the first operation, a pause among them: the pause begins
  // where they are taken in, and the keys after it come inside it.
  if (below(8) == 0) {
    lines.push_back({0, "press " + pick(kAnyKey)});
    lines.push_back({0, "press pause"});
  }
  // Most games are started: the title's key, early or after a long wait.
  if (below(8) != 0) {
    t = below(3) == 0 ? 1000 * (1000 + below(5000)) : 1000 * below(900);
    lines.push_back({t, "press space"});
  }
  const int events = below(24);
  for (int i = 0; i < events; ++i) {
    switch (below(4)) {
      case 0:
        t += below(2000);  // together, or in one wait
        break;
      case 1:
      case 2:
        t += 1000 * below(700);  // a step or a few
        break;
      default:
        t += 1000 * (700 + below(6000));  // past waits the host passes over
    }
    const int kind = below(20);
    if (kind < 6) {
      lines.push_back({t, "press " + pick(game.keys)});
    } else if (kind < 9) {
      lines.push_back({t, "press " + pick(kAnyKey)});
    } else if (kind < 12) {
      lines.push_back({t, "press " + pick(kTypeNothing)});
    } else if (kind < 14) {
      // Held long enough to repeat, or not; among other keys.
      const std::string key = pick(below(2) ? game.keys : kTypeNothing);
      lines.push_back({t, "down " + key});
      // Released, or held to the end of the script.
      if (below(4) != 0) lines.push_back({t + 1000 * below(1500), "up " + key});
    } else if (kind < 16) {
      std::string text;
      for (int n = 1 + below(5); n > 0; --n) text += kTypable[below(kTypable.size())];
      if (below(3) == 0) text += "\\n";
      lines.push_back({t, "type " + text});
    } else if (kind < 17) {
      // The replay question: an answer, or a break that ends at the prompt.
      const int answer = below(4);
      lines.push_back({t, answer == 0   ? "type y\\n"
                          : answer == 1 ? "type n\\n"
                          : answer == 2 ? "type Q"
                                        : "down lctrl"});
      if (answer == 3) {
        lines.push_back({t + 20, "press c"});
        lines.push_back({t + 40, "up lctrl"});
      }
    } else if (kind < 18) {
      lines.push_back({t, "press pause"});
    } else {
      lines.push_back({t, "press " + pick(kTypeNothing)});
      lines.push_back({t, "press " + pick(kTypeNothing)});
    }
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Generated g;
  for (const auto& [us, line] : lines) {
    char time[32];
    std::snprintf(time, sizeof time, "%lld.%03lld", static_cast<long long>(us / 1000),
                  static_cast<long long>(us % 1000));
    g.script += std::string(time) + " " + line + "\n";
  }
  if (below(3) == 0) g.timeLimit = (100 + below(25000)) / 1000.0;
  return g;
}

// A headless run in this process, its output and errors in a file.
struct Outcome {
  int status = -1;
  std::string output;
};

Outcome runQuietly(const Game& game, const headless::RunFiles& files) {
  const std::string path = tempPath("output.txt");
  std::fflush(stdout);
  std::fflush(stderr);
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int savedOut = ::dup(1), savedErr = ::dup(2);
  ::dup2(out, 1);
  ::dup2(out, 2);
  Outcome o;
  o.status = headless::runHeadlessProgram(
      game.name, game.info, files, [&](con::Console& c, headless::HeadlessHost&) { game.body(c); });
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  ::close(out);
  o.output = readFile(path);
  std::remove(path.c_str());
  return o;
}

int fromEnvironment(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : otherwise;
}

class ReplayProperty : public testing::TestWithParam<int> {};

TEST_P(ReplayProperty, EveryRecordingOfARandomScriptVerifies) {
  const std::vector<Game> games = {
      {"zentar",
       zentar::dodgingGameInfo(),
       zentar::runDodgingGame,
       {"comma", "period", "q", "f"},
       400},
      {"veldrak",
       veldrak::shooterInfo(),
       veldrak::runShooter,
       {"kp4", "kp6", "kp8", "kp2", "ralt"},
       16},
  };
  const Game& game = games[GetParam()];
  const int scripts = fromEnvironment("REPLAY_PROPERTY_SCRIPTS", game.scripts);
  const int seed = fromEnvironment("REPLAY_PROPERTY_SEED", 18);
  std::mt19937_64 random(static_cast<std::uint64_t>(seed) * 2 + GetParam());
  std::map<std::string, int> ends;
  for (int n = 0; n < scripts; ++n) {
    const Generated g = generate(random, game);
    SCOPED_TRACE(game.name + " script " + std::to_string(n) + " of seed " + std::to_string(seed) +
                 (g.timeLimit ? ", --time-limit " + std::to_string(*g.timeLimit) : "") + ":\n" +
                 g.script);
    headless::RunFiles made;
    made.script = writeTempFile("random.script", g.script);
    made.record = tempPath("random.rec");
    made.timeLimitSeconds = g.timeLimit;
    const Outcome recorded = runQuietly(game, made);
    ASSERT_TRUE(recorded.status == 0 || recorded.status == 3 || recorded.status == 4)
        << recorded.status << ": " << recorded.output;
    const std::string recording = readFile(*made.record);
    const std::string how = recording.substr(recording.rfind(' ') + 1);
    ++ends[how.substr(0, how.size() - 1)];

    headless::RunFiles replayed;
    replayed.script = made.record;
    replayed.verify = true;
    const Outcome verified = runQuietly(game, replayed);
    ASSERT_EQ(verified.output, "replay verified\n") << *made.record;
    ASSERT_EQ(verified.status, 0);
    // A stopped run replays on its own clock: recorded again, the same
    // recording, times and all.
    if (how != "program\n") {
      headless::RunFiles again;
      again.script = made.record;
      again.record = tempPath("again.rec");
      EXPECT_EQ(runQuietly(game, again).status, recorded.status);
      ASSERT_EQ(readFile(*again.record), recording) << *made.record;
      std::remove(again.record->c_str());
    }
    std::remove(made.script->c_str());
    std::remove(made.record->c_str());
  }
  std::string counts;
  for (const auto& [how, count] : ends) counts += " " + how + " " + std::to_string(count);
  std::printf("%s: %d recordings verified, ended by%s\n", game.name.c_str(), scripts,
              counts.c_str());
}

INSTANTIATE_TEST_SUITE_P(BothGames, ReplayProperty, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& param) {
                           return param.param == 0 ? std::string("zentar") : std::string("veldrak");
                         });

}  // namespace
