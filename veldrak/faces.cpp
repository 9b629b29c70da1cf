// The faces: their steps down and sideways, the shot's hits on them, and the
// score.
#include "veldrak/faces.h"

#include "veldrak/steps.h"

namespace veldrak {

namespace {

// The three faces are one routine; this is what differs.
struct Face {
  FacePlace place;
  Int16 ShooterState::*tick;
  Int32 ShooterState::*delay;
  std::int16_t sideways;    // the sideways step in enemySteps: 2, the blue face 1
  std::int32_t leaveScore;  // the score of a face that leaves at the bottom
  std::int32_t hitScore;    // added to score and saucerMeter by a hit
  void (*respawn)(StepRunner&);
};

constexpr Face kRed{kRedPlace, &ShooterState::redTick, &ShooterState::redDelay, 2, 100, 500,
                    respawnRed};
constexpr Face kGreen{kGreenPlace, &ShooterState::greenTick, &ShooterState::greenDelay, 2, 100, 200,
                      respawnGreen};
// The blue face costs points when it gets away.
constexpr Face kBlue{kBluePlace, &ShooterState::blueTick, &ShooterState::blueDelay, 1, -50, 100,
                     respawnBlue};

// Every face that gets away raises the saucer's meter alike.
constexpr std::int32_t kLeaveMeter = 100;
// Its last place is y = 179; the step to 181, its 90th, takes it away.
constexpr std::int16_t kLowestFaceY = 180;

// A face steps once every delay + 1 calls (on every call with a delay of 0
// or less): 2 down, and sideways toward the ship's x by the two tests in
// turn, so that a face comes to rest 0 to 3 pixels right of the ship (the
// blue face 0 or 1).
void moveFace(StepRunner& run, StepRunner::InPlace, const Face& face) {
  const FacePlace& at = face.place;
  run.step([&face](Game& g) { g.*face.tick = add(g.*face.tick, Int16{1}); });
  if (!run.test([&face](Game& g) { return Int32{g.*face.tick} > g.*face.delay; })) return;
  run.step([](Game& g) { g.enemyStep = 2; });
  run.step([&face](Game& g) { g.*face.tick = 0; });
  run.step([&at](Game& g) { g.console.putBlock(g.*at.x, g.*at.y, g.*at.image); });
  run.step([&at](Game& g) { g.*at.y = add(g.*at.y, g.enemyStep); });
  if (run.test([&at](Game& g) { return g.playerX < g.*at.x; }))
    run.step([&at, &face](Game& g) {
      g.*at.x = subtract(g.*at.x, multiply(Int16{face.sideways}, g.enemyStep));
    });
  // On the x the test before may just have changed.
  if (run.test([&at](Game& g) { return g.playerX > g.*at.x; }))
    run.step([&at, &face](Game& g) {
      g.*at.x = add(g.*at.x, multiply(Int16{face.sideways}, g.enemyStep));
    });
  if (run.test([&at](Game& g) { return g.*at.y > kLowestFaceY; })) {
    run.step([&face](Game& g) { g.score = add(g.score, Int32{face.leaveScore}); });
    run.step([](Game& g) { g.saucerMeter = add(g.saucerMeter, Int32{kLeaveMeter}); });
    run.call(face.respawn);
  }
  run.step([&at](Game& g) { g.console.putBlock(g.*at.x, g.*at.y, g.*at.image); });
  run.call(showScore);
  run.controlStep();
}

// The shot is the point (shotX, shotY), the top of its line, as it was last
// left, also when no shot flies. Both differences strict: the face's 7 inner
// columns and rows.
bool shotInColumns(const Game& g, const FacePlace& at) {
  return g.*at.x < g.shotX && add(g.*at.x, Int16{8}) > g.shotX;
}
bool shotInRows(const Game& g, const FacePlace& at) {
  return g.*at.y < g.shotY && add(g.*at.y, Int16{8}) > g.shotY;
}

// The first steps of a hit, up to the face's removal. A hit does not end the
// flight: the shot flies on.
void scoreHit(StepRunner& run, StepRunner::InPlace, const Face& face) {
  run.step([&face](Game& g) { g.score = add(g.score, Int32{face.hitScore}); });
  run.step([&face](Game& g) { g.saucerMeter = add(g.saucerMeter, Int32{face.hitScore}); });
  run.call(showScore);
  run.step([&face](Game& g) {
    g.console.putBlock(g.*face.place.x, g.*face.place.y, g.*face.place.image);
  });
}

}  // namespace

void moveRedFace(StepRunner& run) {
  run.inPlace(moveFace, kRed);
}
void moveGreenFace(StepRunner& run) {
  run.inPlace(moveFace, kGreen);
}
void moveBlueFace(StepRunner& run) {
  run.inPlace(moveFace, kBlue);
}

void checkShotHitsRed(StepRunner& run) {
  if (!run.test([](Game& g) { return shotInColumns(g, kRedPlace); })) return;
  if (!run.test([](Game& g) { return shotInRows(g, kRedPlace); })) return;
  run.inPlace(scoreHit, kRed);
  run.call(respawnRed);
}

void checkShotHitsGreen(StepRunner& run) {
  if (!run.test([](Game& g) { return shotInColumns(g, kGreenPlace); })) return;
  if (!run.test([](Game& g) { return shotInRows(g, kGreenPlace); })) return;
  run.inPlace(scoreHit, kGreen);
  run.call(respawnGreen);
}

// Only a blue hit looks at the score: above 50000 the green face steps every
// 61 calls, above 100000 every 41, whatever the saucer had made of its delay.
void checkShotHitsBlue(StepRunner& run) {
  if (!run.test([](Game& g) { return shotInColumns(g, kBluePlace); })) return;
  if (!run.test([](Game& g) { return shotInRows(g, kBluePlace); })) return;
  run.inPlace(scoreHit, kBlue);
  if (run.test([](Game& g) { return g.score > 50000; }))
    run.step([](Game& g) { g.greenDelay = 60; });
  if (run.test([](Game& g) { return g.score > 100000; }))
    run.step([](Game& g) { g.greenDelay = 40; });
  run.call(respawnBlue);
}

}  // namespace veldrak
