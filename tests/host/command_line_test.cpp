// The games' command line: the one table of options, its number values in
// plain decimals only, and the messages that name the argument.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/launch/launch.h"

namespace {

// Clears the error first, so any text found there afterwards comes from this call alone. An empty
// result means the arguments were refused.
std::optional<launch::Options> parse(const std::vector<std::string>& args, std::string& error) {
  error.clear();
  return launch::parseOptions(args, error);
}

TEST(CommandLine, NumberValuesArePlainDecimalsOnly) {
  struct Case {
    std::string flag;
    std::string value;
    // A double holds the expected value of both flags, the whole-number volume included.
    std::optional<double> taken;  // nullopt: refused
  };
  // Form and range are both tried. "007" is taken as 7, so a leading zero does not make a number
  // octal, while "10000001" is well formed but too large. Zero is a volume but not a time limit,
  // and the twenty nines exceed even a 64-bit integer, so overflow has to end in a refusal.
  const std::vector<Case> cases = {
      {"--time-limit", "2.5", 2.5},
      {"--time-limit", "10", 10},
      {"--time-limit", "0.001", 0.001},
      {"--time-limit", "0x10", {}},
      {"--time-limit", "0x1p3", {}},
      {"--time-limit", " 2", {}},
      {"--time-limit", "2 ", {}},
      {"--time-limit", "1e-300", {}},
      {"--time-limit", "1e3", {}},
      {"--time-limit", "+2", {}},
      {"--time-limit", "-0", {}},
      {"--time-limit", "0", {}},
      {"--time-limit", "0.000", {}},
      {"--time-limit", "1.", {}},
      {"--time-limit", ".5", {}},
      {"--time-limit", "inf", {}},
      {"--time-limit", "nan", {}},
      {"--time-limit", "", {}},
      {"--time-limit", "10000001", {}},
      {"--volume", "50", 50},
      {"--volume", "0", 0},
      {"--volume", "100", 100},
      {"--volume", "007", 7},
      {"--volume", "+50", {}},
      {"--volume", "-0", {}},
      {"--volume", "0x10", {}},
      {"--volume", " 50", {}},
      {"--volume", "50 ", {}},
      {"--volume", "5.0", {}},
      {"--volume", "1e2", {}},
      {"--volume", "101", {}},
      {"--volume", "99999999999999999999", {}},
      {"--volume", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag + " '" + c.value + "'");
    std::string error;
    // --headless leads because --time-limit is refused without it. That makes the flag argument 2
    // and its value argument 3, the place the expected message names.
    const auto options = parse({"--headless", c.flag, c.value}, error);
    if (!c.taken) {
      EXPECT_FALSE(options);
      const std::string wanted =
          c.flag == "--volume" ? "a whole number 0-100" : "a number of seconds above 0";
      EXPECT_EQ(error, "argument 3: " + c.flag + " wants " + wanted + ", not '" + c.value + "'");
      continue;
    }
    // Must stay an ASSERT: the lines below dereference the options.
    ASSERT_TRUE(options) << error;
    if (c.flag == "--volume") {
      EXPECT_EQ(options->volume, *c.taken);
    } else {
      // Exact equality, so 0.001 must parse to the very double the compiler makes of the literal.
      EXPECT_EQ(options->timeLimitSeconds, *c.taken);
    }
  }
}

TEST(CommandLine, BadArgumentsAreNamedByTheirPlace) {
  const std::string kVideoNeedsScript =
      "--video needs a headless run of a script: --headless --script FILE, or --verify RECORDING";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // A missing value is charged to the flag's own place, and an unknown option is quoted up to 40
  // characters, then "...". Errors about a combination of options carry no place.
  const std::vector<Case> cases = {
      {{"--headless", "--dump"}, "argument 2: --dump needs a value"},
      {{"--headless", "--frobnicate"}, "argument 2: unknown option '--frobnicate' (try --help)"},
      {{"stray"}, "argument 1: unknown option 'stray' (try --help)"},
      {{"--headless", std::string(5000, 'x')},
       "argument 2: unknown option '" + std::string(40, 'x') + "...' (try --help)"},
      {{"--time-limit", "2"}, "--dump, --tone-log, --wav and --time-limit need --headless"},
      {{"--headless", "--speaker-log", "s.csv"},
       "--speaker-log is for the window and the terminal; a headless run writes --tone-log"},
      {{"--headless", "--video", "v.mp4"}, kVideoNeedsScript},
      {{"--script", "s", "--video", "v.mp4"}, kVideoNeedsScript},
      {{"--terminal", "--script", "s", "--video", "v.mp4"}, kVideoNeedsScript},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::string error;
    EXPECT_FALSE(parse(c.args, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(CommandLine, EveryOptionOfTheTableIsTakenAndListed) {
  const std::string help = launch::usage("zentar");
  // Walking the table itself brings a new option under test without an edit here, unless "1" is no
  // valid value for it or it needs a companion option.
  for (const auto& option : launch::optionTable()) {
    SCOPED_TRACE(std::string(option.flag));
    std::vector<std::string> args = {std::string(option.flag)};
    if (!option.valueName.empty())
      args.push_back(option.flag == "--volume" ? "5" : option.flag == "--map" ? "up=kp8" : "1");
    // A clip is of a script's run.
    if (option.flag == "--video") args.insert(args.end(), {"--script", "s"});
    // Taken by the window or by a headless run, whichever it is for.
    std::string windowError, headlessError;
    const bool inWindow = parse(args, windowError).has_value();
    args.insert(args.begin(), "--headless");
    const bool headless = parse(args, headlessError).has_value();
    // One mode is enough: --time-limit passes only with --headless, --speaker-log only without it.
    EXPECT_TRUE(inWindow || headless) << windowError << "; " << headlessError;
    std::string line = "  " + std::string(option.flag);
    if (!option.valueName.empty()) line += " " + std::string(option.valueName);
    // The space after the flag or value name stops a longer name that merely begins the same from
    // matching.
    EXPECT_NE(help.find(line + " "), std::string::npos);
    // Without a newline, find gives npos and substr keeps the whole text.
    const std::string_view firstLine = option.help.substr(0, option.help.find('\n'));
    EXPECT_NE(help.find(std::string(firstLine) + "\n"), std::string::npos);
  }
  std::string error;
  EXPECT_TRUE(parse({"-h"}, error)->help);
}

}  // namespace
