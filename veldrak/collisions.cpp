// A face meeting the ship: the explosion, the lost life, and the end of a game
// with its replay question.
#include <cstdlib>

#include "console/numbers.h"
#include "games/common/any_key.h"
#include "veldrak/faces.h"
#include "veldrak/steps.h"
#include "veldrak/texts.h"

namespace veldrak {

namespace {

// The three collision tests are one routine: the face tested, and the two
// others, removed after the explosion in this order.
struct Collision {
  FacePlace face;
  FacePlace firstRemoved;
  FacePlace secondRemoved;
};

constexpr Collision kBlueHitsShip{kBluePlace, kGreenPlace, kRedPlace};
constexpr Collision kGreenHitsShip{kGreenPlace, kBluePlace, kRedPlace};
constexpr Collision kRedHitsShip{kRedPlace, kGreenPlace, kBluePlace};

// Where the replay question is asked, and where its blank and "GAME OVER"
// stand when the answer is no.
constexpr std::int16_t kQuestionRow = 12;
constexpr std::int16_t kQuestionColumn = 8;
constexpr std::int16_t kGameOverColumn = 15;

// The rings' centre, taken again for every ring: the ship may still move
// while it explodes.
Int16 ringCentreX(const Game& g) {
  return add(g.playerX, Int16{4});
}
Int16 ringCentreY(const Game& g) {
  return add(g.playerY, Int16{4});
}

// Fourteen growing rings in colours 51-64 (shown white) with rising tones,
// then fourteen shrinking ones in colour 0 with falling tones, which clear
// every pixel they pass over: of the ship, the face and the stars. Neither the
// ship nor the face is removed otherwise.
void explode(StepRunner& run, StepRunner::InPlace) {
  run.countedLoop(1, 14, 1, [&run] {
    run.step([](Game& g) {
      g.console.drawCircle(ringCentreX(g), ringCentreY(g), static_cast<float>(g.loopIndex.value()),
                           add(g.loopIndex, Int16{50}));
    });
    run.step([](Game& g) { g.console.tone(multiply(Int16{100}, g.loopIndex), 0.025f); });
  });
  run.countedLoop(1, 14, 1, [&run] {
    run.step([](Game& g) {
      g.console.drawCircle(ringCentreX(g), ringCentreY(g),
                           static_cast<float>(subtract(Int16{15}, g.loopIndex).value()), 0);
    });
    // 2500 / 8 is 312.5, rounded to even: 312.
    run.step(
        [](Game& g) { g.console.tone(con::roundToInt(con::divide(2500, g.loopIndex)), 0.025f); });
  });
}

// A face meets the ship when both its x and its y differ from the ship's by
// less than 4.
void checkFaceHitsShip(StepRunner& run, StepRunner::InPlace, const Collision& c) {
  const FacePlace& face = c.face;
  if (!run.test([&face](Game& g) {
        return subtract(g.*face.x, Int16{4}) < g.playerX && add(g.*face.x, Int16{4}) > g.playerX;
      }))
    return;
  if (!run.test([&face](Game& g) {
        return subtract(g.*face.y, Int16{4}) < g.playerY && add(g.*face.y, Int16{4}) > g.playerY;
      }))
    return;
  run.inPlace(explode);
  run.step([&c](Game& g) {
    g.console.putBlock(g.*c.firstRemoved.x, g.*c.firstRemoved.y, g.*c.firstRemoved.image);
  });
  run.step([&c](Game& g) {
    g.console.putBlock(g.*c.secondRemoved.x, g.*c.secondRemoved.y, g.*c.secondRemoved.image);
  });
  if (run.test([](Game& g) { return g.lives == 0; }))
    run.jump(LifeEnded{AfterLife::ReplayQuestion});
  run.step([](Game& g) { g.lives = subtract(g.lives, Int16{1}); });
  run.step([](Game& g) { g.ammo = kFullAmmo; });
  run.call(drawAmmoBars);
  // startLife takes a reserve ship away and places the ship and three faces.
  run.jump(LifeEnded{AfterLife::NextLife});
}

}  // namespace

void checkBlueHitsShip(StepRunner& run) {
  run.inPlace(checkFaceHitsShip, kBlueHitsShip);
}
void checkGreenHitsShip(StepRunner& run) {
  run.inPlace(checkFaceHitsShip, kGreenHitsShip);
}
void checkRedHitsShip(StepRunner& run) {
  run.inPlace(checkFaceHitsShip, kRedHitsShip);
}

void askReplay(StepRunner& run) {
  // From here on the keys go to the key buffer; an event not yet dispatched
  // is dropped with its trap.
  run.step([](Game& g) { g.console.disableTrap(kUpSlot); });
  run.step([](Game& g) { g.console.disableTrap(kLeftSlot); });
  run.step([](Game& g) { g.console.disableTrap(kRightSlot); });
  run.step([](Game& g) { g.console.disableTrap(kDownSlot); });
  run.step([](Game& g) { g.console.disableTrap(kFireSlot); });
  for (;;) {
    run.step([](Game& g) { g.console.setCursor(kQuestionRow, kQuestionColumn); });
    // Keys typed during play that no trap took are read first.
    run.step([](Game& g) { g.replayAnswer = g.console.inputLine(text::kReplayPrompt); });
    // The whole answer, case by case: "yes", "no" and an empty line ask again.
    if (run.test([](Game& g) { return g.replayAnswer == "y" || g.replayAnswer == "Y"; }))
      return run.controlStep();  // go to resetGame
    if (run.test([](Game& g) { return g.replayAnswer == "n" || g.replayAnswer == "N"; }))
      run.call(finishGame);
    run.controlStep();  // ask again, at the same place
  }
}

void finishGame(StepRunner& run) {
  run.step([](Game& g) { g.console.setCursor(kQuestionRow, kQuestionColumn); });
  run.step([](Game& g) { g.console.printString(text::kQuestionBlank); });
  run.step([](Game& g) { g.console.setCursor(kQuestionRow, kGameOverColumn); });
  run.step([](Game& g) { g.console.printString(text::kGameOver); });
  run.step([](Game& g) { games::waitForAnyKey(g.console); });
  // Back to the text mode, which blanks the screen.
  run.step([](Game& g) { g.console.endProgram(); });
  // endProgram does not return.
  std::abort();
}

}  // namespace veldrak
