// A run-time error in the play names the source line of the failing step.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/zentar/step_fixture.h"

namespace zentar::testing {
namespace {

std::string sourceLine(const char* file, unsigned line) {
  std::ifstream in(file);
  std::string text;
  for (unsigned n = 1; n <= line && std::getline(in, text); ++n) {
  }
  return text;
}

TEST_F(DodgeFixture, ABadColumnStopsAtItsOwnStep) {
  midLife();
  s.glyphColumn3 = 81;  // one past the last column
  try {
    playStep(console, s);
    FAIL() << "column 81 was accepted";
  } catch (const con::RunTimeError& e) {
    EXPECT_EQ(e.number, con::error::kIllegalFunctionCall);
    EXPECT_TRUE(std::string(e.where.file_name()).ends_with("zentar/play.cpp"));
    // The first cursor move to glyph 3's column: blanking it two rows up.
    EXPECT_NE(sourceLine(e.where.file_name(), e.where.line())
                  .find("setCursor(roundToInt(Real{s.glyphRow} - 2), roundToInt(s.glyphColumn3))"),
              std::string::npos)
        << "line " << e.where.line();
  }
}

TEST_F(DodgeFixture, TheReportNamesTheLineInTheGame) {
  midLife();
  s.shipColumn = 79;  // a move right puts the ship's first cell at 81
  typeKey('.', 52);
  console.run([&](con::Console& c) { playStep(c, s); });
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += rowText(row, 1, 80) + "\n";
  const std::string lead = "Illegal function call in line ";
  const auto at = screen.find(lead);
  ASSERT_NE(at, std::string::npos) << screen;
  const std::string rest = screen.substr(at + lead.size());
  const unsigned line = static_cast<unsigned>(std::stoul(rest));
  const std::string module = " of module ZENTAR   at address ";
  EXPECT_EQ(rest.substr(std::to_string(line).size(), module.size()), module);
  EXPECT_NE(sourceLine(FIXTURES_DIR "/../../zentar/play.cpp", line)
                .find("console.setCursor(23, roundToInt(s.shipColumn));"),
            std::string::npos)
      << "line " << line;
}

}  // namespace
}  // namespace zentar::testing
