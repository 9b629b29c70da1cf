// The main loop's pass and the player's five key handlers.
#include "console/numbers.h"
#include "veldrak/steps.h"

namespace veldrak {

namespace {

// The shot's line, from its top (shotX, shotY) five pixels down.
void drawShot(Game& g, std::int16_t colour) {
  g.console.drawLine(g.shotX, g.shotY, g.shotX, add(g.shotY, Int16{4}), colour);
}
// Drawn in 75, which the mode shows white; drawn again in 0 it is gone, and
// so is whatever lay under it.
constexpr std::int16_t kShotColour = 75;

// The lowest ammo kept. Below it the x of the bar the fire key removes,
// 2 * ammo + 8, would not fit 16 bits; there that line is far off the screen
// already (it is from ammo -4 on) and nothing else reads ammo below 1, so
// holding ammo here changes nothing a player sees.
constexpr std::int16_t kLowestAmmo = -16384;

}  // namespace

void runPass(StepRunner& run) {
  run.beginPass();
  run.step([&run](Game& g) { g.console.setTrapHandler(kFireSlot, [&run] { onFireKey(run); }); });
  if (run.test([](Game& g) { return g.shotActive == 1; })) {
    run.step([](Game& g) { g.shotY = subtract(g.shotY, Int16{5}); });
    run.step([](Game& g) { drawShot(g, kShotColour); });
    // Shown for as long as the tone takes to start; the quotient is rounded
    // to even, so shotY 32 gives 312 Hz.
    run.step([](Game& g) { g.console.tone(con::roundToInt(con::divide(10000, g.shotY)), 0.03f); });
    run.step([](Game& g) { drawShot(g, 0); });
  }
  run.step([&run](Game& g) { g.console.setTrapHandler(kLeftSlot, [&run] { onLeftKey(run); }); });
  run.step([&run](Game& g) { g.console.setTrapHandler(kRightSlot, [&run] { onRightKey(run); }); });
  run.step([&run](Game& g) { g.console.setTrapHandler(kUpSlot, [&run] { onUpKey(run); }); });
  run.step([&run](Game& g) { g.console.setTrapHandler(kDownSlot, [&run] { onDownKey(run); }); });
  // Whether or not a shot flies: a shot fired just before this is over at once.
  if (run.test([](Game& g) { return g.shotY < 10; })) run.step([](Game& g) { g.shotActive = 0; });
  run.call(moveRedFace);
  run.call(moveGreenFace);
  run.call(moveBlueFace);
  run.call(checkShotHitsRed);
  run.call(checkShotHitsGreen);
  run.call(checkShotHitsBlue);
  run.call(checkBlueHitsShip);
  run.call(checkGreenHitsShip);
  run.call(checkRedHitsShip);
  run.call(moveSaucer);
  run.call(checkShotHitsSaucer);
  // Go to the first step: the main loop runs the next pass.
  run.controlStep();
}

namespace {

// The four moves are one routine: the field that changes, the bound at which
// the key does nothing, and the change. Positions are 100 + 3k, and so are
// the bounds, which are therefore met exactly.
struct ShipMove {
  Int16 ShooterState::*field;
  std::int16_t bound;
  std::int16_t change;
};

void moveShip(StepRunner& run, StepRunner::InPlace, const ShipMove& move) {
  if (run.test([&move](Game& g) { return g.*move.field == move.bound; })) return run.controlStep();
  // Removed and placed again by exclusive or: a move that runs inside
  // another one between these steps leaves an image where the ship is not.
  run.step([](Game& g) { g.console.putBlock(g.playerX, g.playerY, g.shipImage); });
  run.step([&move](Game& g) { g.*move.field = add(g.*move.field, Int16{move.change}); });
  run.step([](Game& g) { g.console.putBlock(g.playerX, g.playerY, g.shipImage); });
  run.controlStep();
}

constexpr ShipMove kLeftMove{&ShooterState::playerX, 13, -3};
constexpr ShipMove kRightMove{&ShooterState::playerX, 301, 3};
constexpr ShipMove kUpMove{&ShooterState::playerY, 13, -3};
constexpr ShipMove kDownMove{&ShooterState::playerY, 160, 3};

}  // namespace

void onLeftKey(StepRunner& run) {
  run.inPlace(moveShip, kLeftMove);
}
void onRightKey(StepRunner& run) {
  run.inPlace(moveShip, kRightMove);
}
void onUpKey(StepRunner& run) {
  run.inPlace(moveShip, kUpMove);
}
void onDownKey(StepRunner& run) {
  run.inPlace(moveShip, kDownMove);
}

void onFireKey(StepRunner& run) {
  // The bar of the shot being spent; from ammo 0 on, a column where no bar
  // stands, and from -4 on off the screen.
  run.step([](Game& g) {
    const Int16 x = ammoBarX(g.ammo);
    g.console.drawLine(x, kAmmoBarTop, x, kAmmoBarBottom, 0);
  });
  run.step([](Game& g) { g.ammo = g.ammo > kLowestAmmo ? subtract(g.ammo, Int16{1}) : g.ammo; });
  // Fifty bars give 49 shots: the press that spends the last bar fires nothing.
  if (run.test([](Game& g) { return g.ammo < 1; })) return run.controlStep();
  // A new flight from the ship, also while a shot flies.
  run.step([](Game& g) { g.shotActive = 1; });
  run.step([](Game& g) { g.shotX = add(g.playerX, Int16{4}); });
  run.step([](Game& g) { g.shotY = subtract(g.playerY, Int16{4}); });
  run.step([](Game& g) { drawShot(g, kShotColour); });
  run.step([](Game& g) { drawShot(g, 0); });
  run.controlStep();
}

}  // namespace veldrak
