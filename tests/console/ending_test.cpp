/*
 * Runs small programs on the headless host and checks what each leaves behind when it ends by
 * endProgram, an error, a break or a stop from the host. ProgramRun joins one host to one console,
 * returns what Console::run returns, and keeps what the host was shown and told at the ending.
 * Keys are scripted by virtual time before the program starts, so host.now() afterwards tells
 * which key or limit ended a wait. The screen kept at the ending can differ from the console's
 * final one, because the text mode is put back in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "console/errors.h"
#include "console/test_access.h"
#include "host/headless/headless_host.h"
#include "tests/console/text_test_keys.h"

namespace {

using con::Clocks;
using con::RunEnd;
using texttest::rowTrimmed;
using texttest::Typist;
namespace key = texttest::key;

// 31 characters, so it takes a single row in 80 columns and in the 40 of mode 7; the row numbers
// expected below count on that.
constexpr const char* kPrompt = "Hit any key to return to system";

// A host whose standard input or output is not the console.
class RedirectedHost : public headless::HeadlessHost {
 public:
  // With this answer an error ends the run without the prompt, so a test needs no scripted key to
  // get back from it.
  bool consoleIsInteractive() override { return false; }
};

// One program run on the headless host.
template <typename Host = headless::HeadlessHost>
struct ProgramRun {
  // The ending callback holds `this`, so a run has to stay where it was built. The default program
  // has line numbers; its name appears in reports as ZENTAR, padded to eight characters.
  explicit ProgramRun(con::ProgramInfo info = {"zentar", true}) : console(host, std::move(info)) {
    host.attach(console);
    host.onProgramEnding = [this](const con::Screen& screen, RunEnd how) {
      // A copy, because the console goes on to change its own screen when it returns to the text
      // mode.
      atEnding = screen;
      endingTold = how;
    };
  }
  RunEnd operator()(const std::function<void(con::Console&)>& program) {
    return console.run(program);
  }
  std::string row(int r) const { return rowTrimmed(console.screen(), r); }
  double seconds() { return static_cast<double>(host.now()) / static_cast<double>(con::kPitHz); }

  // Declared before the console, which is constructed with a reference to it: members are built in
  // this order and destroyed in reverse.
  Host host;
  con::Console console;
  con::Screen atEnding;
  // Empty until the host is told, so a comparison with any RunEnd fails if the call never came.
  std::optional<RunEnd> endingTold;  // what Host::programEnding was told
};

// Cuts the fraction off, where con::clocksFromMs rounds up: ms(1) is 1193 clocks, not 1194. Whole
// half seconds come out the same both ways, 500 ms being 596591 clocks.
Clocks ms(double t) {
  return static_cast<Clocks>(t * static_cast<double>(con::kPitHz) / 1000.0);
}

TEST(ErrorMessage, NamesTheErrorsOfTheConsole) {
  struct Case {
    std::int16_t number;
    const char* message;
  };
  // The last five numbers have no text of their own, zero and a negative one among them, and share
  // one message.
  const Case cases[] = {
      {5, "Illegal function call"}, {6, "Overflow"},           {7, "Out of memory"},
      {11, "Division by zero"},     {0, "Unprintable error"},  {1, "Unprintable error"},
      {255, "Unprintable error"},   {-1, "Unprintable error"},
  };
  for (const auto& c : cases) EXPECT_EQ(con::errorMessage(c.number), c.message) << c.number;
}

TEST(ErrorReport, NamesTheSourceLineInAProgramWithLineNumbers) {
  ProgramRun run;
  Typist(run.host, 2000).type("a");
  con::Loc failing;
  const RunEnd kind = run([&](con::Console& c) {
    c.setCursor(5, 10);
    c.printString("SCORE");
    // Taken inside the program and passed on explicitly, so that the line expected in the report
    // is known here whatever line the stopWithError call is on.
    failing = con::Loc::current();
    c.stopWithError(6, failing);
  });
  EXPECT_EQ(kind, RunEnd::Program);
  const std::regex report("Overflow in line " + std::to_string(failing.line()) +
                          " of module ZENTAR   at address [0-9A-F]{4}:[0-9A-F]{4}");
  // Column 10 leaves nine blanks before the text. The report starts on the row below, and one
  // blank row separates it from the prompt.
  EXPECT_EQ(run.row(5), "         SCORE");
  EXPECT_TRUE(std::regex_match(run.row(6), report)) << run.row(6);
  EXPECT_EQ(run.row(7), "");
  EXPECT_EQ(run.row(8), kPrompt);
  // The key is taken and not shown: the prompt's last line end follows it.
  EXPECT_EQ(run.row(9), "");
  EXPECT_EQ(run.console.screen().cursorRow, 9);
  EXPECT_EQ(run.console.screen().cursorColumn, 1);
  EXPECT_TRUE(con::testing::access(run.console).keyBuffer().empty());
  // The run cannot have ended before the key at 2000 ms came.
  EXPECT_GE(run.host.now(), ms(2000));
  // The text mode was never left: the last screen stands, the cursor mark
  // comes back.
  EXPECT_EQ(run.console.screen().mode, con::ScreenMode::Text);
  EXPECT_TRUE(run.console.screen().programEnded);
  // The host was shown the screen after the key, with the prompt still on it.
  EXPECT_EQ(rowTrimmed(run.atEnding, 8), kPrompt);
}

TEST(ErrorReport, SaysNoLineNumberInAProgramWithout) {
  ProgramRun run({"VELDRAK ", false});
  Typist(run.host, 2000).type("a");
  run([](con::Console& c) { c.stopWithError(5); });
  const std::regex report(
      "Illegal function call in line No line number in module VELDRAK  at address "
      "[0-9A-F]{4}:[0-9A-F]{4}");
  // 84 characters: the report wraps onto the next row like printed text.
  const std::string text = run.row(2) + run.row(3);
  EXPECT_EQ(run.row(1), "");
  EXPECT_EQ(run.row(2).size(), 80u);
  EXPECT_TRUE(std::regex_match(text, report)) << text;
  EXPECT_EQ(run.row(5), kPrompt);
}

// The address depends on the place passed in and not on the error number: two numbers at one place
// agree, two places in one file differ only behind the colon.
TEST(ErrorReport, TheSameStepAlwaysGivesTheSameAddress) {
  auto addressOf = [](std::int16_t number, const con::Loc& where) {
    ProgramRun<RedirectedHost> run;
    run([&](con::Console& c) { c.stopWithError(number, where); });
    // With the default program the whole report fits row 2: an Overflow at a three-digit line
    // takes 60 characters. Its last nine are the address, four digits, a colon and four digits.
    const std::string report = run.row(2);
    return report.substr(report.size() - 9);
  };
  const con::Loc first = con::Loc::current();
  const con::Loc second = con::Loc::current();
  EXPECT_EQ(addressOf(6, first), addressOf(11, first));
  EXPECT_NE(addressOf(6, first), addressOf(6, second));
  // One segment per source file.
  EXPECT_EQ(addressOf(6, first).substr(0, 4), addressOf(6, second).substr(0, 4));
}

TEST(ErrorReport, AnErrorInsideATrapHandlerNamesTheHandlersStep) {
  ProgramRun run;
  con::Loc failing;
  run.console.setTrapHandler(11, [&] {
    failing = con::Loc::current();
    run.console.stopWithError(11, failing);
  });
  run.console.enableTrap(11);
  // Given straight to the keyboard before the run, so the press is already waiting at the
  // program's first dispatch point.
  con::testing::access(run.console).keyboard().keyEvent({key::kp8, con::KeyAction::Press, {}});
  Typist(run.host, 2000).type("a");
  run([](con::Console& c) {
    // The loop has no way out of its own; the error raised in the handler has to end the run from
    // inside dispatchTraps.
    for (;;) c.dispatchTraps();
  });
  EXPECT_EQ(run.row(2).rfind("Division by zero in line " + std::to_string(failing.line()) + " ", 0),
            0u)
      << run.row(2);
}

TEST(ErrorPrompt, KeysBeforeThePauseAndCapturedKeysDoNotEndTheWait) {
  ProgramRun run({"VELDRAK ", false});
  int handlerRuns = 0;
  run.console.setTrapHandler(11, [&] { ++handlerRuns; });
  run.console.enableTrap(11);
  Typist(run.host, 50).type("x");         // during the pause: emptied away
  Typist(run.host, 600).press(key::kp8);  // captured by the armed trap
  Typist(run.host, 900).type("q");        // this one ends the wait
  const RunEnd kind = run([](con::Console& c) { c.stopWithError(6); });
  EXPECT_EQ(kind, RunEnd::Program);
  // The lower bound shows that neither earlier key ended the wait, the upper one that the third
  // did so promptly.
  EXPECT_GE(run.host.now(), ms(900));
  EXPECT_LT(run.host.now(), ms(950));
  // The armed trap takes the key out of the typed ones, yet its handler does not run while the
  // prompt waits.
  EXPECT_EQ(handlerRuns, 0);
  EXPECT_EQ(run.row(4), kPrompt);
  EXPECT_EQ(run.row(5), "");
}

TEST(ErrorPrompt, IsLeftOutWhenTheConsoleIsNotInteractive) {
  ProgramRun<RedirectedHost> run;
  const RunEnd kind = run([](con::Console& c) { c.stopWithError(7); });
  EXPECT_EQ(kind, RunEnd::Program);
  // Neither the pause before the prompt nor the wait for a key takes place, so the clock has not
  // moved at all.
  EXPECT_EQ(run.host.now(), 0);
  EXPECT_EQ(run.row(2).rfind("Out of memory in line ", 0), 0u);
  EXPECT_EQ(run.row(3), "");
  EXPECT_EQ(run.row(4), "");
  // Only the report's own line end follows it: from row 2 the cursor goes to the start of row 3.
  EXPECT_EQ(run.console.screen().cursorRow, 3);
}

TEST(ErrorPrompt, AHostStopWhileItWaitsStillEndsTheProgram) {
  ProgramRun run({"VELDRAK ", false});
  const RunEnd kind = run([](con::Console& c) {
    c.setScreenMode(7);
    c.tone(440, 18);
    c.stopWithError(6);
  });
  // Nothing left in the script: the headless host gives up waiting.
  EXPECT_EQ(kind, RunEnd::Input);
  // The stop came during the prompt, so the host still sees the picture; the text mode returns
  // only after the host has been told.
  EXPECT_EQ(run.atEnding.mode, con::ScreenMode::Raster);
  EXPECT_EQ(run.console.screen().mode, con::ScreenMode::Text);
  EXPECT_TRUE(run.console.screen().programEnded);
  EXPECT_EQ(con::testing::access(run.console).tonePlayer().nextTickAt(), con::kNever);
}

// The report in mode 7 is the same text drawn into the picture, left
// standing until the key is pressed; only then does the text mode come back.
TEST(ErrorReport, OverTheRasterScreenIsBlankedOnlyAfterTheKey) {
  // One place for both error runs, since the address in the report follows from it.
  const con::Loc failing = con::Loc::current();
  std::string reportText;
  {
    ProgramRun<RedirectedHost> text({"VELDRAK ", false});
    text([&](con::Console& c) { c.stopWithError(6, failing); });
    // This report has 71 characters, so in 80 columns it all stands on row 2 and row 3 adds
    // nothing. In mode 7 the same text fills row 2 and 31 columns of row 3.
    reportText = text.row(2) + text.row(3);
  }
  // The same text printed by hand: the report on rows 2-3 (40 columns), the
  // prompt on row 5.
  ProgramRun<RedirectedHost> reference({"VELDRAK ", false});
  reference([&](con::Console& c) {
    c.setScreenMode(7);
    c.setCursor(2, 1);
    c.printString(reportText);
    c.setCursor(5, 1);
    c.printString(kPrompt);
    c.endProgram();
  });

  ProgramRun run({"VELDRAK ", false});
  con::Screen beforeKey;
  // The look comes before the key in the script, so it catches the screen while the prompt is
  // still waiting.
  Typist(run.host, 1000).look([&](const con::Screen& s) { beforeKey = s; }).type("a");
  run([&](con::Console& c) {
    c.setScreenMode(7);
    c.stopWithError(6, failing);
  });
  EXPECT_EQ(beforeKey.mode, con::ScreenMode::Raster);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole pictures.
  EXPECT_TRUE(beforeKey.pixels == reference.atEnding.pixels);
  EXPECT_TRUE(run.atEnding.pixels == reference.atEnding.pixels);
  // Back in the text mode, blank.
  EXPECT_EQ(run.console.screen().mode, con::ScreenMode::Text);
  for (int r = 1; r <= con::kTextRows; ++r) EXPECT_EQ(run.row(r), "") << r;
}

TEST(Break, WritesBreakBehindTheTypedTextThenThePrompt) {
  ProgramRun run;
  // The left key puts the cursor on the b before the break. The mark must still come after the
  // whole text, as ab*Break*, and not overwrite from the cursor.
  Typist(run.host, 10).type("ab").press(key::left).pause(10).with(key::lctrl, key::c);
  Typist(run.host, 1500).type("z");
  const RunEnd kind = run([](con::Console& c) {
    c.inputLine("Name");
    // Reached only if the break let inputLine return; it has to leave the program's body instead.
    ADD_FAILURE() << "inputLine returned";
  });
  EXPECT_EQ(kind, RunEnd::Program);
  EXPECT_EQ(run.row(1), "Name? ab*Break*");
  // Right below the broken line, without the blank row that an error report has before its prompt.
  EXPECT_EQ(run.row(2), kPrompt);
  EXPECT_EQ(run.row(3), "");
  EXPECT_EQ(run.console.screen().cursorRow, 3);
  EXPECT_GE(run.host.now(), ms(1500));
  EXPECT_TRUE(con::testing::access(run.console).keyBuffer().empty());
}

// Notes each start and stop with its clock in the order they come, so a test can compare the whole
// sequence, including what must not appear in it.
struct SpeakerLog : con::SpeakerSink {
  void toneStarted(Clocks at, std::uint16_t, std::uint16_t) override {
    events.push_back("start " + std::to_string(at));
  }
  void playerStopped(Clocks at) override { events.push_back("stop " + std::to_string(at)); }
  std::vector<std::string> events;
};

TEST(EndProgram, WritesNothingWaitsForNothingAndStopsTheTones) {
  ProgramRun run;
  SpeakerLog speaker;
  run.host.addSpeakerListener(&speaker);
  Typist(run.host, 100).type("k");
  Clocks endAt = -1;
  const RunEnd kind = run([&](con::Console& c) {
    c.printString("LAST");
    c.tone(440, 18);
    c.tone(880, 18);  // waits until the first has one tick left, then queues
    // Read just before endProgram, so an equal clock after the run shows that the ending itself
    // took no time.
    endAt = con::testing::access(c).host().now();
    c.endProgram();
  });
  EXPECT_EQ(kind, RunEnd::Program);
  EXPECT_EQ(run.host.now(), endAt);
  // The sounding tone is cut off at once and the queued one never starts.
  EXPECT_EQ(speaker.events, (std::vector<std::string>{"start 0", "stop " + std::to_string(endAt)}));
  EXPECT_EQ(con::testing::access(run.console).tonePlayer().nextTickAt(), con::kNever);
  EXPECT_EQ(run.row(1), "LAST");
  // No report and no prompt below the program's own text.
  for (int r = 2; r <= con::kTextRows; ++r) EXPECT_EQ(run.row(r), "") << r;
  EXPECT_TRUE(run.console.screen().programEnded);
}

TEST(EndProgram, LeavesTypedKeysForTheSystemAndPutsTheTextModeBack) {
  ProgramRun run;
  // Pressed before the run and never read by the program. endProgram must leave it in the buffer,
  // where the error prompt would have emptied it.
  con::testing::access(run.console).keyboard().keyEvent({key::a, con::KeyAction::Press, {}});
  const RunEnd kind = run([](con::Console& c) {
    c.setScreenMode(7);
    c.printString("GAME OVER");
    c.endProgram();
  });
  EXPECT_EQ(kind, RunEnd::Program);
  EXPECT_EQ(run.atEnding.mode, con::ScreenMode::Raster);
  EXPECT_EQ(run.console.screen().mode, con::ScreenMode::Text);
  // The text was drawn in mode 7 and is gone with it; the text screen comes back blank.
  EXPECT_EQ(run.row(1), "");
  EXPECT_FALSE(con::testing::access(run.console).keyBuffer().empty());
}

TEST(HostStop, EndsTheRunWithoutAReport) {
  struct Case {
    RunEnd how;
  };
  const Case cases[] = {{RunEnd::Closed}, {RunEnd::Input}, {RunEnd::TimeLimit}};
  for (const auto& c : cases) {
    ProgramRun run;
    SpeakerLog speaker;
    run.host.addSpeakerListener(&speaker);
    const RunEnd kind = run([&](con::Console& console) {
      console.printString("PLAYING");
      console.tone(440, 18);
      // Thrown from the body as a host would from one of its calls; run catches it and returns the
      // reason it carries.
      throw con::HostStop{c.how};
    });
    EXPECT_EQ(kind, c.how);
    EXPECT_EQ(run.row(1), "PLAYING");
    EXPECT_EQ(run.row(2), "");
    // Printing and starting the first tone do not move the clock, so the tone is stopped at clock
    // 0, where it began.
    EXPECT_EQ(speaker.events.back(), "stop 0");
    EXPECT_TRUE(run.console.screen().programEnded);
  }
}

// The host hears how the run ended at Host::programEnding, before the text
// mode is put back, and run returns the same: the program's own end, or the
// stop that ended the body or the error prompt.
TEST(RunEnd, TheHostIsToldAtTheEndingWhatRunReturns) {
  struct Case {
    const char* name;
    std::function<void(ProgramRun<>&)> setUp;
    std::function<void(con::Console&)> program;
    RunEnd how;
  };
  // Each case gets a fresh run: setUp scripts its keys or its limit first, then the program runs.
  // With nothing scripted, a wait for a key ends as Input.
  const std::vector<Case> cases = {
      {"endProgram", [](ProgramRun<>&) {}, [](con::Console& c) { c.endProgram(); },
       RunEnd::Program},
      {"an error, its prompt answered", [](ProgramRun<>& r) { Typist(r.host, 500).type("q"); },
       [](con::Console& c) { c.stopWithError(5); }, RunEnd::Program},
      {"an error, its prompt left waiting", [](ProgramRun<>&) {},
       [](con::Console& c) { c.stopWithError(5); }, RunEnd::Input},
      {"an error, the time limit in its prompt",
       [](ProgramRun<>& r) { r.host.setTimeLimit(ms(400)); },
       [](con::Console& c) { c.stopWithError(5); }, RunEnd::TimeLimit},
      {"a break, its prompt answered", [](ProgramRun<>& r) { Typist(r.host, 500).type("q"); },
       [](con::Console& c) { c.stopWithBreak(); }, RunEnd::Program},
      {"the window closed", [](ProgramRun<>&) {},
       [](con::Console&) { throw con::HostStop{RunEnd::Closed}; }, RunEnd::Closed},
      {"the time limit in the body", [](ProgramRun<>& r) { r.host.setTimeLimit(ms(300)); },
       [](con::Console& c) {
         // Each further tone waits for the one before it, which moves the clock on until the limit
         // is reached.
         for (;;) c.tone(440, 18);
       },
       RunEnd::TimeLimit},
      {"waiting for input in the body", [](ProgramRun<>&) {},
       [](con::Console& c) { (void)c.inputLine("?"); }, RunEnd::Input},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    c.setUp(run);
    EXPECT_EQ(run(c.program), c.how);
    EXPECT_EQ(run.endingTold, c.how);
  }
}

TEST(HostStop, TheTimeLimitEndsAProgramThatWaitsForever) {
  ProgramRun run;
  run.host.setTimeLimit(ms(500));
  const RunEnd kind = run([](con::Console& c) {
    for (;;) c.tone(440, 18);
  });
  EXPECT_EQ(kind, RunEnd::TimeLimit);
  // Exactly at the limit, not at the next tone tick after it.
  EXPECT_EQ(run.host.now(), ms(500));
  EXPECT_EQ(con::testing::access(run.console).tonePlayer().nextTickAt(), con::kNever);
}

}  // namespace
