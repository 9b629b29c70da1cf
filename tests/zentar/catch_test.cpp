// The catch tests of a play step: which glyph above which ship cell catches,
// in which order, and what each catch costs.
#include <gtest/gtest.h>

#include "tests/zentar/step_fixture.h"

namespace zentar::testing {
namespace {

// Glyph 1 above the hash sounds the same pitch as the table's other catches but twice as long, 66
// against 33, so the tone heard also tells which of the step's tests matched.
const HeardTone kLongCatch{divisorOf(500), 66};
const HeardTone kCatch{divisorOf(500), 33};
const HeardTone kInLine{divisorOf(4000), 33};

// Which glyph (1-4) stands at which cell of the ship (0 "<" to 4 ">").
struct Placed {
  int glyph;
  int shipCell;
};

// A catch shows as BeginLife with one life gone and the score still 275; PlayStep with 3 lives
// means the step went on. An empty heard list demands silence.
struct CatchCase {
  const char* name;
  std::vector<Placed> placed;
  Section next;
  float lives;
  float score;
  std::vector<HeardTone> heard;
};

class CatchTable : public DodgeFixture, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(CatchTable, OnTheRowAboveTheShip) {
  const CatchCase& c = GetParam();
  midLife();
  s.glyphRow = 20;  // the step draws the glyphs on row 22
  float DodgeState::*columns[] = {&DodgeState::glyphColumn1, &DodgeState::glyphColumn2,
                                  &DodgeState::glyphColumn3, &DodgeState::glyphColumn4};
  // Glyph numbers start at 1 and the array at 0: {3, 1} sets columns[2], glyph 3, to shipColumn +
  // 1, the first star. Glyphs the case doesn't list stay where midLife left them.
  for (const Placed& p : c.placed) s.*columns[p.glyph - 1] = s.shipColumn + float(p.shipCell);

  EXPECT_EQ(playStep(console, s), c.next);
  // The tones must play out before the comparison, or the recorder could still lack some that the
  // step queued.
  drainTones();
  EXPECT_EQ(s.lives, c.lives);
  EXPECT_EQ(s.score, c.score);
  EXPECT_EQ(tones.heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Catches, CatchTable,
    ::testing::Values(
        CatchCase{"glyph1_hash", {{1, 2}}, Section::BeginLife, 2, 275, {kLongCatch}},
        CatchCase{"glyph1_right", {{1, 4}}, Section::BeginLife, 2, 275, {kCatch}},
        CatchCase{"glyph1_firstStar", {{1, 1}}, Section::BeginLife, 2, 275, {kCatch}},
        CatchCase{"glyph1_nose", {{1, 0}}, Section::PlayStep, 3, 275, {}},
        CatchCase{"glyph1_secondStar", {{1, 3}}, Section::PlayStep, 3, 275, {}},
        CatchCase{"glyph2_right", {{2, 4}}, Section::BeginLife, 2, 275, {kCatch}},
        CatchCase{"glyph2_firstStar", {{2, 1}}, Section::PlayStep, 3, 275, {}},
        CatchCase{"glyph2_secondStar", {{2, 3}}, Section::PlayStep, 3, 275, {}},
        CatchCase{"glyph2_nose", {{2, 0}}, Section::PlayStep, 3, 125, {kInLine}},
        CatchCase{"glyph3_firstStar", {{3, 1}}, Section::BeginLife, 2, 275, {kCatch}},
        CatchCase{"glyph3_hash", {{3, 2}}, Section::BeginLife, 2, 275, {kCatch}},
        CatchCase{"glyph3_right", {{3, 4}}, Section::BeginLife, 2, 275, {kCatch}},
        CatchCase{"glyph3_secondStar", {{3, 3}}, Section::PlayStep, 3, 275, {}},
        CatchCase{"glyph4_firstStar", {{4, 1}}, Section::BeginLife, 2, 275, {kCatch}},
        CatchCase{"glyph4_hash", {{4, 2}}, Section::BeginLife, 2, 275, {kCatch}},
        CatchCase{"glyph4_right", {{4, 4}}, Section::BeginLife, 2, 275, {kCatch}},
        CatchCase{"glyph4_nose", {{4, 0}}, Section::PlayStep, 3, 275, {}},
        // The first matching test ends the step: one life, one tone.
        CatchCase{"firstTestWins", {{3, 1}, {1, 2}}, Section::BeginLife, 2, 275, {kLongCatch}},
        // Glyphs 1 and 2 both over the "#": glyph 1's test comes before the
        // alarm's and ends the step, so one life goes, with the 2-tick tone,
        // and no alarm sounds.
        CatchCase{
            "glyph1BeforeTheAlarm", {{1, 2}, {2, 2}}, Section::BeginLife, 2, 275, {kLongCatch}},
        CatchCase{"twoLaterCatches", {{4, 4}, {3, 1}}, Section::BeginLife, 2, 275, {kCatch}},
        // A catch ends the step before glyph 2's column penalty.
        CatchCase{
            "catchBeforePenalty", {{1, 2}, {2, 0}}, Section::BeginLife, 2, 275, {kLongCatch}}),
    [](const auto& param) { return std::string(param.param.name); });

// Column shipColumn + 2 catches glyph 1 on row 22, so only the row can make the difference here.
// Rows 20 and 24 lie on either side of it, and midLife runs again for each so that the first step
// leaves nothing behind for the second.
TEST_F(DodgeFixture, CatchesOnlyOnTheRowAboveTheShip) {
  for (float rowBefore : {18.0f, 22.0f}) {
    midLife();
    s.glyphRow = rowBefore;
    s.glyphColumn1 = s.shipColumn + 2;
    EXPECT_NE(playStep(console, s), Section::BeginLife) << "glyphs drawn on row " << rowBefore + 2;
    EXPECT_EQ(s.lives, 3);
  }
}

// This meeting takes all three lives at once and moves glyphRow to 51, so the later catch tests,
// which look for row 22, no longer match. With no lives left, the same step ends in the question
// and not in BeginLife.
TEST_F(DodgeFixture, Glyph2AboveTheHashSoundsTheAlarmAndTheStepGoesOn) {
  midLife();
  s.glyphRow = 20;
  s.glyphColumn2 = s.shipColumn + 2;
  s.glyphColumn1 = s.shipColumn + 4;  // test 3 would match on row 22, but the row is now 51
  EXPECT_EQ(playStep(console, s), Section::GameOverQuestion);
  drainTones();
  EXPECT_EQ(s.lives, 0);
  EXPECT_EQ(s.glyphRow, 51);
  EXPECT_EQ(s.score, 275);
  // The alarm is 50 pairs of a low and a high tone, 100 in all, and the comparison allows no catch
  // or penalty tone before, between or after them.
  std::vector<HeardTone> alarm;
  for (int i = 0; i < 50; ++i) {
    alarm.push_back({divisorOf(500), 3});
    alarm.push_back({divisorOf(9000), 3});
  }
  EXPECT_EQ(tones.heard, alarm);
}

// The catch that takes lives from 1 to 0 still returns BeginLife; the game ends only when the next
// play step finds no life left. The sections are called here in the order their return values ask
// for.
TEST_F(DodgeFixture, TheLastLifeLostStillRunsOneWholeStep) {
  midLife();
  s.lives = 1;
  s.glyphRow = 20;
  s.glyphColumn3 = s.shipColumn + 4;
  ASSERT_EQ(playStep(console, s), Section::BeginLife);
  EXPECT_EQ(s.lives, 0);
  EXPECT_EQ(beginLife(console, s), Section::BeginWave);
  EXPECT_EQ(beginWave(console, s), Section::PlayStep);
  // These must be set after beginWave, which draws all four columns anew and would overwrite them.
  s.glyphColumn1 = 60;  // out of the ship's way, whatever the generator drew
  s.glyphColumn2 = 61;
  s.glyphColumn3 = 62;
  s.glyphColumn4 = 63;
  EXPECT_EQ(playStep(console, s), Section::GameOverQuestion);
  EXPECT_EQ(rowText(4, 68, 10), "LIVES:  0 ");
}

}  // namespace
}  // namespace zentar::testing
