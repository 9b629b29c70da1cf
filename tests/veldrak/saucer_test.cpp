// The saucer: its meter, its count, its crossings and what they speed up, and
// the shot's hit on it, flying or at rest.
#include <gtest/gtest.h>

#include "tests/veldrak/shooter_fixture.h"

namespace veldrak::testing {
namespace {

class SaucerFixture : public ShooterFixture {
 protected:
  // Calls moveSaucer until the saucer's x changes; returns the calls made.
  int callsToNextStep(int limit = 1000) {
    const std::int16_t x = game.saucerX;
    for (int calls = 1; calls <= limit; ++calls) {
      moveSaucer(run);
      // A pass holds other operations besides these dispatch points; without
      // one, a long run of them would rest as a wait loop for a key does.
      console.waitUntil(console.now());
      if (game.saucerX != x) return calls;
    }
    return -1;
  }
};

struct MeterCase {
  std::int32_t meter;
  std::int16_t tickAfter;
};

class SaucerMeter : public SaucerFixture, public ::testing::WithParamInterface<MeterCase> {};

// The count runs only while the meter, which rises in hundreds, is above
// 10000.
TEST_P(SaucerMeter, CountsAbove10000) {
  newGame();
  game.saucerMeter = GetParam().meter;
  moveSaucer(run);
  EXPECT_EQ(game.saucerTick, GetParam().tickAfter);
  EXPECT_EQ(game.saucerX, 10);
}

INSTANTIATE_TEST_SUITE_P(Meters, SaucerMeter,
                         ::testing::Values(MeterCase{0, 1}, MeterCase{10000, 1},
                                           MeterCase{10100, 2}, MeterCase{500000, 2}));

// Placed at rest and moved on at once: first seen at 20, after 99 calls,
// with a tone of 50 x 20 Hz for 6 tone ticks.
TEST_F(SaucerFixture, FirstSeenAt20After99Calls) {
  newGame();
  game.saucerMeter = 10100;
  EXPECT_EQ(callsToNextStep(), 99);
  EXPECT_EQ(game.saucerX, 20);
  EXPECT_EQ(game.saucerTick, 1);
  EXPECT_TRUE(shows(game.saucerImage, 20, 30));
  EXPECT_TRUE(blank(0, 0, 320, 30) && blank(0, 37, 320, 163) && blank(0, 30, 20, 7));
  drainTones();
  EXPECT_EQ(tones.heard, (std::vector<HeardTone>{{divisorOf(1000), 6}}));
}

TEST_F(SaucerFixture, CrossesIn28StepsWithRisingTones) {
  newGame();
  game.saucerMeter = 10100;
  std::vector<HeardTone> expected;
  for (int x = 20; x <= 280; x += 10) {
    EXPECT_EQ(callsToNextStep(), 99);
    EXPECT_EQ(game.saucerX, x);
    expected.push_back({divisorOf(50 * x), 6});
  }
  // The 28th step takes it off at 280 and ends the crossing.
  EXPECT_EQ(callsToNextStep(), 99);
  EXPECT_EQ(game.saucerX, 10);
  EXPECT_TRUE(blank(0, 0, 320, 200));
  drainTones();
  EXPECT_EQ(tones.heard, expected);
}

// An ended crossing speeds up every face and the saucer itself, and the
// saucer rests until the meter is above 10000 again.
TEST_F(SaucerFixture, AnEndedCrossingLowersTheFourDelaysBy10) {
  newGame();
  game.saucerMeter = 25000;
  game.saucerX = 280;
  game.saucerTick = 99;
  console.putBlock(280, 30, game.saucerImage);
  moveSaucer(run);
  EXPECT_EQ(game.saucerX, 10);
  EXPECT_EQ(game.saucerMeter, 0);
  EXPECT_EQ(game.redDelay, 140);
  EXPECT_EQ(game.greenDelay, 100);
  EXPECT_EQ(game.blueDelay, 70);
  EXPECT_EQ(game.saucerDelay, 90);
  EXPECT_EQ(game.saucerTick, 1);
  EXPECT_TRUE(blank(0, 0, 320, 200));
  moveSaucer(run);
  EXPECT_EQ(game.saucerTick, 1) << "at rest";
}

// The saucer's own test is an equality: at delay 0 its tick (2 or more)
// never matches, so after ten crossings it never flies again, its tick held
// at 32767 where it would leave 16 bits.
TEST_F(SaucerFixture, TenCrossingsStopTheSaucer) {
  newGame();
  for (int crossing = 1; crossing <= 10; ++crossing) {
    game.saucerMeter = 10100;
    for (int step = 1; step <= 28; ++step) ASSERT_GT(callsToNextStep(), 0);
    ASSERT_EQ(game.saucerX, 10);
  }
  EXPECT_EQ(game.saucerDelay, 0);
  EXPECT_EQ(game.redDelay, 50);
  EXPECT_EQ(game.greenDelay, 10);
  EXPECT_EQ(game.blueDelay, -20);
  game.saucerMeter = 10100;
  EXPECT_EQ(errorOf([&] { EXPECT_EQ(callsToNextStep(40000), -1); }), 0);
  EXPECT_EQ(game.saucerTick, 32767);
  EXPECT_EQ(game.saucerX, 10);
}

struct SaucerHitCase {
  const char* name;
  std::int16_t saucerX;
  std::int16_t shotX, shotY;
  bool hit;
};

void PrintTo(const SaucerHitCase& c, std::ostream* os) {
  *os << c.name;
}

class ShotHitsSaucer : public SaucerFixture, public ::testing::WithParamInterface<SaucerHitCase> {};

// Strict on both sides: x from saucerX + 1 to + 19, y from 31 to 37. A hit
// parks the saucer at 280 and refills the ammunition; it scores nothing.
TEST_P(ShotHitsSaucer, ParksItAndRefills) {
  const SaucerHitCase& c = GetParam();
  newGame();
  game.saucerX = c.saucerX;
  if (c.saucerX != 10) console.putBlock(c.saucerX, 30, game.saucerImage);
  game.ammo = 3;
  game.shotX = c.shotX;
  game.shotY = c.shotY;
  checkShotHitsSaucer(run);
  EXPECT_EQ(game.saucerX, c.hit ? 280 : c.saucerX);
  EXPECT_EQ(game.ammo, c.hit ? 50 : 3);
  EXPECT_EQ(game.score, 0);
  if (c.hit) {
    EXPECT_TRUE(shows(game.saucerImage, 280, 30));
    EXPECT_EQ(count(10, 187, 99, 8, 4), 50 * 8) << "the fifty bars";
  }
}

INSTANTIATE_TEST_SUITE_P(Places, ShotHitsSaucer,
                         ::testing::Values(SaucerHitCase{"flying", 150, 151, 31, true},
                                           SaucerHitCase{"flying_far_edge", 150, 169, 37, true},
                                           SaucerHitCase{"left_edge", 150, 150, 33, false},
                                           SaucerHitCase{"right_edge", 150, 170, 33, false},
                                           SaucerHitCase{"above", 150, 160, 30, false},
                                           SaucerHitCase{"below", 150, 160, 38, false},
                                           SaucerHitCase{"at_the_lane_end", 280, 290, 33, true},
                                           SaucerHitCase{"at_rest", 10, 15, 33, true}));

// At rest the saucer is not on the screen: the hit's removal places an image
// at (10, 30) that nothing takes away, besides the one parked at 280.
TEST_F(SaucerFixture, AHitAtRestLeavesAnImageAt10) {
  newGame();
  game.shotX = 20;
  game.shotY = 34;
  checkShotHitsSaucer(run);
  EXPECT_TRUE(shows(game.saucerImage, 10, 30));
  EXPECT_TRUE(shows(game.saucerImage, 280, 30));
  // Its next step, once the meter is above 10000, removes only the one at 280.
  game.saucerMeter = 10100;
  EXPECT_EQ(callsToNextStep(), 99);
  EXPECT_EQ(game.saucerX, 10);
  EXPECT_TRUE(shows(game.saucerImage, 10, 30));
  EXPECT_TRUE(blank(40, 30, 280, 7));
}

// Parked at 280 by a hit at rest, the saucer is where a crossing ends: its
// next step, once the meter is above 10000, takes it off without a tone and
// ends a crossing it never flew, lowering all four delays.
TEST_F(SaucerFixture, ParkedByAHitAtRestItsNextStepEndsACrossing) {
  newGame();
  game.shotX = 20;
  game.shotY = 34;
  checkShotHitsSaucer(run);
  ASSERT_EQ(game.saucerX, 280);
  game.saucerMeter = 10100;
  EXPECT_EQ(callsToNextStep(), 99);
  EXPECT_EQ(game.saucerX, 10);
  EXPECT_EQ(game.saucerMeter, 0);
  EXPECT_EQ(game.redDelay, 140);
  EXPECT_EQ(game.greenDelay, 100);
  EXPECT_EQ(game.blueDelay, 70);
  EXPECT_EQ(game.saucerDelay, 90);
  EXPECT_EQ(game.saucerTick, 1);
  drainTones();
  EXPECT_TRUE(tones.heard.empty()) << "a step that ends a crossing sounds nothing";
  // At rest again: the count waits for the meter.
  moveSaucer(run);
  EXPECT_EQ(game.saucerTick, 1);
}

// Every overflow but the two held counters stops the game with error 6.
struct OverflowCase {
  const char* name;
  std::function<void(Game&)> set;
  void (*routine)(StepRunner&);
};

void PrintTo(const OverflowCase& c, std::ostream* os) {
  *os << c.name;
}

class Overflow : public SaucerFixture, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(Overflow, StopsWithError6) {
  newGame();
  GetParam().set(game);
  EXPECT_EQ(errorOf([&] { GetParam().routine(run); }), 6);
}

INSTANTIATE_TEST_SUITE_P(Counters, Overflow,
                         ::testing::Values(OverflowCase{"score_on_a_hit",
                                                        [](Game& g) {
                                                          g.score = 2147483400;
                                                          g.redX = 50;
                                                          g.redY = 50;
                                                          g.shotX = 54;
                                                          g.shotY = 54;
                                                        },
                                                        checkShotHitsRed},
                                           OverflowCase{"face_tick",
                                                        [](Game& g) {
                                                          g.redDelay = 40000;
                                                          g.redTick = 32767;
                                                        },
                                                        moveRedFace},
                                           OverflowCase{"face_delay",
                                                        [](Game& g) {
                                                          g.saucerMeter = 20000;
                                                          g.saucerX = 280;
                                                          g.saucerTick = 99;
                                                          g.blueDelay = -2147483647 - 1 + 5;
                                                        },
                                                        moveSaucer}));

}  // namespace
}  // namespace veldrak::testing
