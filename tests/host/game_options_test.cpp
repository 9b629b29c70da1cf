// Each game's own options: --help lists what that game uses and nothing of
// the other's, and an option the game does not use is refused as unknown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/launch/launch.h"
#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::runCommand;

TEST(GameOptions, EachHelpNamesOnlyWhatItsGameUses) {
  struct Case {
    std::string program;
    std::vector<std::string> named, notNamed;
  };
  // An option is searched for with the blanks around it, as it stands in the list of options. The
  // unwanted texts are mostly bare words, so a passing mention in a sentence fails the test too.
  const std::vector<Case> cases = {
      {ZENTAR_BIN,
       {"  --terminal ", "  --map FROM=TO ", "--help", "or no terminal of 80 x 25 for --terminal"},
       {"--arrows-as-keypad", "shooter", "keypad's arrows", "ship moves"}},
      {VELDRAK_BIN, {"  --arrows-as-keypad ", "  --map FROM=TO ", "--help"}, {"--terminal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const CommandResult r = runCommand(c.program + " --help");
    EXPECT_EQ(r.status, 0);
    for (const std::string& text : c.named) EXPECT_NE(r.out.find(text), std::string::npos) << text;
    for (const std::string& text : c.notNamed)
      EXPECT_EQ(r.out.find(text), std::string::npos) << text;
  }
}

TEST(GameOptions, AnOptionTheGameDoesNotUseIsRefused) {
  struct Case {
    std::string commandLine;
    std::string err;
  };
  // Values count as arguments of their own: --volume is 1, its 5 is 2, and --terminal is therefore
  // 3.
  const std::vector<Case> cases = {
      {std::string(ZENTAR_BIN) + " --arrows-as-keypad",
       "zentar: argument 1: unknown option '--arrows-as-keypad' (try --help)\n"},
      {std::string(VELDRAK_BIN) + " --volume 5 --terminal",
       "veldrak: argument 3: unknown option '--terminal' (try --help)\n"},
      // As for the window, the shooter's own option has no place headless.
      {std::string(VELDRAK_BIN) + " --headless --arrows-as-keypad",
       "veldrak: --arrows-as-keypad is for the window; a script names the keypad's arrows "
       "kp8, kp4, kp6 and kp2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    // An empty standard input keeps a program that wrongly starts from reading the test's own
    // input.
    const CommandResult r = runCommand(c.commandLine + " </dev/null");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// Calls the option parser and the help text directly, without a program, and holds them to each
// other: for each set of uses, a flag that is accepted must be listed and a refused one must not
// be mentioned.
TEST(GameOptions, EveryOptionIsTakenByTheGamesItServes) {
  struct Case {
    launch::Uses uses;
    std::vector<std::string> taken, refused;
  };
  // --mute and --fullscreen appear under Nothing because they depend on no special use. Everything
  // refuses neither special flag, so its second list is empty and the second loop does nothing.
  const std::vector<Case> cases = {
      {launch::Uses::Nothing, {"--mute", "--fullscreen"}, {"--terminal", "--arrows-as-keypad"}},
      {launch::Uses::TextModeOnly, {"--terminal", "--mute"}, {"--arrows-as-keypad"}},
      {launch::Uses::KeypadArrows, {"--arrows-as-keypad", "--mute"}, {"--terminal"}},
      {launch::Uses::Everything, {"--terminal", "--arrows-as-keypad"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.uses));
    const std::string help = launch::usage("game", c.uses);
    for (const std::string& flag : c.taken) {
      std::string error;
      // The flag is the whole command line, which is why the refusals below name argument 1.
      EXPECT_TRUE(launch::parseOptions({flag}, error, c.uses)) << flag << ": " << error;
      EXPECT_NE(help.find("  " + flag + " "), std::string::npos) << flag;
    }
    for (const std::string& flag : c.refused) {
      std::string error;
      EXPECT_FALSE(launch::parseOptions({flag}, error, c.uses)) << flag;
      EXPECT_EQ(error, "argument 1: unknown option '" + flag + "' (try --help)");
      // Searched without blanks around it, so the flag may not turn up even inside another
      // option's description.
      EXPECT_EQ(help.find(flag), std::string::npos) << flag;
    }
  }
}

}  // namespace
