/*
 * Checks how script text becomes timed events, and how bad text is refused, by calling the parser
 * directly with no console or host running. Whole scripts go through parseScript, while the
 * rounding of times and the keys of a typed text are also tested through the smaller functions for
 * them. Errors arrive as a ScriptError whose full message is compared, so a change of wording in
 * the parser has to be made here as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/script.h"

namespace {

using common::ScriptAction;
using con::KeyAction;

// One event as it should come out. The scan code, extended flag and key action are compared for
// Key events alone, and the file for the others; the columns that don't apply hold fillers.
struct Expected {
  con::Clocks at;
  int line;
  ScriptAction action;
  std::uint8_t scanCode;
  bool extended;
  KeyAction keyAction;
  std::string file;
};

TEST(ScriptParser, TurnsEachVerbIntoTimedEvents) {
  const common::Script script = common::parseScript(
      "# a demo\r\n"
      "\n"
      "0 press enter\n"
      "  16.5 down kp8   # held\n"
      "16.5 up kp8\n"
      "100 press up\n"
      "250 dump out/screen.json\n"
      "1000.125 screenshot shot.png\n",
      "demo.txt");
  const std::vector<Expected> expected = {
      {0, 3, ScriptAction::Key, 28, false, KeyAction::Press, ""},
      {0, 3, ScriptAction::Key, 28, false, KeyAction::Release, ""},
      {con::clocksFromUs(16'500), 4, ScriptAction::Key, 72, false, KeyAction::Press, ""},
      {con::clocksFromUs(16'500), 5, ScriptAction::Key, 72, false, KeyAction::Release, ""},
      {con::clocksFromMs(100), 6, ScriptAction::Key, 72, true, KeyAction::Press, ""},
      {con::clocksFromMs(100), 6, ScriptAction::Key, 72, true, KeyAction::Release, ""},
      {con::clocksFromMs(250), 7, ScriptAction::Dump, 0, false, KeyAction::Press,
       "out/screen.json"},
      {con::clocksFromUs(1'000'125), 8, ScriptAction::Screenshot, 0, false, KeyAction::Press,
       "shot.png"},
  };
  // Stops the test on a wrong count, since the loop indexes the parsed events by the expected
  // ones.
  ASSERT_EQ(script.events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    const common::ScriptEvent& e = script.events[i];
    EXPECT_EQ(e.at, expected[i].at);
    EXPECT_EQ(e.line, expected[i].line);
    EXPECT_EQ(e.action, expected[i].action);
    if (e.action == ScriptAction::Key) {
      EXPECT_EQ(e.key.key.scanCode, expected[i].scanCode);
      EXPECT_EQ(e.key.key.extended, expected[i].extended);
      EXPECT_EQ(e.key.action, expected[i].keyAction);
      EXPECT_FALSE(e.key.character.has_value());  // from the emulated US layout
    } else {
      EXPECT_EQ(e.file, expected[i].file);
    }
  }
}

TEST(ScriptParser, TimesRoundUpToWholeClocks) {
  // 1 ms is 1193.182 clocks: an event never happens before its time.
  EXPECT_EQ(common::clocksFromDecimalMs("0"), 0);
  // One microsecond is about 1.19 clocks and gives 2; a full second is a whole number of clocks
  // and isn't raised. 56.641 ms is about 67583.02 clocks, where rounding to the nearest would give
  // 67583.
  EXPECT_EQ(common::clocksFromDecimalMs("1"), 1194);
  EXPECT_EQ(common::clocksFromDecimalMs("0.001"), 2);
  EXPECT_EQ(common::clocksFromDecimalMs("1000"), con::kPitHz);
  EXPECT_EQ(common::clocksFromDecimalMs("56.641"), 67584);
}

// The keys `type` presses for a text, as "+NAME"/"-NAME" for down and up.
std::string typedKeys(const std::string& text) {
  std::string out;
  // The names in the result are scan codes in decimal, each followed by a blank: "a" gives "+30
  // -30 ".
  for (const con::PcKeyEvent& e : common::inputVerbEvents("type", text)) {
    out += e.action == KeyAction::Press ? "+" : "-";
    out += std::to_string(e.key.scanCode) + " ";
  }
  return out;
}

TEST(ScriptParser, TypeHoldsShiftAroundShiftedCharacters) {
  // Shift is scan code 42. It goes down before the shifted key and up after it, and is let go
  // between two shifted characters in a row, as in the next check.
  EXPECT_EQ(typedKeys("aB"), "+30 -30 +42 +48 -48 -42 ");
  EXPECT_EQ(typedKeys("!\""), "+42 +2 -2 -42 +42 +40 -40 -42 ");
  EXPECT_EQ(typedKeys("y N"), "+21 -21 +57 -57 +42 +49 -49 -42 ");
  // The doubled backslashes are C++ escapes: the parser sees a backslash and a letter, and each
  // such pair becomes one key.
  EXPECT_EQ(typedKeys("\\n\\t\\b\\e\\\\"), "+28 -28 +15 -15 +14 -14 +1 -1 +43 -43 ");
  EXPECT_EQ(typedKeys("~|?"), "+42 +41 -41 -42 +42 +43 -43 -42 +42 +53 -53 -42 ");
}

TEST(ScriptParser, TypeTakesTheRestOfTheLineAsItStands) {
  // One blank ends the verb; the next is typed, and so is a "#".
  const common::Script script = common::parseScript("5 type  #1\n", "t.txt");
  std::string scanCodes;
  for (const auto& e : script.events) {
    if (e.key.action == KeyAction::Press) scanCodes += std::to_string(e.key.key.scanCode) + " ";
  }
  // The second blank is 57, "#" is shift (42) with 4, and "1" is 2.
  EXPECT_EQ(scanCodes, "57 42 4 2 ");
}

TEST(ScriptParser, BadLinesNameTheFileAndLine) {
  struct Case {
    std::string script;
    std::string message;  // what() in full
  };
  const std::vector<Case> cases = {
      {"press a\n", "bad.txt:1: a time in milliseconds must start the line, not 'press'"},
      {"0 press a\n\n# fine\n10\n", "bad.txt:4: a verb is missing after the time"},
      {"-5 press a\n", "bad.txt:1: a time in milliseconds must start the line, not '-5'"},
      {"1.5.5 press a\n", "bad.txt:1: the time '1.5.5' is not a decimal number"},
      {"1. press a\n", "bad.txt:1: the time '1.' has no digits after the point"},
      {"1.0001 press a\n", "bad.txt:1: the time '1.0001' has more than 3 decimals"},
      {"99999999999 press a\n", "bad.txt:1: the time '99999999999' is too large"},
      {"10 press a\n5 press b\n", "bad.txt:2: the time goes back: times never decrease"},
      {"0 hit a\n",
       "bad.txt:1: unknown verb 'hit' (known: press, down, up, type, dump, screenshot)"},
      {"0 press\n", "bad.txt:1: a key name is missing"},
      {"0 press A\n", "bad.txt:1: unknown key 'A'"},
      {"0 down a b\n", "bad.txt:1: down takes one key, not 'a b'"},
      {"0 type\n", "bad.txt:1: type needs a text"},
      {"0 type caf\xc3\xa9\n", "bad.txt:1: no key types byte C3 hex on a US layout"},
      {"0 type a\\qb\n", "bad.txt:1: unknown escape '\\q' (known: \\n \\t \\b \\e \\\\)"},
      {"0 type ab\\\n", "bad.txt:1: the text ends in a lone '\\' (write \\\\)"},
      {"0 dump\n", "bad.txt:1: dump needs a file name"},
      {"0 screenshot   # none\n", "bad.txt:1: screenshot needs a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      common::parseScript(c.script, "bad.txt");
      // Reached when nothing was thrown; it records the failure and lets the remaining cases run.
      ADD_FAILURE() << "accepted";
    } catch (const common::ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ScriptParser, AnUnreadableFileIsAnError) {
  try {
    // The message has the path but no line number, because no line was read.
    common::loadScript("/nonexistent/script.txt");
    ADD_FAILURE() << "accepted";
  } catch (const common::ScriptError& e) {
    EXPECT_EQ(std::string(e.what()),
              "/nonexistent/script.txt: cannot read the script: No such file or directory");
  }
}

}  // namespace
