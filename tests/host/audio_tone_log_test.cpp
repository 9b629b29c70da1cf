// tone() end to end: a console-script fixture, the times at which each call
// returned and the tone log of what the player played, against golden files.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_test_support.h"

namespace {

const std::string kFixtures = std::string(FIXTURES_DIR) + "/tones/";

TEST(ToneLogFixture, PacingAndLengthsAsTheRulesGiveThem) {
  const std::string log = headless_test::tempPath("pacing.csv");
  const headless_test::CommandResult r = headless_test::runCommand(
      std::string(CONSOLE_SCRIPT_BIN) + " --tone-log " + log + " " + kFixtures + "pacing.cs");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, headless_test::readFile(kFixtures + "pacing.out"));
  EXPECT_EQ(headless_test::readFile(log), headless_test::readFile(kFixtures + "pacing.csv"));
}

}  // namespace
