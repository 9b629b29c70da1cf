// The player's handlers between the steps of the other routines: a key
// captured while a tone waits, a move while a life starts or the ship
// explodes, and a routine whose two tests see two positions.
#include <gtest/gtest.h>

#include "console/null_host.h"
#include "tests/veldrak/shooter_fixture.h"

namespace veldrak::testing {
namespace {

class Interleaving : public ShooterFixture {
 protected:
  // A press and release at a virtual time, as a script has them.
  void pressAt(con::Clocks at, con::PcKey key) {
    host.addEvent({at, con::PcKeyEvent{key, con::KeyAction::Press, std::nullopt}, {}});
    host.addEvent({at, con::PcKeyEvent{key, con::KeyAction::Release, std::nullopt}, {}});
  }
};

// The fire key pressed while the shot's tone waits for the tone before it:
// the handler does not run inside the tone, however long it waits; it runs
// at the dispatch point right after it, before the shot's line is drawn in
// colour 0, which therefore clears the new flight's place and leaves the old
// line standing.
TEST_F(Interleaving, AKeyCapturedWhileAToneWaitsRunsRightAfterTheTone) {
  shipAt(100, 100);
  game.ammo = 10;
  game.shotActive = 1;
  game.shotX = 50;
  game.shotY = 65;
  // 33 tone ticks sounding: the shot's tone waits until one is left.
  console.tone(1000, 1);
  const con::Clocks toneBegan = host.now();
  const con::Clocks toneReturns = toneBegan + 32 * con::kToneTickClocks;
  pressAt(toneBegan + 10 * con::kToneTickClocks, kRightAlt);
  // When each drawing of the new flight (shotY 96) was made.
  std::vector<con::Clocks> newFlightDrawn;
  host.onChange = [&] {
    if (game.shotY == 96) newFlightDrawn.push_back(host.now());
  };
  runPass(run);
  host.onChange = nullptr;
  drainTones();
  // The shot's tone was asked for at y 60 and follows the one it waited for.
  EXPECT_EQ(tones.heard, (std::vector<HeardTone>{{divisorOf(1000), 33}, {divisorOf(167), 1}}));
  ASSERT_FALSE(newFlightDrawn.empty()) << "the fire key was never served";
  EXPECT_EQ(newFlightDrawn.front(), toneReturns)
      << "served " << newFlightDrawn.front() - toneBegan << " clocks after the tone began";
  EXPECT_EQ(game.ammo, 9);
  EXPECT_EQ(game.shotY, 96);
  EXPECT_EQ(count(50, 60, 1, 5, 15), 5) << "the line shown at y 60 stays";
  EXPECT_TRUE(blank(104, 90, 1, 12)) << "the new flight's place is cleared";
}

// After a lost life the traps stay armed: a move served before startLife
// places the ship leaves an image at the old place, where the ship is not,
// and none where it is.
TEST_F(Interleaving, AMoveBeforeStartLifePlacesTheShipLeavesAStrayImage) {
  newGame();
  armTraps();
  game.playerX = 100;
  game.playerY = 100;
  game.lives = 2;  // as the first lost life leaves it; the ship is not on the screen
  // At the removal of the reserve ship at 304, the first change startLife makes.
  host.pressAtChange(1, kKeypadLeft);
  EXPECT_THROW(startLife(run), PassEnded);
  EXPECT_EQ(game.playerX, 97);
  EXPECT_TRUE(shows(game.shipImage, 100, 100)) << "the image where the ship was";
  EXPECT_EQ(count(80, 80, 40, 40, 0), 40 * 40 - 12) << "and no other: none at 97";
}

struct RingsCase {
  const char* name;
  int movedAtRing;  // served after this ring is drawn: 1-14 growing, 15-28 shrinking
  con::PcKey key;
  int dx, dy;
};

void PrintTo(const RingsCase& c, std::ostream* os) {
  *os << c.name;
}

class ExplosionFollowsTheShip : public Interleaving,
                                public ::testing::WithParamInterface<RingsCase> {};

// The rings' centre is taken from the ship's place at every ring: a move
// during the explosion puts every later ring around the new place. The
// picture is that of rings 1 to 14 of radius 1 to 14 (colours 51-64) and
// then 14 to 1 (colour 0), each around the ship's place at its time, with
// the ship's image moved between the two, and the other two faces removed.
TEST_P(ExplosionFollowsTheShip, EveryRingAroundTheShipsPlaceAtItsTime) {
  const RingsCase& c = GetParam();
  shipAt(100, 100);
  facesAt(250, 20, 200, 20, 101, 101);
  game.lives = 2;
  // Each ring is a change of the screen, and so is each tone.
  host.pressAtChange(2 * c.movedAtRing - 1, c.key);
  EXPECT_THROW(checkBlueHitsShip(run), LifeEnded);
  EXPECT_EQ(game.playerX, 100 + c.dx);
  EXPECT_EQ(game.playerY, 100 + c.dy);

  con::NullHost referenceHost;
  con::Console reference{referenceHost, shooterInfo()};
  reference.setScreenMode(7);
  reference.putBlock(100, 100, game.shipImage);
  reference.putBlock(250, 20, game.redFaceImage);
  reference.putBlock(200, 20, game.greenFaceImage);
  reference.putBlock(101, 101, game.blueFaceImage);
  std::int16_t x = 100, y = 100;
  for (int ring = 1; ring <= 28; ++ring) {
    const bool growing = ring <= 14;
    reference.drawCircle(static_cast<std::int16_t>(x + 4), static_cast<std::int16_t>(y + 4),
                         static_cast<float>(growing ? ring : 29 - ring),
                         static_cast<std::int16_t>(growing ? 50 + ring : 0));
    if (ring == c.movedAtRing) {
      reference.putBlock(x, y, game.shipImage);
      x = static_cast<std::int16_t>(x + c.dx);
      y = static_cast<std::int16_t>(y + c.dy);
      reference.putBlock(x, y, game.shipImage);
    }
  }
  reference.putBlock(200, 20, game.greenFaceImage);
  reference.putBlock(250, 20, game.redFaceImage);
  // The field above the ammunition bars, which the lost life draws again.
  int differing = 0;
  for (int py = 0; py < 187; ++py)
    for (int px = 0; px < 320; ++px) differing += pixel(px, py) != reference.screen().pixel(px, py);
  EXPECT_EQ(differing, 0);
  drainTones();
  EXPECT_EQ(tones.heard.size(), 28u);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ExplosionFollowsTheShip,
    ::testing::Values(RingsCase{"right_after_growing_ring_5", 5, kKeypadRight, 3, 0},
                      RingsCase{"up_after_shrinking_ring_5", 19, kKeypadUp, 0, -3}));

// A routine's two tests and the dispatch point between them.
struct TwoPositionsCase {
  const char* name;
  int servedAt;  // the dispatch point of the routine at which the key is served
  bool hit;
};

void PrintTo(const TwoPositionsCase& c, std::ostream* os) {
  *os << c.name;
}

class ShotFiredBetweenTheTests : public Interleaving,
                                 public ::testing::WithParamInterface<TwoPositionsCase> {};

// The red face at (150, 60); the last shot stands at (154, 4), inside the
// face's columns and far above it; the ship at (100, 67) fires from
// (104, 63), inside its rows and beside it. Neither place hits, but a shot
// fired between the column test (dispatch point 1) and the row test (2)
// meets the old column and the new row: a hit.
TEST_P(ShotFiredBetweenTheTests, MeetTwoShotPositions) {
  const TwoPositionsCase& c = GetParam();
  shipAt(100, 67);
  facesAt(150, 60, 200, 20, 250, 20);
  game.ammo = 10;
  game.shotX = 154;
  game.shotY = 4;
  pressAtDispatchPoint(c.servedAt, kRightAlt);
  if (c.hit) {
    EXPECT_THROW(checkShotHitsRed(run), PassEnded);
  } else {
    checkShotHitsRed(run);
  }
  EXPECT_EQ(game.score, c.hit ? 500 : 0);
  EXPECT_EQ(game.redY, c.hit ? 1 : 60);
  EXPECT_EQ(game.ammo, c.servedAt <= 2 ? 9 : 10) << "the fire key served in the routine";
}

INSTANTIATE_TEST_SUITE_P(Moments, ShotFiredBetweenTheTests,
                         ::testing::Values(TwoPositionsCase{"before_both_tests", 1, false},
                                           TwoPositionsCase{"between_the_tests", 2, true},
                                           TwoPositionsCase{"not_at_all", 99, false}));

// The same for the saucer, at rest at (10, 30): the last shot at (15, 100)
// lies in its columns, the ship at (100, 37) fires from (104, 33) in its
// rows. Between the two tests the hit refills the ammunition and parks the
// saucer.
TEST_F(Interleaving, AShotFiredBetweenTheSaucersTestsHitsIt) {
  shipAt(100, 37);
  game.ammo = 10;
  game.shotX = 15;
  game.shotY = 100;
  pressAtDispatchPoint(2, kRightAlt);
  checkShotHitsSaucer(run);
  EXPECT_EQ(game.ammo, 50);
  EXPECT_EQ(game.saucerX, 280);
  EXPECT_EQ(game.shotX, 104);
}

struct SidewaysCase {
  const char* name;
  int servedAt;  // the dispatch point of moveBlueFace at which the right move is served
  int blueXAfter;
};

void PrintTo(const SidewaysCase& c, std::ostream* os) {
  *os << c.name;
}

class MoveBetweenTheSidewaysTests : public Interleaving,
                                    public ::testing::WithParamInterface<SidewaysCase> {};

// The blue face at 102 steps with the ship at 100, which moves right to 103
// during the step. Its dispatch points: 1-6 the count, its test and steps 3
// to 6; 7 the test "ship left of the face"; 8 the step 2 left (taken, the
// ship at 100 being left of 102); 9 the test "ship right of the face"; 10
// the step after it. The first test sees 100 and the second 103 only when
// the move comes at 8 or 9: 102 - 2 + 2 = 102, where the ship at 100 alone
// leaves the face at 100 and the ship at 103 alone takes it to 104.
TEST_P(MoveBetweenTheSidewaysTests, SeeTwoShipPositions) {
  const SidewaysCase& c = GetParam();
  shipAt(100, 150);
  game.blueX = 102;
  game.blueY = 50;
  game.blueTick = 80;  // due
  console.putBlock(game.blueX, game.blueY, game.blueFaceImage);
  pressAtDispatchPoint(c.servedAt, kKeypadRight);
  moveBlueFace(run);
  EXPECT_EQ(game.playerX, 103);
  EXPECT_EQ(game.blueX, c.blueXAfter);
  EXPECT_EQ(game.blueY, 52);
  EXPECT_TRUE(shows(game.blueFaceImage, c.blueXAfter, 52));
}

INSTANTIATE_TEST_SUITE_P(Moments, MoveBetweenTheSidewaysTests,
                         ::testing::Values(SidewaysCase{"before_the_first_test", 7, 104},
                                           SidewaysCase{"before_the_step_left", 8, 102},
                                           SidewaysCase{"before_the_second_test", 9, 102},
                                           SidewaysCase{"after_the_second_test", 10, 100}));

}  // namespace
}  // namespace veldrak::testing
