// The faces' steps, their drift toward the ship, their hit boxes and the
// score, face by face.
#include <gtest/gtest.h>

#include "console/null_host.h"
#include "tests/veldrak/shooter_fixture.h"

namespace veldrak::testing {
namespace {

// A face as the tests reach it.
struct FaceFields {
  const char* name;
  void (*move)(StepRunner&);
  void (*checkShot)(StepRunner&);
  Int16 ShooterState::*x;
  Int16 ShooterState::*y;
  Int16 ShooterState::*tick;
  Int32 ShooterState::*delay;
  con::ImageBlock Sprites::*image;
  std::uint8_t colour;
};

const FaceFields kRed{"red",
                      moveRedFace,
                      checkShotHitsRed,
                      &Game::redX,
                      &Game::redY,
                      &Game::redTick,
                      &Game::redDelay,
                      &Sprites::redFaceImage,
                      4};
const FaceFields kGreen{"green",
                        moveGreenFace,
                        checkShotHitsGreen,
                        &Game::greenX,
                        &Game::greenY,
                        &Game::greenTick,
                        &Game::greenDelay,
                        &Sprites::greenFaceImage,
                        2};
const FaceFields kBlue{"blue",
                       moveBlueFace,
                       checkShotHitsBlue,
                       &Game::blueX,
                       &Game::blueY,
                       &Game::blueTick,
                       &Game::blueDelay,
                       &Sprites::blueFaceImage,
                       1};

class FaceFixture : public ShooterFixture {
 protected:
  // The face placed at (x, y), due to step at its next call.
  void placeDue(const FaceFields& f, int x, int y) {
    game.*f.x = static_cast<std::int16_t>(x);
    game.*f.y = static_cast<std::int16_t>(y);
    game.*f.tick = static_cast<std::int16_t>((game.*f.delay).value());
    console.putBlock(game.*f.x, game.*f.y, game.*f.image);
  }
};

struct DriftCase {
  const FaceFields* face;
  int fromX;
  int toX;  // with the ship at 100
};

void PrintTo(const DriftCase& c, std::ostream* os) {
  *os << c.face->name << " " << c.fromX << " -> " << c.toX;
}

class FaceDrift : public FaceFixture, public ::testing::WithParamInterface<DriftCase> {};

// Both sideways tests, one after the other on the x the first left: red and
// green come to rest 0 to 3 pixels right of the ship, blue 0 or 1.
TEST_P(FaceDrift, OneStepDownAndTowardTheShip) {
  const DriftCase& c = GetParam();
  newGame();
  placeDue(*c.face, c.fromX, 50);
  c.face->move(run);
  EXPECT_EQ(game.*c.face->x, c.toX);
  EXPECT_EQ(game.*c.face->y, 52);
  EXPECT_EQ(game.*c.face->tick, 0);
  EXPECT_TRUE(shows(game.*c.face->image, c.toX, 52)) << "the face is drawn at its new place";
  EXPECT_EQ(count(c.fromX, 50, 9, 2, c.face->colour), 0) << "and removed from the old";
}

INSTANTIATE_TEST_SUITE_P(Steps, FaceDrift,
                         ::testing::Values(DriftCase{&kRed, 102, 102},  // -4, then +4
                                           DriftCase{&kRed, 105, 101}, DriftCase{&kRed, 96, 100},
                                           DriftCase{&kRed, 103, 103}, DriftCase{&kRed, 100, 100},
                                           DriftCase{&kRed, 200, 196}, DriftCase{&kRed, 20, 24},
                                           DriftCase{&kGreen, 102, 102},
                                           DriftCase{&kGreen, 105, 101},
                                           DriftCase{&kGreen, 96, 100}, DriftCase{&kBlue, 100, 100},
                                           DriftCase{&kBlue, 101, 101}, DriftCase{&kBlue, 102, 100},
                                           DriftCase{&kBlue, 103, 101}, DriftCase{&kBlue, 99, 101},
                                           DriftCase{&kBlue, 1, 3}));

struct CadenceCase {
  const FaceFields* face;
  std::int32_t delay;
  int callsPerStep;
};

void PrintTo(const CadenceCase& c, std::ostream* os) {
  *os << c.face->name << " delay " << c.delay;
}

class FaceCadence : public FaceFixture, public ::testing::WithParamInterface<CadenceCase> {};

// A face steps once every delay + 1 calls, and on every call once its delay
// is 0 or less.
TEST_P(FaceCadence, StepsOnceEveryDelayPlusOneCalls) {
  const CadenceCase& c = GetParam();
  newGame();
  game.*c.face->delay = c.delay;
  game.*c.face->x = 100;
  game.*c.face->y = 1;
  console.putBlock(100, 1, game.*c.face->image);
  for (int call = 1; call <= 3 * c.callsPerStep; ++call) {
    c.face->move(run);
    EXPECT_EQ(game.*c.face->y, 1 + 2 * (call / c.callsPerStep)) << "after call " << call;
  }
}

INSTANTIATE_TEST_SUITE_P(Delays, FaceCadence,
                         ::testing::Values(CadenceCase{&kRed, 150, 151},
                                           CadenceCase{&kGreen, 110, 111},
                                           CadenceCase{&kBlue, 80, 81}, CadenceCase{&kRed, 1, 2},
                                           CadenceCase{&kGreen, 0, 1},
                                           CadenceCase{&kBlue, -20, 1}));

struct LeaveCase {
  const FaceFields* face;
  std::int32_t scoreAfter;  // from 0
  int lowestNewX, highestNewX;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
  *os << c.face->name;
}

class FaceLeaves : public FaceFixture, public ::testing::WithParamInterface<LeaveCase> {};

// Last placed at 179, a face leaves at the step to 181: it scores, raises the
// meter and is replaced at the top, and the pass ends.
TEST_P(FaceLeaves, AtTheStepPast180) {
  const LeaveCase& c = GetParam();
  newGame();
  placeDue(*c.face, 150, 179);
  EXPECT_THROW(c.face->move(run), PassEnded);
  EXPECT_EQ(game.score, c.scoreAfter);
  EXPECT_EQ(game.saucerMeter, 100);
  EXPECT_EQ(game.*c.face->y, 1);
  EXPECT_GE(game.*c.face->x, c.lowestNewX);
  EXPECT_LE(game.*c.face->x, c.highestNewX);
  EXPECT_TRUE(shows(game.*c.face->image, game.*c.face->x, 1));
  EXPECT_TRUE(blank(140, 170, 30, 30)) << "nothing is left at the bottom";
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceLeaves,
                         ::testing::Values(LeaveCase{&kRed, 100, 200, 307},
                                           LeaveCase{&kGreen, 100, 100, 199},
                                           LeaveCase{&kBlue, -50, 1, 100}));

TEST_F(FaceFixture, AFaceAt177StepsTo179AndStays) {
  newGame();
  placeDue(kRed, 150, 177);
  kRed.move(run);
  EXPECT_EQ(game.redY, 179);
  EXPECT_EQ(game.score, 0);
}

TEST_F(FaceFixture, ANegativeScoreShowsItsSign) {
  newGame();
  placeDue(kBlue, 50, 179);
  EXPECT_THROW(kBlue.move(run), PassEnded);
  EXPECT_EQ(game.score, -50);
  // The pass ended before the score line; the next one to print it shows
  // the sign, at row 23 from column 2, as printing "-50 " there draws it.
  showScore(run);
  con::NullHost referenceHost;
  con::Console reference{referenceHost, shooterInfo()};
  reference.setScreenMode(7);
  reference.setCursor(23, 2);
  reference.printString("-50 ");
  for (int y = 176; y < 184; ++y)
    for (int x = 8; x < 40; ++x)
      ASSERT_EQ(pixel(x, y), reference.screen().pixel(x, y)) << x << "," << y;
}

struct HitCase {
  const FaceFields* face;
  int dx, dy;  // of the shot's top from the face's corner
  bool hit;
  std::int32_t points;
};

void PrintTo(const HitCase& c, std::ostream* os) {
  *os << c.face->name << " shot at +" << c.dx << ",+" << c.dy;
}

class ShotHitsFace : public FaceFixture, public ::testing::WithParamInterface<HitCase> {};

// The shot is the point (shotX, shotY); both differences are strict, so only
// the face's 7 inner columns and rows count. A hit scores, replaces the face
// and ends the pass; the flight goes on.
TEST_P(ShotHitsFace, InsideTheStrictBox) {
  const HitCase& c = GetParam();
  newGame();
  placeDue(*c.face, 150, 60);
  game.shotX = static_cast<std::int16_t>(150 + c.dx);
  game.shotY = static_cast<std::int16_t>(60 + c.dy);
  game.shotActive = 1;
  if (!c.hit) {
    c.face->checkShot(run);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.*c.face->y, 60);
    return;
  }
  EXPECT_THROW(c.face->checkShot(run), PassEnded);
  EXPECT_EQ(game.score, c.points);
  EXPECT_EQ(game.saucerMeter, c.points);
  EXPECT_EQ(game.*c.face->y, 1);
  EXPECT_EQ(count(150, 60, 9, 9, c.face->colour), 0) << "the face is removed";
  EXPECT_EQ(game.shotActive, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ShotHitsFace,
    ::testing::Values(HitCase{&kRed, 1, 1, true, 500}, HitCase{&kRed, 7, 7, true, 500},
                      HitCase{&kRed, 0, 4, false, 0}, HitCase{&kRed, 8, 4, false, 0},
                      HitCase{&kRed, 4, 0, false, 0}, HitCase{&kRed, 4, 8, false, 0},
                      HitCase{&kGreen, 4, 4, true, 200}, HitCase{&kGreen, 8, 8, false, 0},
                      HitCase{&kBlue, 4, 4, true, 100}, HitCase{&kBlue, 1, 8, false, 0}));

TEST_F(FaceFixture, TheLastPlaceOfAnEndedFlightStillHits) {
  newGame();
  placeDue(kRed, 150, 1);
  game.shotActive = 0;
  game.shotX = 154;
  game.shotY = 4;  // where a flight from the top of the field ended
  EXPECT_THROW(checkShotHitsRed(run), PassEnded);
  EXPECT_EQ(game.score, 500);
}

struct ThresholdCase {
  std::int32_t scoreBefore;  // a blue hit adds 100
  std::int32_t greenDelayBefore;
  std::int32_t greenDelayAfter;
};

class GreenThresholds : public FaceFixture, public ::testing::WithParamInterface<ThresholdCase> {};

// Above 50000 and above 100000, strictly, and set whatever the delay was.
TEST_P(GreenThresholds, OnABlueHit) {
  const ThresholdCase& c = GetParam();
  newGame();
  placeDue(kBlue, 50, 60);
  game.score = c.scoreBefore;
  game.greenDelay = c.greenDelayBefore;
  game.shotX = 54;
  game.shotY = 64;
  EXPECT_THROW(checkShotHitsBlue(run), PassEnded);
  EXPECT_EQ(game.greenDelay, c.greenDelayAfter);
}

INSTANTIATE_TEST_SUITE_P(Scores, GreenThresholds,
                         ::testing::Values(ThresholdCase{49900, 110, 110},  // 50000
                                           ThresholdCase{49901, 110, 60},   // 50001
                                           ThresholdCase{99900, 110, 60},   // 100000
                                           ThresholdCase{99901, 110, 40},   // 100001
                                           ThresholdCase{60000, 30, 60},    // raised again
                                           ThresholdCase{200000, 40, 40}));

TEST_F(FaceFixture, RedAndGreenHitsNeverSetTheGreenDelay) {
  for (const FaceFields* face : {&kRed, &kGreen}) {
    newGame();
    placeDue(*face, 50, 60);
    game.score = 150000;
    game.shotX = 54;
    game.shotY = 64;
    EXPECT_THROW(face->checkShot(run), PassEnded);
    EXPECT_EQ(game.greenDelay, 110) << face->name;
  }
}

}  // namespace
}  // namespace veldrak::testing
