// The player: the ship's four moves and their bounds, the fire key and the
// ammunition, the shot's flight and its tones, and the handlers that run in
// the middle of other steps.
#include <gtest/gtest.h>

#include <cmath>

#include "console/null_host.h"
#include "tests/veldrak/shooter_fixture.h"

namespace veldrak::testing {
namespace {

class PlayerFixture : public ShooterFixture {
 protected:
  // A press of a trapped key, served at the next dispatch point.
  void pressAndDispatch(con::PcKey key) {
    press(key);
    console.dispatchTraps();
  }
  // Only the ship's image stands on the screen, at (x, y).
  void expectOnlyShipAt(int x, int y) {
    EXPECT_TRUE(shows(game.shipImage, x, y)) << "no ship at " << x << "," << y;
    EXPECT_EQ(count(0, 0, 320, 180, 0), 320 * 180 - 12) << "the ship's 12 pixels and no more";
  }
};

struct MoveCase {
  const char* name;
  con::PcKey key;
  int presses;  // from (100, 100)
  int x, y;     // where they take the ship, and where one more press leaves it
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class ShipMoves : public PlayerFixture, public ::testing::WithParamInterface<MoveCase> {};

// Positions are 100 + 3k and so are the bounds, which the moves meet
// exactly; at a bound a press removes and places nothing.
TEST_P(ShipMoves, ThreePixelsAPressUpToTheBound) {
  const MoveCase& c = GetParam();
  shipAt(100, 100);
  for (int i = 0; i < c.presses; ++i) pressAndDispatch(c.key);
  EXPECT_EQ(game.playerX, c.x);
  EXPECT_EQ(game.playerY, c.y);
  expectOnlyShipAt(c.x, c.y);
  pressAndDispatch(c.key);
  EXPECT_EQ(game.playerX, c.x);
  EXPECT_EQ(game.playerY, c.y);
  expectOnlyShipAt(c.x, c.y);
}

INSTANTIATE_TEST_SUITE_P(Bounds, ShipMoves,
                         ::testing::Values(MoveCase{"left", kKeypadLeft, 29, 13, 100},
                                           MoveCase{"right", kKeypadRight, 67, 301, 100},
                                           MoveCase{"up", kKeypadUp, 29, 100, 13},
                                           MoveCase{"down", kKeypadDown, 20, 100, 160}));

TEST_F(PlayerFixture, TheGreyArrowsAreNotTheShipsKeys) {
  shipAt(100, 100);
  pressAndDispatch({con::scan::kLeft, true});
  EXPECT_EQ(game.playerX, 100);
  // They wait in the key buffer, for the replay question.
  EXPECT_EQ(console.pollKey(), std::string({'\0', '\x4b'}));
}

TEST_F(PlayerFixture, FireSpendsABarAndFiresFromTheShip) {
  shipAt(100, 100);
  drawAmmoBars(run);
  pressAndDispatch(kRightAlt);
  EXPECT_EQ(game.ammo, 49);
  EXPECT_EQ(game.shotActive, 1);
  EXPECT_EQ(game.shotX, 104);
  EXPECT_EQ(game.shotY, 96);
  EXPECT_EQ(count(108, 187, 1, 8, 0), 8) << "the bar at 108 is gone";
  EXPECT_EQ(count(106, 187, 1, 8, 4), 8) << "the one at 106 stands";
  EXPECT_TRUE(blank(104, 96, 1, 5)) << "the line is drawn and removed at once";
}

TEST_F(PlayerFixture, FiftyBarsGiveFortyNineShots) {
  shipAt(100, 100);
  drawAmmoBars(run);
  for (int i = 0; i < 49; ++i) pressAndDispatch(kRightAlt);
  EXPECT_EQ(game.ammo, 1);
  EXPECT_EQ(count(10, 187, 1, 8, 4), 8);
  game.shotActive = 0;
  pressAndDispatch(kRightAlt);
  EXPECT_EQ(game.ammo, 0);
  EXPECT_EQ(game.shotActive, 0) << "the press that spends the last bar fires nothing";
  EXPECT_TRUE(blank(0, 187, 320, 8));
  pressAndDispatch(kRightAlt);
  EXPECT_EQ(game.ammo, -1);
  EXPECT_EQ(game.shotActive, 0);
}

// Below -16384 the removed bar's x, 2 * ammo + 8, would not fit 16 bits:
// ammo is held there, where that line is far off the screen anyway.
TEST_F(PlayerFixture, AmmoStopsFallingAtMinus16384) {
  shipAt(100, 100);
  game.ammo = -16382;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(errorOf([&] { onFireKey(run); }), 0);
  EXPECT_EQ(game.ammo, -16384);
  EXPECT_EQ(game.shotActive, 0);
  EXPECT_EQ(count(0, 0, 320, 200, 0), 320 * 200 - 12) << "nothing drawn but the ship";
}

struct FlightCase {
  int shipY;
  std::vector<int> shownAt;  // the shot's top, pass by pass
};

void PrintTo(const FlightCase& c, std::ostream* os) {
  *os << "ship at y " << c.shipY;
}

class ShotFlight : public PlayerFixture, public ::testing::WithParamInterface<FlightCase> {};

// 5 pixels up a pass, shown with a one-tick tone of 10000 / shotY Hz
// (rounded to even), and over in the pass that shows it above y = 10.
TEST_P(ShotFlight, FromTheShipToTheTop) {
  const FlightCase& c = GetParam();
  shipAt(100, c.shipY);
  pressAndDispatch(kRightAlt);
  int passes = 0;
  while (game.shotActive == 1 && passes < 100) {
    runPass(run);
    ++passes;
  }
  EXPECT_EQ(passes, static_cast<int>(c.shownAt.size()));
  drainTones();
  std::vector<HeardTone> expected;
  for (const int y : c.shownAt) {
    const auto hz = static_cast<int>(std::nearbyint(10000.0 / y));
    expected.push_back({divisorOf(hz), 1});
  }
  EXPECT_EQ(tones.heard, expected);
  EXPECT_EQ(game.shotY, c.shownAt.back()) << "kept for the hit tests";
  EXPECT_TRUE(blank(104, 0, 1, c.shipY)) << "no shot left above the ship";
}

std::vector<int> everyFifth(int from, int to) {
  std::vector<int> ys;
  for (int y = from; y >= to; y -= 5) ys.push_back(y);
  return ys;
}

INSTANTIATE_TEST_SUITE_P(Flights, ShotFlight,
                         ::testing::Values(FlightCase{100, everyFifth(91, 6)},  // 18 passes
                                           FlightCase{91, everyFifth(82, 7)},   // 312 Hz at 32
                                           FlightCase{13, {4}}));               // 2500 Hz

TEST(ShotTone, AQuotientOfOneHalfRoundsToEven) {
  EXPECT_EQ(con::roundToInt(con::divide(10000, 32)), 312);
  EXPECT_EQ(divisorOf(312), 3824);
}

// A fire press that arrives while runPass shows the shot is served before
// the shot is removed: the new flight's place is cleared and the old line
// stays on the screen.
TEST_F(PlayerFixture, FireWhileTheShotIsShownLeavesItsLine) {
  shipAt(100, 100);
  game.ammo = 10;
  game.shotActive = 1;
  game.shotX = 50;
  game.shotY = 65;
  // The pass first hands the screen over at its pace's wait, then draws the
  // shot's line at y = 60: the press comes with that line.
  host.pressAtChange(2, kRightAlt);
  runPass(run);
  EXPECT_EQ(count(50, 60, 1, 5, 15), 5) << "the old line stays";
  EXPECT_EQ(game.shotX, 104);
  EXPECT_EQ(game.shotY, 96);
  EXPECT_EQ(game.ammo, 9);
  EXPECT_TRUE(blank(104, 90, 1, 12));
}

// A move that runs inside another between its removal and its placing of
// the ship places and removes images where the ship no longer is.
TEST_F(PlayerFixture, AMoveInsideAMoveLeavesAStrayShip) {
  shipAt(100, 100);
  host.pressAtChange(1, kKeypadUp);  // at the left move's removal of the ship
  pressAndDispatch(kKeypadLeft);
  EXPECT_EQ(game.playerX, 97);
  EXPECT_EQ(game.playerY, 97);
  // Images at (100, 100), (100, 97) and (97, 97), mixed where they overlap.
  con::NullHost referenceHost;
  con::Console reference{referenceHost, shooterInfo()};
  reference.setScreenMode(7);
  for (const auto& [x, y] : {std::pair{100, 100}, {100, 97}, {97, 97}})
    reference.putBlock(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), game.shipImage);
  EXPECT_TRUE(console.screen().pixels == reference.screen().pixels);
}

// Captured together, slot 12 is served first; slot 15 runs at the next
// dispatch point, the first inside the left move.
TEST_F(PlayerFixture, KeysCapturedTogetherNestInSlotOrder) {
  shipAt(100, 100);
  press(kRightAlt);
  press(kKeypadLeft);
  console.dispatchTraps();
  EXPECT_EQ(game.playerX, 97);
  EXPECT_EQ(game.shotX, 104) << "fired from where the ship stood before it moved";
  EXPECT_EQ(game.ammo, 49);
}

}  // namespace
}  // namespace veldrak::testing
