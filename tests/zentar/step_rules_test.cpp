// The rules of one play step that a whole scene shows poorly: the score and
// the idle wait, the extra-life windows, the moves and the shot's launch.
#include <gtest/gtest.h>

#include "tests/zentar/step_fixture.h"
#include "zentar/pace.h"

namespace zentar::testing {
namespace {

struct PaceCase {
  float scoreBefore;
  float delayCount;
  float delayIndex;
};

class IdleWait : public DodgeFixture, public ::testing::WithParamInterface<PaceCase> {};

// The wait is worked out from the score after the glyphs have moved, and is a
// sleep of delayCount counts on the host's clock.
TEST_P(IdleWait, ShortensByOneCountPer300Points) {
  const PaceCase& c = GetParam();
  midLife();
  s.score = c.scoreBefore;
  const con::Clocks before = host.now();
  EXPECT_EQ(playStep(console, s), Section::PlayStep);
  EXPECT_EQ(s.score, c.scoreBefore + 275);
  EXPECT_EQ(s.delayCount, c.delayCount);
  EXPECT_EQ(s.delayIndex, c.delayIndex);
  const auto counts = static_cast<std::int64_t>(std::max(0.0f, c.delayCount));
  EXPECT_EQ(host.now() - before, con::clocksFromUs(counts * countTime_us));
}

INSTANTIATE_TEST_SUITE_P(Scores, IdleWait,
                         ::testing::Values(PaceCase{0, 2000, 2001},       // the first step
                                           PaceCase{25, 1999, 2000},      // 300: one count less
                                           PaceCase{300, 1999, 2000},     // 575
                                           PaceCase{325, 1998, 1999},     // 600
                                           PaceCase{299725, 1000, 1001},  // 300000: half
                                           PaceCase{599425, 1, 2},        // the last count
                                           PaceCase{599725, 0, 1},        // 600000: no wait
                                           PaceCase{700000, -334, 1}));   // stays none

TEST_F(DodgeFixture, EveryStepScores275AndShowsTheScoreBeforeIt) {
  midLife();
  playStep(console, s);
  EXPECT_EQ(s.score, 275);
  EXPECT_EQ(rowText(4, 4, 10), "SCORE:  0 ");
  playStep(console, s);
  EXPECT_EQ(s.score, 550);
  EXPECT_EQ(rowText(4, 4, 13), "SCORE:  275  ");
}

struct FallEndCase {
  float scoreBefore;  // the step that draws the glyphs on row 24 adds 275
  float livesAfter;
};

class ExtraLife : public DodgeFixture, public ::testing::WithParamInterface<FallEndCase> {};

TEST_P(ExtraLife, AtTheEndOfAFall) {
  midLife();
  s.glyphRow = 22;
  s.score = GetParam().scoreBefore;
  EXPECT_EQ(playStep(console, s), Section::BeginWave);
  EXPECT_EQ(s.glyphRow, 6);
  EXPECT_EQ(s.lives, GetParam().livesAfter);
}

INSTANTIATE_TEST_SUITE_P(Windows, ExtraLife,
                         ::testing::Values(FallEndCase{49725, 3},   // 50000: not above it
                                           FallEndCase{49750, 4},   // 50025
                                           FallEndCase{52200, 4},   // 52475
                                           FallEndCase{52225, 3},   // 52500: not below it
                                           FallEndCase{149725, 3},  // 150000
                                           FallEndCase{149750, 4},  // 150025
                                           FallEndCase{154700, 4},  // 154975
                                           FallEndCase{154725, 3},  // 155000
                                           FallEndCase{100000, 3}));

TEST_F(DodgeFixture, NoExtraLifeInTheMiddleOfAFall) {
  midLife();
  s.glyphRow = 20;
  s.score = 49750;  // 50025 after the step, but the glyphs only reach row 22
  EXPECT_EQ(playStep(console, s), Section::PlayStep);
  EXPECT_EQ(s.lives, 3);
}

struct TwoFallsCase {
  const char* name;
  float scoreBefore;  // nine steps before the first fall ends
  bool underGlyph2;   // the ship in glyph 2's column: 125 a step instead of 275
  float firstEnd, secondEnd;
};

void PrintTo(const TwoFallsCase& c, std::ostream* os) {
  *os << c.name;
}

class TwoFallsInsideAWindow : public DodgeFixture,
                              public ::testing::WithParamInterface<TwoFallsCase> {};

// The windows are tested at the end of every fall: a score that ends two
// falls inside one gives two lives. A fall adds 2475, which the window of
// 50000 (2500 wide) holds twice only while the ship stands in glyph 2's
// column and each step costs 150.
TEST_P(TwoFallsInsideAWindow, GiveTwoLives) {
  const TwoFallsCase& c = GetParam();
  midLife();
  s.score = c.scoreBefore;
  if (c.underGlyph2) s.glyphColumn2 = s.shipColumn;
  std::vector<float> fallEnds;
  for (int step = 0; step < 18; ++step) {
    if (playStep(console, s) == Section::BeginWave) fallEnds.push_back(s.score);
  }
  EXPECT_EQ(fallEnds, (std::vector<float>{c.firstEnd, c.secondEnd}));
  EXPECT_EQ(s.lives, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TwoFallsInsideAWindow,
    ::testing::Values(TwoFallsCase{"window_50000_under_glyph_2", 48900, true, 50025, 51150},
                      TwoFallsCase{"window_150000", 150025 - 9 * 275, false, 150025, 152500}),
    [](const auto& param) { return std::string(param.param.name); });

struct PenaltyCase {
  float scoreBefore;  // + 275 - 150 at the step that ends the fall
  float livesAfter;
};

class PenaltyBeforeTheWindow : public DodgeFixture,
                               public ::testing::WithParamInterface<PenaltyCase> {};

// The 150 points of glyph 2's column come off before the windows are
// tested: a fall that reaches 52500 ends at 52350, inside the window, and
// one that reaches 50150 ends at 50000, outside it.
TEST_P(PenaltyBeforeTheWindow, TheWindowSeesTheScoreAfterThePenalty) {
  const PenaltyCase& c = GetParam();
  midLife();
  s.glyphRow = 22;
  s.score = c.scoreBefore;
  s.glyphColumn2 = s.shipColumn;
  EXPECT_EQ(playStep(console, s), Section::BeginWave);
  EXPECT_EQ(s.score, c.scoreBefore + 125);
  EXPECT_EQ(s.lives, c.livesAfter);
  drainTones();
  EXPECT_EQ(tones.heard, (std::vector<HeardTone>{{divisorOf(4000), 33}}));
}

INSTANTIATE_TEST_SUITE_P(Scores, PenaltyBeforeTheWindow,
                         ::testing::Values(PenaltyCase{52225, 4},    // 52500 - 150 = 52350
                                           PenaltyCase{49875, 3}));  // 50150 - 150 = 50000

struct CutShortCase {
  const char* name;
  float glyphRowBefore;
  float shotRowBefore;
  int glyph2Cell;  // glyph 2 above this cell of the ship, or -1 far away
  int glyph3Cell;
  Section next;
  float livesAfterTheStep;
};

void PrintTo(const CutShortCase& c, std::ostream* os) {
  *os << c.name;
}

class FallCutShort : public DodgeFixture, public ::testing::WithParamInterface<CutShortCase> {};

// With the score inside the window of 50000, a fall that the shot sends
// back to the top, or that a catch ends, is not a completed fall: no life
// is added then, nor when the next wave or life begins. Only the fall that
// reaches row 24 gives one.
TEST_P(FallCutShort, GivesNoExtraLife) {
  const CutShortCase& c = GetParam();
  midLife();
  s.score = 50000;
  s.glyphRow = c.glyphRowBefore;
  s.shotRow = c.shotRowBefore;
  if (c.glyph2Cell >= 0) s.glyphColumn2 = s.shipColumn + float(c.glyph2Cell);
  if (c.glyph3Cell >= 0) s.glyphColumn3 = s.shipColumn + float(c.glyph3Cell);
  Section next = playStep(console, s);
  EXPECT_EQ(next, c.next);
  EXPECT_EQ(s.lives, c.livesAfterTheStep);
  EXPECT_EQ(s.score, 50275);
  // On to the next step of play.
  if (next == Section::BeginLife) next = beginLife(console, s);
  if (next == Section::BeginWave) next = beginWave(console, s);
  EXPECT_EQ(next, Section::PlayStep);
  EXPECT_EQ(s.lives, c.livesAfterTheStep);
}

INSTANTIATE_TEST_SUITE_P(Falls, FallCutShort,
                         ::testing::Values(
                             // Drawn on row 14, where the shot climbs to: the fall starts again.
                             CutShortCase{"restarted_by_the_shot", 12, 15, 3, -1, Section::PlayStep,
                                          3},
                             // Drawn on row 22 over the first "*": one life lost, the fall over.
                             CutShortCase{"ended_by_a_catch", 20, 15, -1, 1, Section::BeginLife, 2},
                             // Drawn on row 24: the fall is complete and gives its life.
                             CutShortCase{"completed", 22, 15, -1, -1, Section::BeginWave, 4}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DodgeFixture, Glyph2InLineCostsPointsOnEveryRow) {
  midLife();
  s.glyphColumn2 = s.shipColumn;
  for (int step = 1; step <= 3; ++step) {
    EXPECT_EQ(playStep(console, s), Section::PlayStep);
    EXPECT_EQ(s.score, 125 * step);
  }
  drainTones();
  EXPECT_EQ(tones.heard, std::vector<HeardTone>(3, {divisorOf(4000), 33}));
}

struct MoveCase {
  float from;
  std::uint8_t character, scanCode;
  int drawnAt;  // the ship's first cell as drawn, before the clamp
  float to;
};

class ShipMove : public DodgeFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ShipMove, DrawnBeforeTheClamp) {
  const MoveCase& c = GetParam();
  midLife();
  s.shipColumn = c.from;
  typeKey(c.character, c.scanCode);
  playStep(console, s);
  EXPECT_EQ(s.shipColumn, c.to);
  if (c.drawnAt != 0) {
    EXPECT_EQ(rowText(23, c.drawnAt, 5), "<*#*>");
    // The trail: five blanks on the side the ship came from.
    const int trail = c.character == ',' ? c.drawnAt + 5 : c.drawnAt - 5;
    EXPECT_EQ(rowText(23, trail, 5), "     ");
  } else {
    EXPECT_EQ(rowText(23, 1, 80), std::string(80, ' ')) << "nothing redrawn";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ShipMove,
    ::testing::Values(MoveCase{38, ',', 51, 36, 36}, MoveCase{38, '.', 52, 40, 40},
                      MoveCase{20, ',', 51, 18, 20},  // left clamp
                      MoveCase{21, ',', 51, 19, 20},
                      MoveCase{54, '.', 52, 56, 55},  // right clamp, onto odd columns
                      MoveCase{55, '.', 52, 57, 55},
                      // Only "," and "." move; not the keys the title names.
                      MoveCase{38, 'z', 44, 0, 38}, MoveCase{38, 'x', 45, 0, 38},
                      MoveCase{38, '<', 51, 0, 38}, MoveCase{38, 0, 75, 0, 38}));

TEST_F(DodgeFixture, UpperCaseQQuitsAtOnce) {
  midLife();
  typeKey('q', 16);
  EXPECT_EQ(playStep(console, s), Section::PlayStep);
  typeKey('Q', 16);
  EXPECT_EQ(playStep(console, s), Section::ExitScreen);
}

TEST_F(DodgeFixture, UpperCaseFHoldsTheLaunchBackOneStep) {
  midLife();
  s.shotReady = 1;
  s.shotRow = 23;
  typeKey('F', 33);
  typeKey('F', 33);
  playStep(console, s);
  EXPECT_EQ(s.shotReady, 1);
  EXPECT_EQ(s.shotRow, 23);
  playStep(console, s);  // a second "F" while the shot is still ready holds it again
  EXPECT_EQ(s.shotReady, 1);
  playStep(console, s);
  EXPECT_EQ(s.shotReady, 0);
  EXPECT_EQ(s.shotRow, 22);
  typeKey('F', 33);
  playStep(console, s);  // once launched, "F" changes nothing
  EXPECT_EQ(s.shotRow, 21);
}

TEST_F(DodgeFixture, LowerCaseFLaunches) {
  midLife();
  s.shotReady = 1;
  s.shotRow = 23;
  typeKey('f', 33);
  playStep(console, s);
  EXPECT_EQ(s.shotReady, 0);
  EXPECT_EQ(s.shotRow, 22);
  EXPECT_EQ(rowText(22, 33, 1), "|");
}

TEST_F(DodgeFixture, TheShotClimbsToTheTopBarAndStartsAgain) {
  midLife();
  // The ship as the life drew it, at 30-34; the shot's column is its fourth
  // cell, 33.
  console.setCursor(23, 30);
  console.printString("<*#*>");
  s.shotRow = 6;
  playStep(console, s);
  EXPECT_EQ(rowText(23, 30, 5), "<*#*>");
  EXPECT_EQ(rowText(5, 33, 1), "|") << "drawn once on the top bar";
  EXPECT_EQ(s.shotRow, 23);
  EXPECT_EQ(s.shotReady, 0);
  playStep(console, s);
  EXPECT_EQ(s.shotRow, 22);
  EXPECT_EQ(rowText(23, 30, 5), "<*# >") << "the ship's fourth cell is blanked";
}

TEST_F(DodgeFixture, TheShotMeetingGlyph2RestartsTheFall) {
  midLife();
  s.glyphRow = 12;  // drawn on 14 at this step
  s.shotRow = 15;   // climbs to 14
  s.glyphColumn2 = s.shipColumn + 3;
  const float scoreAfter = 275;
  EXPECT_EQ(playStep(console, s), Section::PlayStep);
  EXPECT_EQ(s.glyphRow, 6);
  EXPECT_EQ(s.shotRow, 23);
  EXPECT_EQ(s.shotReady, 0);
  EXPECT_EQ(s.score, scoreAfter);
  EXPECT_EQ(s.glyphColumn2, s.shipColumn + 3) << "same columns";
  drainTones();
  EXPECT_TRUE(tones.heard.empty());
}

}  // namespace
}  // namespace zentar::testing
