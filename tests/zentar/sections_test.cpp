// The sections around the play: the title's reset and key wait, the wave's
// columns, and the answers to the replay question.
#include <gtest/gtest.h>

#include "console/test_access.h"
#include "tests/zentar/step_fixture.h"

namespace zentar::testing {
namespace {

// The ship, score and lives start far from a new game's values, so the checks for 38, 0 and 3 pass
// only if the title sets them itself.
TEST_F(DodgeFixture, TheTitleResetsTheGameAndTakesAWaitingKeyAtOnce) {
  s.shipColumn = 55;
  s.score = 123450;
  s.lives = 0;
  typeKey('x', 45);
  EXPECT_EQ(titleScreen(console, s), Section::BeginLife);
  EXPECT_EQ(host.now(), 0) << "no wait for a key already typed";
  EXPECT_TRUE(con::testing::access(console).keyBuffer().empty()) << "the key is thrown away";
  EXPECT_EQ(s.shipColumn, 38);
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.lives, 3);
  EXPECT_EQ(console.foreground(), 15);
  EXPECT_EQ(console.background(), 0);
}

TEST_F(DodgeFixture, EveryRunDrawsTheSameColumns) {
  // The generator's first draws, 0.7055475, 0.5334240, 0.5795186, 0.2895625,
  // times 48, floored, plus 16.
  beginWave(console, s);
  // Glyph 1 takes the first draw: 0.7055475 * 48 = 33.87, floored to 33, plus 16 gives 49. Draws
  // lie from 0 to just below 1, so columns run from 16 to 63, inside the walls.
  EXPECT_EQ((std::vector<float>{s.glyphColumn1, s.glyphColumn2, s.glyphColumn3, s.glyphColumn4}),
            (std::vector<float>{49, 41, 43, 29}));
  // The second wave carries on with the next four draws instead of restarting the sequence. These
  // numbers hold only while nothing else draws before or between the two calls.
  beginWave(console, s);
  EXPECT_EQ((std::vector<float>{s.glyphColumn1, s.glyphColumn2, s.glyphColumn3, s.glyphColumn4}),
            (std::vector<float>{30, 53, 16, 52}));
}

TEST_F(DodgeFixture, ALifeBeginsWithTheFieldAndTheShipWhereItWas) {
  s.shipColumn = 41;
  console.setTextColour(15, 0);  // as the title screen leaves them
  EXPECT_EQ(beginLife(console, s), Section::BeginWave);
  // A step draws the glyphs two rows below this value, so they first appear on row 8 and reach row
  // 24 on the ninth step.
  EXPECT_EQ(s.glyphRow, 6);
  EXPECT_EQ(s.shotRow, 23);
  EXPECT_EQ(s.shotReady, 1);
  EXPECT_EQ(rowText(23, 41, 5), "<*#*>");
  const con::Screen& screen = console.screen();
  // The high four bits are the background and the low four the foreground: 0x70 is 0 on 7, and the
  // 15 on 0 set above reads 0x0F.
  EXPECT_EQ(screen.cell(5, 4).attribute, 0x70);  // top bar, black on light grey
  EXPECT_EQ(screen.cell(5, 78).attribute, 0x70);
  EXPECT_EQ(screen.cell(5, 79).attribute, 0x0F);  // the cleared screen, white on black
  // Only the edge columns are checked: the walls span 4 to 14 and 68 to 78, leaving 15 to 67 as
  // the field.
  for (int row = 6; row <= 23; ++row) {
    EXPECT_EQ(screen.cell(row, 4).attribute, 0x30) << row;  // walls, black on cyan
    EXPECT_EQ(screen.cell(row, 14).attribute, 0x30) << row;
    EXPECT_EQ(screen.cell(row, 15).attribute, 0x0F) << row;
    EXPECT_EQ(screen.cell(row, 67).attribute, 0x0F) << row;
    EXPECT_EQ(screen.cell(row, 68).attribute, 0x30) << row;
    EXPECT_EQ(screen.cell(row, 78).attribute, 0x30) << row;
  }
  EXPECT_EQ(screen.cell(24, 4).attribute, 0x0F) << "the bottom bar is the step's";
}

struct AnswerCase {
  const char* typed;  // "\r" is Enter
  Section next;
  const char* answer;
};

// Each case gets a fresh fixture, so no typed key or answer carries over to the next.
class ReplayAnswer : public DodgeFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ReplayAnswer, OnlyYPlaysAgain) {
  for (const char* c = GetParam().typed; *c; ++c) {
    typeKey(static_cast<std::uint8_t>(*c), *c == '\r' ? 28 : 0);
  }
  EXPECT_EQ(gameOverQuestion(console, s), GetParam().next);
  EXPECT_EQ(s.replayAnswer, GetParam().answer);
  EXPECT_EQ(rowText(13, 27, 18), "G A M E    O V E R");
  EXPECT_EQ(rowText(14, 1, 34), " Do you want to play again (Y/N)? ");
}

// Outer blanks and enclosing quotes are dropped before the comparison, but case and length count:
// "  Y  " becomes "Y" and replays, while "y" and "YES" end the game.
INSTANTIATE_TEST_SUITE_P(Answers, ReplayAnswer,
                         ::testing::Values(AnswerCase{"Y\r", Section::TitleScreen, "Y"},
                                           AnswerCase{"  Y  \r", Section::TitleScreen, "Y"},
                                           AnswerCase{"\"Y\"\r", Section::TitleScreen, "Y"},
                                           AnswerCase{"y\r", Section::ExitScreen, "y"},
                                           AnswerCase{"YES\r", Section::ExitScreen, "YES"},
                                           AnswerCase{"N\r", Section::ExitScreen, "N"},
                                           AnswerCase{"\r", Section::ExitScreen, ""},
                                           // Keys the play never read are part of the answer.
                                           AnswerCase{"...Y\r", Section::ExitScreen, "...Y"}));

TEST_F(DodgeFixture, AnAnswerWithACommaIsAskedAgain) {
  // Both lines are queued up front because the call returns only after an accepted answer: "Y,N"
  // is refused, then the waiting "Y" answers the repeated question.
  for (const char c : std::string("Y,N\rY\r")) typeKey(static_cast<std::uint8_t>(c), 0);
  EXPECT_EQ(gameOverQuestion(console, s), Section::TitleScreen);
  EXPECT_EQ(rowText(16, 1, 15), "Redo from start");
  EXPECT_EQ(rowText(17, 1, 34), " Do you want to play again (Y/N)? ");
}

TEST_F(DodgeFixture, TheRequestScreenStaysAfterTheEnd) {
  console.setTextColour(15, 0);
  console.run([&](con::Console& c) { exitScreen(c, s); });
  EXPECT_EQ(rowText(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(rowText(2, 1, 47), " IF YOU LIKE THIS GAME, PLEASE SEND $5.00 TO...");
  EXPECT_EQ(rowText(5, 1, 4), "    ");
  EXPECT_EQ(rowText(12, 5, 10), " THANKYOU!");
  EXPECT_EQ(console.screen().cursorRow, 13);
  EXPECT_EQ(console.screen().cursorColumn, 1);
}

}  // namespace
}  // namespace zentar::testing
