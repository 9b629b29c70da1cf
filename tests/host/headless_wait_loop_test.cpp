// The headless host passes over the turns of a wait loop in which nothing can
// happen: the program sees the same times, keys, operation counts and endings
// as when the clock steps one turn at a time, at the cost of a few rests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/common/script.h"
#include "host/headless/headless_host.h"

namespace {

using con::Clocks;

// The host as it was before it passed over turns: every turn of a wait loop
// is one rest of its own.
class TurnByTurnHost : public headless::HeadlessHost {
 public:
  std::uint64_t passOverWaitTurns(Clocks, std::uint64_t) override { return 0; }
};

// What the program saw: each look that found something, when and after how
// many operations, and how the run ended.
struct Seen {
  struct Look {
    std::string what;
    Clocks at;
    std::uint64_t operations;
    bool operator==(const Look&) const = default;
  };
  std::vector<Look> looks;
  Clocks endedAt = 0;
  std::uint64_t operations = 0;
  std::optional<con::RunEnd> stop;
  con::RunEnd ended = con::RunEnd::Program;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  for (const Seen::Look& l : s.looks) {
    *os << "{" << l.what << " at " << l.at << " after " << l.operations << " operations} ";
  }
  *os << "ended at " << s.endedAt << " after " << s.operations << " operations";
  if (s.stop) *os << ", stopped (" << static_cast<int>(*s.stop) << ")";
}

using Body = std::function<void(con::Console&, Seen&)>;

struct Outcome {
  Seen seen;
  std::uint64_t rests = 0;
};

template <typename Host>
Outcome run(const std::string& scriptText, const Body& body, Clocks timeLimit = con::kNever) {
  Host host;
  con::Console console(host, {"TEST    ", false});
  host.attach(console);
  Outcome result;
  for (const common::ScriptEvent& e : common::parseScript(scriptText, "wait.txt").events) {
    common::TimedEvent event;
    event.at = e.at;
    if (e.action == common::ScriptAction::Key) {
      event.key = e.key;
    } else {
      event.action = [&](const con::Screen&) {
        result.seen.looks.push_back({"dump", host.now(), console.operationCount()});
      };
    }
    host.addEvent(std::move(event));
  }
  host.setTimeLimit(timeLimit);
  result.seen.ended = console.run([&](con::Console& c) { body(c, result.seen); });
  result.seen.endedAt = host.now();
  result.seen.operations = console.operationCount();
  result.seen.stop = host.stopReason();
  result.rests = host.rests();
  return result;
}

void look(con::Console& c, Seen& seen, std::string what) {
  seen.looks.push_back({std::move(what), c.now(), c.operationCount()});
}

// Polls until "q"; every key found is a look.
void pollLoop(con::Console& c, Seen& seen) {
  for (;;) {
    const std::string key = c.pollKey();
    if (key.empty()) continue;
    look(c, seen, key);
    if (key == "q") c.endProgram();
  }
}

// A loop of bare dispatch points; the keypad's left arrow is a trap, the
// second press ends the program.
void dispatchLoop(con::Console& c, Seen& seen) {
  c.setTrapHandler(12, [&] {
    look(c, seen, "left");
    if (seen.looks.size() == 2) c.endProgram();
  });
  c.enableTrap(12);
  for (;;) c.dispatchTraps();
}

TEST(HeadlessWaitTurns, PassingOverTurnsChangesNothingTheProgramSees) {
  struct Case {
    std::string name;
    std::string script;
    Body body;
    Clocks timeLimit = con::kNever;
    bool passesOver = true;
  };
  const std::vector<Case> cases = {
      {"a key far off the turns' grid", "2.5 press a\n987654.321 press q\n", pollLoop},
      {"a held key repeats", "100 down a\n3000 up a\n3500.7 press q\n", pollLoop, con::kNever,
       false},
      {"a dump in the middle of the wait", "500.25 dump x.json\n90000 press q\n", pollLoop},
      {"tones tick while the loop waits", "20000 press q\n",
       [](con::Console& c, Seen& s) {
         c.tone(440, 18);
         c.tone(880, 9);
         pollLoop(c, s);
       }},
      {"the time limit", "5000 press q\n", pollLoop, 2 * con::kPitHz + 12345},
      {"the second of waiting after the script", "100 press a\n", pollLoop, con::kNever, false},
      {"a loop that reads the clock: a timeout", "10000 press q\n",
       [](con::Console& c, Seen& s) {
         while (c.pollKey().empty() && c.now() < 5 * con::kPitHz) {
         }
         look(c, s, "timeout");
         c.endProgram();
       },
       con::kNever, false},
      {"a loop that sleeps on the host's clock between its looks", "10000 press q\n",
       [](con::Console& c, Seen& s) {
         Clocks wakeAt = 0;
         for (;;) {
           const std::string key = c.pollKey();
           if (!key.empty()) {
             look(c, s, key);
             c.endProgram();
           }
           wakeAt += con::clocksFromMs(2);
           c.sleepUntil(wakeAt, con::WaitReason::Pace);
         }
       },
       con::kNever, false},
      {"a few empty looks, then the clock", "10000 press q\n",
       [](con::Console& c, Seen& s) {
         for (int i = 0; i < 900; ++i) (void)c.pollKey();
         look(c, s, "done");
         c.endProgram();
       },
       con::kNever, false},
      {"a loop of bare dispatch points", "200 press kp4\n90000.25 press kp4\n", dispatchLoop},
      {"inputLine waits for its line", "50000.5 type hi\\n\n",
       [](con::Console& c, Seen& s) {
         look(c, s, c.inputLine("?"));
         c.endProgram();
       }},
      {"the error prompt waits for a key", "70000.125 press a\n",
       [](con::Console& c, Seen&) { c.stopWithError(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome stepped = run<TurnByTurnHost>(c.script, c.body, c.timeLimit);
    const Outcome passed = run<headless::HeadlessHost>(c.script, c.body, c.timeLimit);
    EXPECT_EQ(passed.seen, stepped.seen);
    if (c.passesOver) {
      EXPECT_LT(passed.rests * 2, stepped.rests);
    } else {
      EXPECT_EQ(passed.rests, stepped.rests);
    }
  }
}

TEST(HeadlessWaitTurns, AKeyFarAwayCostsAFewRests) {
  // Turn by turn, a billion rests of a millisecond each.
  const Outcome r = run<headless::HeadlessHost>("999999999 press q\n", pollLoop);
  ASSERT_EQ(r.seen.looks.size(), 1U);
  EXPECT_EQ(r.seen.looks[0].at, con::clocksFromMs(999'999'999));
  EXPECT_EQ(r.seen.stop, std::nullopt);
  // A virtual second of turns, then the rest at once.
  EXPECT_LT(r.rests, 1010U);
  // Every look the loop would have made is counted: about one a millisecond.
  EXPECT_GT(r.seen.looks[0].operations, 999'000'000U);
}

}  // namespace
