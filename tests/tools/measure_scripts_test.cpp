// The measuring scripts' command lines: --help prints their text, an unknown
// option is named with status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::runCommand;

// The scripts are found from the fixtures directory, two levels up, so the test does not depend on
// the directory it is run from.
const std::string kScripts = std::string(FIXTURES_DIR) + "/../../scripts/";

TEST(MeasureScripts, HelpAndUnknownOptions) {
  struct Case {
    std::string script;
    std::string helpNames;  // a line of the help's text
  };
  const std::vector<Case> cases = {
      {"measure-veldrak.sh", "--seconds N"},
      {"measure-sound-load", "--busy N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    for (const char* flag : {"--help", "-h"}) {
      // With /dev/null as input, a script that tries to read gets the end of the file instead of
      // waiting.
      const CommandResult help =
          runCommand(kScripts + c.script + " " + std::string(flag) + " </dev/null");
      EXPECT_EQ(help.status, 0) << help.err;
      EXPECT_NE(help.out.find(c.helpNames), std::string::npos) << help.out;
      // A comment mark carried over from the script's source into its help would fail here.
      EXPECT_EQ(help.out.find("#"), std::string::npos) << help.out;
    }
  }
  const CommandResult unknown = runCommand(kScripts + "measure-veldrak.sh --frob </dev/null");
  EXPECT_EQ(unknown.status, 2);
  // The whole error output is compared, so any further line fails.
  EXPECT_EQ(unknown.err, "measure-veldrak: unknown option '--frob' (try --help)\n");
}

}  // namespace
