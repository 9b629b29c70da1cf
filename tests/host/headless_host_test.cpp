// The headless host's clock, key events, typematic repeat and endings, run
// in-process through headless::runHeadlessProgram with small programs of their own.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/test_access.h"
#include "host/common/typematic.h"
#include "host/headless/headless_run.h"
#include "tests/support/headless_test_support.h"

namespace {

using con::clocksFromMs;
using headless_test::readFile;
using headless_test::writeTempFile;

// Each test hands a small lambda to the headless host as its program, then checks the exit status,
// the text on standard error, and whatever the lambda stored through its captures. runInProcess is
// the common path: it puts the script in a temporary file, runs the body on the virtual clock and
// collects both results here. Many bodies loop without an exit of their own, so those runs end
// only when the host stops them, and the tests check which reason it gave.
struct InProcessRun {
  int status;
  std::string err;
};

InProcessRun runInProcess(const std::string& script, const headless::HeadlessBody& body,
                          std::optional<double> timeLimit = std::nullopt,
                          std::optional<std::string> dump = std::nullopt) {
  headless::RunFiles files;
  // An empty script leaves files.script unset, so the run has no script at all rather than an
  // empty one.
  if (!script.empty()) files.script = writeTempFile("script.txt", script);
  files.timeLimitSeconds = timeLimit;
  files.dump = dump;
  // GoogleTest allows one stderr capture at a time, so the matching GetCapturedStderr below has to
  // run before the next call of this function.
  testing::internal::CaptureStderr();
  const int status = headless::runHeadlessProgram("test", {"TEST    ", true}, files, body);
  return {status, testing::internal::GetCapturedStderr()};
}

// Keys the buffer holds, as scan codes.
std::vector<int> takeScanCodes(con::Console& c) {
  std::vector<int> codes;
  // Popping empties the buffer, so a second call reports only keys that arrived since the first.
  while (const auto entry = con::testing::access(c).keyBuffer().pop())
    codes.push_back(entry->scanCode);
  return codes;
}

TEST(HeadlessTypematic, RepeatsAfterTheDelayThenEveryPeriod) {
  common::TypematicRepeat repeat;
  EXPECT_EQ(repeat.nextRepeatAt(), con::kNever);
  repeat.pressed({30, false}, 1000);
  EXPECT_EQ(repeat.nextRepeatAt(), 1000 + clocksFromMs(500));
  for (int i = 0; i < 3; ++i) {
    // The start time 1000 is in clocks, not milliseconds. Each takeRepeat moves the next repeat on
    // by one period: 500 ms after the press, then 592, then 684. The period is converted to clocks
    // first and then multiplied, so the expected value carries the same rounding at every step.
    EXPECT_EQ(repeat.nextRepeatAt(), 1000 + clocksFromMs(500) + i * clocksFromMs(92));
    EXPECT_EQ(repeat.takeRepeat(), (con::PcKey{30, false}));
  }
  repeat.released({48, false});  // another key: the repeat goes on
  EXPECT_NE(repeat.nextRepeatAt(), con::kNever);
  repeat.released({30, false});
  EXPECT_EQ(repeat.nextRepeatAt(), con::kNever);
}

TEST(HeadlessTypematic, AHeldKeyRepeatsOnTheVirtualClock) {
  struct Case {
    std::string script;
    std::vector<int> keys;  // in the buffer at 1000 ms
  };
  // In the first case the next repeat would fall at 868 ms, after the release at 800. In the
  // third, b takes the repeat over from a at 100 ms and would first repeat at 600, but is released
  // at 200; a is still down and does not start repeating again.
  const std::vector<Case> cases = {
      // The press, then repeats at 500, 592, 684 and 776 ms.
      {"0 down a\n800 up a\n", {30, 30, 30, 30, 30}},
      {"0 down a\n500 up a\n", {30}},  // released as the first repeat falls due
      // Only the last key pressed repeats; releasing it ends the repeat.
      {"0 down a\n100 down b\n200 up b\n", {30, 48}},
      {"0 press a\n", {30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<int> keys;
    const InProcessRun r =
        runInProcess(c.script, [&](con::Console& console, headless::HeadlessHost&) {
          // A Pace wait does not count towards the second of key waits that ends a run, so the
          // body gets to 1000 ms and can look at the buffer itself.
          console.sleepUntil(clocksFromMs(1000), con::WaitReason::Pace);
          keys = takeScanCodes(console);
        });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(HeadlessHost, EventsTakeEffectOnceTheClockReachesThem) {
  std::vector<std::pair<std::int64_t, int>> seen;  // ms, scan code
  runInProcess("0 press a\n250 press b\n250.5 press c\n", [&](con::Console& console,
                                                              headless::HeadlessHost& host) {
    while (seen.size() < 3) {
      for (int code : takeScanCodes(console)) {
        seen.emplace_back(con::usFromClocks(host.now()), code);
      }
      // The sleep has no deadline and returns when an event arrives, so the loop looks at the
      // buffer again after each one. The size is checked a second time because no event is left to
      // end a sleep once the third key is in.
      if (seen.size() < 3)
        con::testing::access(console).host().sleepUntil(con::kNever, con::WaitReason::Pace);
    }
  });
  // The times compared are microseconds: 250.5 ms becomes 250'500, which shows that a fraction of
  // a millisecond in a script is kept.
  const std::vector<std::pair<std::int64_t, int>> expected = {
      {0, 30}, {250'000, 48}, {250'500, 46}};
  EXPECT_EQ(seen, expected);
}

TEST(HeadlessEndings, StatusAndMessageForEachWayARunEnds) {
  auto pollForever = [](con::Console& console, headless::HeadlessHost&) {
    for (;;) (void)console.pollKey();
  };
  struct Case {
    std::string name;
    std::string script;
    headless::HeadlessBody body;
    std::optional<double> timeLimit;
    int status;
    std::string err;
  };
  // Without a time limit, a waiting program is stopped one second after the last scripted event,
  // or after the start if there is none: 700 + 1000 gives 1700 ms. A limit of 0.25 s comes before
  // that second is over and gives status 4 instead of 3.
  const std::vector<Case> cases = {
      {"the program ends", "", [](con::Console& c, headless::HeadlessHost&) { c.endProgram(); },
       std::nullopt, 0, ""},
      {"a run-time error", "", [](con::Console& c, headless::HeadlessHost&) { c.setCursor(0, 1); },
       std::nullopt, 3, "ms: waiting for input\n"},  // the key prompt waits
      {"waiting from the start", "", pollForever, std::nullopt, 3,
       "stopped at 1000 ms: waiting for input\n"},
      {"waiting after the last event", "0 press a\n700 press b\n", pollForever, std::nullopt, 3,
       "stopped at 1700 ms: waiting for input\n"},
      {"inputLine waiting", "", [](con::Console& c, headless::HeadlessHost&) { c.inputLine("?"); },
       std::nullopt, 3, "stopped at 1000 ms: waiting for input\n"},
      {"the time limit first", "", pollForever, 0.25, 4, "stopped at 250 ms: time limit reached\n"},
      {"a bad script", "0 press nokey\n", pollForever, std::nullopt, 2, "unknown key 'nokey'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InProcessRun r = runInProcess(c.script, c.body, c.timeLimit);
    EXPECT_EQ(r.status, c.status);
    // For a bad script and for the run-time error only a part of the message is given, so it is
    // searched for. The other cases must match whole, which also means that a normal ending prints
    // nothing.
    if (c.status == 2 || c.err.rfind("ms:", 0) == 0) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err);
    }
  }
}

TEST(HeadlessEndings, OnlyAContinuousSecondOfKeyWaitsStopsTheRun) {
  // 600 ms of key waits, 1 ms of pace, again and again: never a whole second.
  const InProcessRun r = runInProcess(
      "",
      [](con::Console& console, headless::HeadlessHost& host) {
        // If the key waits were added up across the pace, the run would stop with status 3 in the
        // second pass, at 1001 ms. As each pace starts the count again, passes of 601 ms go on
        // until the limit falls inside the ninth.
        for (;;) {
          console.sleepUntil(host.now() + clocksFromMs(600), con::WaitReason::Key);
          console.sleepUntil(host.now() + clocksFromMs(1), con::WaitReason::Pace);
        }
      },
      5.0);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "stopped at 5000 ms: time limit reached\n");
}

TEST(HeadlessEndings, AKeyHeldPastTheScriptStillStops) {
  const InProcessRun r =
      runInProcess("0 down a\n", [](con::Console& console, headless::HeadlessHost&) {
        // The held key goes on repeating from 500 ms, but the second is counted from the script's
        // last event, at 0 ms; repeats do not put the ending off.
        for (;;) (void)console.pollKey();
      });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "stopped at 1000 ms: waiting for input\n");
}

TEST(HeadlessEndings, TheFinalDumpNamesTheEnding) {
  struct Case {
    headless::HeadlessBody body;
    std::optional<double> timeLimit;
    std::string ended;
  };
  auto wait = [](con::Console& c, headless::HeadlessHost&) { c.inputLine(""); };
  // The same waiting body gives two endings: with no limit the second of waiting runs out, while a
  // limit of 0.5 s cuts it short.
  const std::vector<Case> cases = {
      {[](con::Console& c, headless::HeadlessHost&) { c.endProgram(); }, std::nullopt,
       "\"ended\": \"program\""},
      {wait, std::nullopt, "\"ended\": \"input\""},
      {wait, 0.5, "\"ended\": \"time-limit\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ended);
    const std::string dump = headless_test::tempPath("end.json");
    runInProcess("", c.body, c.timeLimit, dump);
    EXPECT_NE(readFile(dump).find(c.ended), std::string::npos);
  }
}

TEST(HeadlessEndings, NothingRunsWhenAnOutputCannotBeCreated) {
  bool ran = false;
  const InProcessRun r = runInProcess("0 dump /nonexistent/dir/d.json\n",
                                      [&](con::Console&, headless::HeadlessHost&) { ran = true; });
  // The script's dump path is tried before the body starts, so the run fails with the script's
  // line number while `ran` is still false.
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(ran);
  EXPECT_NE(r.err.find("script.txt:1: cannot write /nonexistent/dir/d.json"), std::string::npos)
      << r.err;
}

}  // namespace

// --- Wait loops of bare dispatch points ---------------------------------------

namespace {

// Bounds the loops below, so that a host that never rests fails rather than
// hangs: far more turns than any of them needs.
constexpr int kManyTurns = 10'000'000;

}  // namespace

// A loop that only dispatches rests as a pollKey loop does, so virtual time
// moves: the scripted key arrives and its handler runs at its time.
TEST(HeadlessWaitLoops, BareDispatchPointsLetScriptedKeysArrive) {
  bool ran = false;
  // No clock reading is negative, so -1 can only mean that the handler did not run.
  con::Clocks ranAt = -1;
  const InProcessRun r =
      runInProcess("50 press kp4\n", [&](con::Console& c, headless::HeadlessHost&) {
        c.setTrapHandler(12, [&] {
          ran = true;
          ranAt = c.now();
        });
        c.enableTrap(12);
        for (int turn = 0; turn < kManyTurns && !ran; ++turn) c.dispatchTraps();
      });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranAt, clocksFromMs(50));
}

TEST(HeadlessWaitLoops, BareDispatchPointsEndAtTheTimeLimitOrForWantOfInput) {
  struct Case {
    std::string script;
    std::optional<double> timeLimit;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"", 0.2, 4, "stopped at 200 ms: time limit reached\n"},
      {"", std::nullopt, 3, "stopped at 1000 ms: waiting for input\n"},
      // A key no trap takes is no reason to go on waiting.
      {"100 press a\n", std::nullopt, 3, "stopped at 1100 ms: waiting for input\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const InProcessRun r = runInProcess(
        c.script,
        [&](con::Console& console, headless::HeadlessHost&) {
          console.enableTrap(12);
          for (int turn = 0; turn < kManyTurns; ++turn) console.dispatchTraps();
          // The host's stop leaves the loop from inside dispatchTraps, so this line is reached
          // only if all the turns pass without one.
          ADD_FAILURE() << "the loop ran out";
        },
        c.timeLimit);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

// A shooter pass has other operations between its dispatch points: it never
// rests, and virtual time stands still.
TEST(HeadlessWaitLoops, DispatchPointsBetweenOperationsNeverRest) {
  con::Clocks at = -1;
  const InProcessRun r = runInProcess("", [&](con::Console& c, headless::HeadlessHost&) {
    c.setTrapHandler(12, [] {});
    c.enableTrap(12);
    for (int pass = 0; pass < 100; ++pass) {
      // 999 dispatches in a row are not enough to bring a rest, and the setTrapHandler after them
      // starts the row again. So 99'900 dispatches in all leave the clock at 0.
      for (int step = 0; step < 999; ++step) c.dispatchTraps();
      c.setTrapHandler(12, [] {});
    }
    at = c.now();
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(at, 0);
}
