// A face meeting the ship: the strict boxes, the order of the three tests,
// the explosion's tones, the lives, and the replay question.
#include <gtest/gtest.h>

#include "console/null_host.h"
#include "tests/veldrak/shooter_fixture.h"

namespace veldrak::testing {
namespace {

// Where a collision test went: on in the pass, the next life, or the question.
enum class Outcome { Returned, NextLife, ReplayQuestion };

class CollisionFixture : public ShooterFixture {
 protected:
  // The ship at (100, 100) and the three faces at their places, all drawn.
  void field(int redX, int redY, int greenX, int greenY, int blueX, int blueY) {
    newGame();
    game.playerX = 100;
    game.playerY = 100;
    console.putBlock(game.playerX, game.playerY, game.shipImage);
    facesAt(redX, redY, greenX, greenY, blueX, blueY);
  }
  Outcome outcomeOf(void (*routine)(StepRunner&)) {
    try {
      routine(run);
    } catch (const LifeEnded& ended) {
      return ended.next == AfterLife::NextLife ? Outcome::NextLife : Outcome::ReplayQuestion;
    }
    return Outcome::Returned;
  }
};

struct BoxCase {
  int dx, dy;  // the blue face's corner from the ship's
  bool collides;
};

class CollisionBox : public CollisionFixture, public ::testing::WithParamInterface<BoxCase> {};

// Both differences strictly below 4: a difference of exactly 4 is no
// collision.
TEST_P(CollisionBox, BothDifferencesBelowFour) {
  const BoxCase& c = GetParam();
  field(250, 20, 200, 20, 100 + c.dx, 100 + c.dy);
  game.lives = 2;
  EXPECT_EQ(outcomeOf(checkBlueHitsShip), c.collides ? Outcome::NextLife : Outcome::Returned);
  drainTones();
  EXPECT_EQ(tones.heard.size(), c.collides ? 28u : 0u);
  EXPECT_EQ(game.lives, c.collides ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Differences, CollisionBox,
                         ::testing::Values(BoxCase{0, 0, true}, BoxCase{3, 3, true},
                                           BoxCase{-3, -3, true}, BoxCase{3, -3, true},
                                           BoxCase{4, 0, false}, BoxCase{-4, 0, false},
                                           BoxCase{0, 4, false}, BoxCase{0, -4, false},
                                           BoxCase{4, 4, false}));

struct RemovalCase {
  const char* name;
  void (*routine)(StepRunner&);
  bool redStays, greenStays, blueStays;  // far from the ship, but for the tested face
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
  *os << c.name;
}

class FacesRemoved : public CollisionFixture, public ::testing::WithParamInterface<RemovalCase> {};

// After the explosion the two other faces are taken off the field.
TEST_P(FacesRemoved, AreTheTwoOthers) {
  const RemovalCase& c = GetParam();
  // The tested face on the ship, the others far from it.
  field(c.redStays ? 101 : 250, c.redStays ? 101 : 20, c.greenStays ? 101 : 200,
        c.greenStays ? 101 : 20, c.blueStays ? 101 : 150, c.blueStays ? 101 : 20);
  const struct {
    bool tested;
    int x;
  } far[] = {{c.redStays, 250}, {c.greenStays, 200}, {c.blueStays, 150}};
  for (const auto& f : far)
    if (!f.tested) {
      ASSERT_FALSE(blank(f.x, 20, 9, 9));
    }
  EXPECT_EQ(outcomeOf(c.routine), Outcome::NextLife);
  for (const auto& f : far)
    if (!f.tested) {
      EXPECT_TRUE(blank(f.x, 20, 9, 9)) << "the face at " << f.x << " stays";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tests, FacesRemoved,
    ::testing::Values(RemovalCase{"blue", checkBlueHitsShip, false, false, true},
                      RemovalCase{"green", checkGreenHitsShip, false, true, false},
                      RemovalCase{"red", checkRedHitsShip, true, false, false}));

struct OrderCase {
  const char* name;
  bool red, green, blue;  // on the ship, at the one place (100, 100)
  std::uint8_t centre;    // the colour left at the rings' centre
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class CollisionOrder : public CollisionFixture, public ::testing::WithParamInterface<OrderCase> {};

// Two faces on the ship at the same place, their bodies mixed by exclusive
// or: the one that explodes the ship stays and the other is removed, so the
// body left at the rings' centre (which no ring touches) shows the first
// face in the order blue, green, red. The pass ends there: one explosion.
TEST_P(CollisionOrder, BlueGreenRedAndThePassEndsAtTheFirst) {
  const OrderCase& c = GetParam();
  field(c.red ? 100 : 250, c.red ? 100 : 20, c.green ? 100 : 200, c.green ? 100 : 20,
        c.blue ? 100 : 150, c.blue ? 100 : 20);
  game.lives = 3;
  EXPECT_THROW(runPass(run), LifeEnded);
  EXPECT_EQ(pixel(104, 104), c.centre);
  drainTones();
  EXPECT_EQ(tones.heard.size(), 28u);
  EXPECT_EQ(game.lives, 2);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CollisionOrder,
                         ::testing::Values(OrderCase{"blue_before_green", false, true, true, 1},
                                           OrderCase{"blue_before_red", true, false, true, 1},
                                           OrderCase{"green_before_red", true, true, false, 2},
                                           OrderCase{"all_three", true, true, true, 1}));

// Growing rings with rising tones, shrinking rings with falling ones, each
// one tone tick; 2500 / 8 is a tie and rounds to even.
TEST_F(CollisionFixture, TheExplosionsTwentyEightTones) {
  field(101, 101, 200, 20, 150, 20);
  outcomeOf(checkRedHitsShip);
  drainTones();
  const int falling[] = {2500, 1250, 833, 625, 500, 417, 357, 312, 278, 250, 227, 208, 192, 179};
  std::vector<HeardTone> expected;
  for (int i = 1; i <= 14; ++i) expected.push_back({divisorOf(100 * i), 1});
  for (const int hz : falling) expected.push_back({divisorOf(hz), 1});
  EXPECT_EQ(tones.heard, expected);
  EXPECT_EQ(tones.heard[14 + 7].divisor, divisorOf(312));
  // The shrinking rings in colour 0 have cleared every pixel the rings
  // passed over, around the ship's centre.
  con::NullHost ringsHost;
  con::Console rings{ringsHost, shooterInfo()};
  rings.setScreenMode(7);
  for (int r = 1; r <= 14; ++r) rings.drawCircle(104, 104, static_cast<float>(r), 15);
  int ringPixels = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (rings.screen().pixel(x, y) != 0) {
        ++ringPixels;
        EXPECT_EQ(pixel(x, y), 0) << x << "," << y;
      }
  EXPECT_GT(ringPixels, 300);
}

struct LivesCase {
  std::int16_t livesBefore;
  Outcome outcome;
  std::int16_t livesAfter;
  std::int16_t ammoAfter;
};

class LostLife : public CollisionFixture, public ::testing::WithParamInterface<LivesCase> {};

TEST_P(LostLife, RefillsOrAsks) {
  const LivesCase& c = GetParam();
  field(250, 20, 200, 20, 101, 101);
  game.lives = c.livesBefore;
  game.ammo = 7;
  EXPECT_EQ(outcomeOf(checkBlueHitsShip), c.outcome);
  EXPECT_EQ(game.lives, c.livesAfter);
  EXPECT_EQ(game.ammo, c.ammoAfter);
}

INSTANTIATE_TEST_SUITE_P(Lives, LostLife,
                         ::testing::Values(LivesCase{3, Outcome::NextLife, 2, 50},
                                           LivesCase{1, Outcome::NextLife, 0, 50},
                                           LivesCase{0, Outcome::ReplayQuestion, 0, 7}));

// startLife takes away the reserve ship at 304, 292 and 280 as lives
// becomes 2, 1 and 0.
TEST_F(CollisionFixture, EachLifeTakesAReserveShip) {
  newGame();
  drawPlayfield(run);
  const struct {
    std::int16_t lives;
    bool at280, at292, at304;
  } lives[] = {{3, true, true, true},
               {2, true, true, false},
               {1, true, false, false},
               {0, false, false, false}};
  // The ship's green pixels tell a reserve ship from the stars.
  for (const auto& l : lives) {
    game.lives = l.lives;
    EXPECT_THROW(startLife(run), PassEnded);
    EXPECT_EQ(count(280, 180, 6, 7, 2) > 0, l.at280) << "lives " << l.lives;
    EXPECT_EQ(count(292, 180, 6, 7, 2) > 0, l.at292) << "lives " << l.lives;
    EXPECT_EQ(count(304, 180, 6, 7, 2) > 0, l.at304) << "lives " << l.lives;
  }
}

// The answers to the replay question.
struct AnswerCase {
  const char* typed;  // \r for Enter
  bool replays;       // else the game is over: GAME OVER and a key
};

class ReplayQuestion : public CollisionFixture, public ::testing::WithParamInterface<AnswerCase> {
 protected:
  void type(std::string_view text) {
    for (const char c : text) {
      const auto code = static_cast<std::uint8_t>(c);
      ASSERT_TRUE(console.keyBuffer().push({code, 0}));
    }
  }
};

// The whole answer, case by case: anything but y, Y, n and N asks again.
TEST_P(ReplayQuestion, TakesOnlyYAndN) {
  const AnswerCase& c = GetParam();
  newGame();
  armTraps();
  type(c.typed);
  if (c.replays) {
    askReplay(run);
  } else {
    EXPECT_THROW(askReplay(run), con::ProgramEnd);
  }
  for (const std::int16_t slot : {kLeftSlot, kRightSlot, kUpSlot, kDownSlot, kFireSlot})
    EXPECT_EQ(console.traps().state(slot), con::TrapState::Disarmed);
  EXPECT_TRUE(console.keyBuffer().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, ReplayQuestion,
                         ::testing::Values(AnswerCase{"y\r", true}, AnswerCase{"Y\r", true},
                                           AnswerCase{"  y \r", true}, AnswerCase{"yes\ry\r", true},
                                           AnswerCase{"no\rY\r", true}, AnswerCase{"\ry\r", true},
                                           AnswerCase{"n\r ", false}, AnswerCase{"N\rx", false},
                                           AnswerCase{"yes\rn\r ", false}));

// GAME OVER over the question's row, then a key, then the end.
TEST_F(CollisionFixture, GameOverCoversTheQuestion) {
  newGame();
  console.keyBuffer().push({'n', 0});
  console.keyBuffer().push({'\r', 0});
  console.keyBuffer().push({' ', 0});
  EXPECT_THROW(askReplay(run), con::ProgramEnd);
  con::NullHost referenceHost;
  con::Console reference{referenceHost, shooterInfo()};
  reference.setScreenMode(7);
  reference.setCursor(12, 15);
  reference.printString("GAME OVER");
  EXPECT_TRUE(console.screen().pixels == reference.screen().pixels);
}

}  // namespace
}  // namespace veldrak::testing
