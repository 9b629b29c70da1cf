// Keys typed during a whole game that no trap captures: they wait in the key
// buffer through the play and are the first keys the replay question reads.
#include <gtest/gtest.h>

#include <string>

#include "console/null_host.h"
#include "host/headless/headless_run.h"
#include "tests/support/headless_test_support.h"
#include "veldrak/shooter.h"

namespace veldrak {
namespace {

struct TypedCase {
  const char* name;
  const char* keysInPlay;  // script lines after the title's key, all before 6 s
  int column;              // of row 12, where the final screen shows `shown`
  const char* shown;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << c.name;
}

class KeysTypedInPlay : public ::testing::TestWithParam<TypedCase> {};

// A game left alone but for these keys, from the title to its fourth lost
// ship (at about 21.7 s), ends waiting for a key: at the question, or after
// GAME OVER.
TEST_P(KeysTypedInPlay, AreTheAnswersFirstKeys) {
  const TypedCase& c = GetParam();
  headless::RunFiles files;
  files.script = headless_test::writeTempFile(
      "typed-in-play.script", std::string("100 down space\n102 up space\n") + c.keysInPlay);
  con::Screen last;
  const int status = headless::runHeadlessProgram(
      "veldrak", shooterInfo(), files, [&](con::Console& console, headless::HeadlessHost& host) {
        host.onProgramEnding = [&](const con::Screen& screen) { last = screen; };
        runShooter(console);
      });
  EXPECT_EQ(status, common::kExitWaiting);
  // The row's cells as printing the text there draws them.
  con::NullHost referenceHost;
  con::Console reference{referenceHost, shooterInfo()};
  reference.setScreenMode(7);
  reference.setCursor(12, static_cast<std::int16_t>(c.column));
  reference.printString(c.shown);
  const int left = (c.column - 1) * 8;
  const int right = left + 8 * static_cast<int>(std::string(c.shown).size());
  int differing = 0;
  for (int y = 88; y < 96; ++y)
    for (int x = left; x < right; ++x)
      differing += last.pixel(x, y) != reference.screen().pixel(x, y);
  EXPECT_EQ(differing, 0) << "row 12 does not read \"" << c.shown << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysTypedInPlay,
    ::testing::Values(
        // "N" typed at 5 s stands in the answer line when the question comes.
        TypedCase{"shown_in_the_answer_line", "5000 type N\n", 8, "Like to play again (Y/N)? N"},
        // "Y", the grey left arrow (no trap takes it), a keypad left (the
        // ship's trap takes it), "N" over the "Y", and Enter: the answer is
        // "N", and GAME OVER covers the question. Had the grey arrow been
        // lost, the answer "YN" would ask again.
        TypedCase{"taken_as_the_answer",
                  "5000 type Y\n5100 down left\n5102 up left\n5200 down kp4\n5202 up kp4\n"
                  "5300 type N\n5400 down enter\n5402 up enter\n",
                  8, "       GAME OVER             "}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace veldrak
