// A script's events are read from its text as they are wanted: the same
// events, in the same order, as the verbs make them, however they are
// walked; a player reads them as they fall due; and a script of many typed
// capitals runs in little more memory than its file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/common/replay.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "tests/support/headless_test_support.h"

namespace {

using con::KeyAction;

std::string shown(const con::PcKeyEvent& e) {
  const char* action = e.action == KeyAction::Press     ? "+"
                       : e.action == KeyAction::Release ? "-"
                                                        : "*";
  return action + std::to_string(e.key.scanCode) + (e.key.extended ? "x" : "") +
         (e.character ? "=" + std::to_string(*e.character) : "");
}

std::string shown(const common::ScriptEvent& e) {
  std::string out = std::to_string(e.line) + "@" + std::to_string(e.at);
  if (e.position) out += "#" + std::to_string(e.position);
  switch (e.action) {
    case common::ScriptAction::Key:
      return out + " " + shown(e.key);
    case common::ScriptAction::Dump:
      return out + " dump " + e.file;
    case common::ScriptAction::Screenshot:
      return out + " screenshot " + e.file;
    case common::ScriptAction::Check:
      return out + " check " + common::hashText(e.hash);
  }
  return out;
}

// The events a script's verbs make, from the verbs' own reading of a line.
std::vector<std::string> madeByTheVerbs(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t blank = line.find(' ');
    const std::string at = std::to_string(common::clocksFromDecimalMs(line.substr(0, blank))) + " ";
    const std::size_t verbEnd = line.find(' ', blank + 1);
    const std::string verb = line.substr(blank + 1, verbEnd - blank - 1);
    const std::string argument = line.substr(verbEnd + 1);
    for (const con::PcKeyEvent& e : common::inputVerbEvents(verb, argument))
      out.push_back(std::to_string(i + 1) + "@" + at.substr(0, at.size() - 1) + " " + shown(e));
  }
  return out;
}

TEST(ScriptReading, RandomTextsAndKeysReadAsTheVerbsMakeThem) {
  const std::string typable = "abcXYZ019 !\"#$%&'()*+,-./:;<=>?@[]^_`{|}~\\\\\\n\\t\\b\\e";
  const std::vector<std::string> keys = {"a", "lshift", "kp4", "ralt", "capslock", "f12", "pause"};
  std::mt19937 random(18);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> lines;
    std::string script;
    int ms = 0;
    for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) {
      ms += static_cast<int>(random() % 3);
      std::string line = std::to_string(ms) + " ";
      if (random() % 2) {
        line += "type ";
        for (int c = 1 + static_cast<int>(random() % 8); c > 0; --c) {
          // Whole escapes only: a lone "\" ends a text badly.
          std::size_t i = random() % typable.size();
          while (i > 0 && typable[i - 1] == '\\' && typable[i] != '\\') --i;
          if (typable[i] == '\\') {
            line += typable.substr(i, 2);
          } else {
            line += typable[i];
          }
        }
      } else {
        static const char* verbs[] = {"press ", "down ", "up "};
        line += std::string(verbs[random() % 3]) + keys[random() % keys.size()];
      }
      lines.push_back(line);
      script += line + "\n";
    }
    SCOPED_TRACE(script);
    const common::Script parsed = common::parseScript(script, "r.txt");
    const std::vector<std::string> expected = madeByTheVerbs(lines);
    std::vector<std::string> read;
    for (const common::ScriptEvent& e : parsed.events) read.push_back(shown(e));
    EXPECT_EQ(read, expected);
    ASSERT_EQ(parsed.events.size(), expected.size());
    // A cursor knows each event's place; indexing reads the same.
    std::size_t i = 0;
    for (common::ScriptEvents::Cursor c = parsed.events.cursor(); !c.done(); c.next(), ++i) {
      EXPECT_EQ(c.index(), i);
      EXPECT_EQ(shown(parsed.events[i]), expected[i]);
    }
  }
}

TEST(ScriptReading, AStampedScriptKeepsItsCountsChecksAndCaptures) {
  const common::Script script = common::parseScript(
      "# a recording\n"
      "@4 0.000 down space char=32\n"
      "@4 1.5 type aB\n"
      "\n"
      "@4 2.000 check 0123456789abcdef\n"
      "@9 9.5 repeat kp4\n"
      "@9 3.000 dump out/a.json   # back in time: only for reading\n"
      "@12 4.000 screenshot b.png\n"
      "@20 30.000 end fedcba9876543210 input\n",
      "rec.txt");
  std::vector<std::string> read;
  for (const common::ScriptEvent& e : script.events) read.push_back(shown(e));
  const std::string at0 = "@0#4 ", at15 = "@" + std::to_string(common::clocksFromDecimalMs("1.5"));
  EXPECT_EQ(
      read,
      (std::vector<std::string>{
          "2@0#4 +57=32", "3" + at15 + "#4 +30", "3" + at15 + "#4 -30", "3" + at15 + "#4 +42",
          "3" + at15 + "#4 +48", "3" + at15 + "#4 -48", "3" + at15 + "#4 -42",
          "5@" + std::to_string(common::clocksFromDecimalMs("2")) + "#4 check 0123456789abcdef",
          "6@" + std::to_string(common::clocksFromDecimalMs("9.5")) + "#9 *75",
          "7@" + std::to_string(common::clocksFromDecimalMs("3")) + "#9 dump out/a.json",
          "8@" + std::to_string(common::clocksFromDecimalMs("4")) + "#12 screenshot b.png"}));
  EXPECT_EQ(script.events.size(), read.size());
  EXPECT_EQ(script.events.checks(), 1u);
  EXPECT_EQ(script.events.captures(), 2u);
  EXPECT_EQ(script.events.latestAt(), common::clocksFromDecimalMs("30"));
  ASSERT_TRUE(script.end);
  EXPECT_EQ(script.end->position, 20u);
  EXPECT_EQ(script.end->line, 9);
}

// The player reads a script's events as they fall due, in order, captures
// with their place among the events; an event added to it comes first at an
// equal time.
TEST(ScriptReading, APlayerReadsTheEventsAsTheyFallDue) {
  const common::Script script = common::parseScript(
      "0 press a\n10 type B\n10 dump x.json\n20 down kp4\n600 up kp4\n", "p.txt");
  std::vector<std::string> seen;
  common::ScriptPlayer player([&](const con::PcKeyEvent& e) { seen.push_back(shown(e)); });
  player.play(script, [&](const common::ScriptEvent& e, std::size_t index, const con::Screen&) {
    seen.push_back("capture " + e.file + " " + std::to_string(index));
  });
  common::TimedEvent added;
  added.at = common::clocksFromDecimalMs("10");
  added.action = [&](const con::Screen&) { seen.push_back("added"); };
  player.add(std::move(added));
  const con::Screen screen;
  EXPECT_EQ(player.nextAt(), 0);
  player.runDue(common::clocksFromDecimalMs("9"), screen);
  EXPECT_EQ(seen, (std::vector<std::string>{"+30", "-30"}));
  EXPECT_EQ(player.nextAt(), common::clocksFromDecimalMs("10"));
  player.runDue(common::clocksFromDecimalMs("10"), screen);
  EXPECT_EQ(seen, (std::vector<std::string>{"+30", "-30", "added", "+42", "+48", "-48", "-42",
                                            "capture x.json 6"}));
  EXPECT_TRUE(player.eventsLeft());
  seen.clear();
  // The held key repeats on the typematic timer, between the script's lines.
  player.runDue(common::clocksFromDecimalMs("600"), screen);
  EXPECT_EQ(seen, (std::vector<std::string>{"+75", "*75", "-75"}));
  EXPECT_FALSE(player.eventsLeft());
}

// 8 MiB of typed capitals, four key events each: some 33 million events,
// which as events of their own took some 5.5 GB. Read as the run goes they
// need little more than the file, and the run ends as any run out of keys
// does, well inside an address space of 1 GiB.
TEST(ScriptReading, ManyTypedCapitalsRunInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
#endif
  std::string script;
  const std::string line = "0 type " + std::string(65000, 'A') + "\n";
  while (script.size() < 8 * 1024 * 1024) script += line;
  const std::string path = headless_test::writeTempFile("capitals.script", script);
  const headless_test::CommandResult r = headless_test::runCommand(
      "ulimit -v 1048576; exec " + std::string(ZENTAR_BIN) + " --headless --script " + path);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("waiting for input"), std::string::npos) << r.err;
}

}  // namespace
