// The step runner and the jumps: a dispatch point before every step, and a
// pass or a life left with nothing of it running on.
#include <gtest/gtest.h>

#include <type_traits>

#include "tests/veldrak/shooter_fixture.h"

namespace veldrak::testing {
namespace {

// A trap that runs at every dispatch point: its handler counts and presses
// its own key again, which is served at the next dispatch point.
class DispatchCounter : public ShooterFixture {
 protected:
  static constexpr std::int16_t kCounterSlot = 16;
  static constexpr con::PcKey kCounterKey{19, false};  // R, bound with no shift
  void startCounting() {
    console.defineTrapKey(kCounterSlot, con::trapBinding(0, kCounterKey.scanCode));
    console.setTrapHandler(kCounterSlot, [this] {
      ++dispatchPoints;
      press(kCounterKey);
    });
    console.enableTrap(kCounterSlot);
    press(kCounterKey);
  }
  int dispatchPoints = 0;
};

struct CountCase {
  const char* name;
  std::function<void(Game&)> set;
  void (*routine)(StepRunner&);
  int dispatchPoints;  // the steps the routine takes on this path
};

void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.name;
}

class DispatchPoints : public DispatchCounter, public ::testing::WithParamInterface<CountCase> {};

TEST_P(DispatchPoints, OneBeforeEveryStep) {
  const CountCase& c = GetParam();
  newGame();
  game.playerX = 100;
  game.playerY = 100;
  c.set(game);
  startCounting();
  try {
    c.routine(run);
  } catch (const PassEnded&) {
  } catch (const LifeEnded&) {
  } catch (const con::ProgramEnd&) {
  }
  EXPECT_EQ(dispatchPoints, c.dispatchPoints);
}

void nothing(Game&) {}

// Keys in the key buffer, for the replay question.
std::function<void(Game&)> typed(std::string text) {
  return [text](Game& g) {
    for (const char c : text) g.console.keyBuffer().push({static_cast<std::uint8_t>(c), 0});
  };
}

INSTANTIATE_TEST_SUITE_P(
    Routines, DispatchPoints,
    ::testing::Values(
        // The test, then its Return step.
        CountCase{"left_at_the_bound", [](Game& g) { g.playerX = 13; }, onLeftKey, 2},
        CountCase{"left", nothing, onLeftKey, 5},
        // Two steps and the test, then the Return step.
        CountCase{"fire_spending_the_last_bar", [](Game& g) { g.ammo = 1; }, onFireKey, 4},
        CountCase{"fire", nothing, onFireKey, 9},
        // The count and its test; no Return step of its own.
        CountCase{"face_not_due", nothing, moveRedFace, 2},
        // Steps 1-6, the three tests, the placing, the call of showScore
        // with its two steps, and the Return step.
        CountCase{"face_step_straight_down",
                  [](Game& g) {
                    g.redX = 100;
                    g.redTick = 150;
                  },
                  moveRedFace, 14},
        // ... and one sideways step.
        CountCase{"face_step_and_drift",
                  [](Game& g) {
                    g.redX = 150;
                    g.redTick = 150;
                  },
                  moveRedFace, 15},
        // Steps 1-6, three tests, two steps, the call, three steps of the new
        // face and the step that ends the pass.
        CountCase{"face_leaving",
                  [](Game& g) {
                    g.redX = 100;
                    g.redY = 179;
                    g.redTick = 150;
                  },
                  moveRedFace, 16},
        CountCase{"shot_beside_a_face", nothing, checkShotHitsRed, 1},
        CountCase{"shot_above_a_face",
                  [](Game& g) {
                    g.redX = 100;
                    g.redY = 100;
                    g.shotX = 104;
                    g.shotY = 90;
                  },
                  checkShotHitsRed, 2},
        CountCase{"saucer_meter_low", nothing, moveSaucer, 1},
        CountCase{"saucer_counting", [](Game& g) { g.saucerMeter = 10100; }, moveSaucer, 3},
        CountCase{"score_line", nothing, showScore, 2},
        // The loop's step, then each pass through the body: its step and the
        // increment.
        CountCase{"three_bars", [](Game& g) { g.ammo = 3; }, drawAmmoBars, 7},
        CountCase{"no_bars", [](Game& g) { g.ammo = 0; }, drawAmmoBars, 1},
        CountCase{"reset", nothing, resetGame, 19},
        // The pass: steps 1 and 2, 7 to 10, the test at 11 and step 12 (shotY
        // is 0), the eleven calls, step 24; inside the calls each face's
        // count and test (2 each), and the first test of the three shot
        // tests, of the three collision tests and of the two saucer routines.
        CountCase{"pass", nothing, runPass, 34},
        // ... with a shot in flight: steps 3 to 6, and no step 12.
        CountCase{"pass_with_a_shot",
                  [](Game& g) {
                    g.shotActive = 1;
                    g.shotX = 50;
                    g.shotY = 60;
                  },
                  runPass, 37},
        CountCase{"collision_test_beside", nothing, checkBlueHitsShip, 1},
        CountCase{"collision_test_above", [](Game& g) { g.blueX = 100; }, checkBlueHitsShip, 2},
        // The two tests; each ring loop's step and 14 times a ring, a tone
        // and the increment (43); the two faces removed; the test of lives,
        // steps 8 and 9; the call of drawAmmoBars with its 101 for 50 bars;
        // the step to startLife.
        CountCase{"collision_losing_a_life",
                  [](Game& g) {
                    g.blueX = 101;
                    g.blueY = 101;
                    g.lives = 2;
                  },
                  checkBlueHitsShip, 196},
        // ... up to the test of lives, then the step to the question.
        CountCase{"collision_ending_the_game",
                  [](Game& g) {
                    g.blueX = 101;
                    g.blueY = 101;
                    g.lives = 0;
                  },
                  checkBlueHitsShip, 92},
        // Five traps disarmed, the cursor, the line, the test for y and its
        // step to the reset.
        CountCase{"replay_question_yes", typed("y\r"), askReplay, 9},
        // ... after one more round: cursor, line, two tests, the step back.
        CountCase{"replay_question_asked_twice", typed("x\ry\r"), askReplay, 14},
        // ... the test for y, the test for n and its call, the six steps of
        // finishGame.
        CountCase{"replay_question_no", typed("n\r "), askReplay, 16},
        // Three tests of lives, the ship, the call of drawAmmoBars (102), the
        // fire key's binding, five traps armed, six steps of the green and
        // blue faces, the score line's call and two steps, the step on to
        // respawnRed and its four steps.
        CountCase{"life", nothing, startLife, 126},
        // ... and the reserve ship at 304 removed.
        CountCase{"life_after_a_lost_life", [](Game& g) { g.lives = 2; }, startLife, 127},
        CountCase{"saucer_shot_in_its_columns",
                  [](Game& g) {
                    g.shotX = 15;
                    g.shotY = 100;
                  },
                  checkShotHitsSaucer, 2},
        // Two tests, three steps of the saucer, the refill, the call of
        // drawAmmoBars (102) and the Return step.
        CountCase{"saucer_hit",
                  [](Game& g) {
                    g.shotX = 15;
                    g.shotY = 33;
                  },
                  checkShotHitsSaucer, 109}));

// The bound of a counted loop is read after the loop's dispatch point: a fire
// press served there takes a bar away before the loop counts them.
TEST_F(DispatchCounter, ALoopTakesItsBoundAfterItsDispatchPoint) {
  newGame();
  game.playerX = 100;
  game.playerY = 100;
  armTraps();
  press(kRightAlt);
  drawAmmoBars(run);
  EXPECT_EQ(game.ammo, 49);
  EXPECT_EQ(count(10, 187, 110, 8, 4), 49 * 8);
}

// A face that leaves ends the pass: the faces and tests after it do not run.
TEST_F(ShooterFixture, NothingOfAnEndedPassRunsOn) {
  newGame();
  game.redX = 100;
  game.redY = 179;
  game.redTick = 150;
  game.greenTick = 110;  // due too, but after the red face
  game.saucerMeter = 10100;
  console.putBlock(game.redX, game.redY, game.redFaceImage);
  console.putBlock(game.greenX, game.greenY, game.greenFaceImage);
  EXPECT_THROW(runPass(run), PassEnded);
  EXPECT_EQ(game.redY, 1);
  EXPECT_EQ(game.greenTick, 110);
  EXPECT_EQ(game.greenY, 0);
  EXPECT_EQ(game.saucerTick, 1);
}

// A pass runs every step to the saucer's test, and the next begins one
// period after it began.
TEST_F(ShooterFixture, PassesBeginOnePeriodApart) {
  newGame();
  game.saucerMeter = 10100;
  const con::Clocks first = host.now();
  for (int pass = 0; pass < 10; ++pass) runPass(run);
  EXPECT_EQ(game.saucerTick, 11);
  EXPECT_EQ(game.redTick, 10);
  // The first pass begins at once; nine more periods for the others.
  EXPECT_EQ(host.now() - first, 9 * passPeriod);
}

// A part that routines share has no dispatch point of its own, so it is
// reached only through inPlace, which alone makes the InPlace it takes.
static_assert(!std::is_default_constructible_v<StepRunner::InPlace>);

}  // namespace
}  // namespace veldrak::testing
