// The saucer: its crossings of the top lane, the speed-up each ended crossing
// gives, and the shot's hit on it.
#include "veldrak/steps.h"

namespace veldrak {

namespace {

// At rest at the lane's start, off the screen.
constexpr std::int16_t kRestX = 10;
// Its last place in view; its next step ends the crossing.
constexpr std::int16_t kLaneEndX = 280;
// The meter the saucer waits for.
constexpr std::int32_t kMeterToFly = 10000;
// What an ended crossing takes off every delay.
constexpr std::int32_t kSpeedUp = 10;

// The highest tick kept. Once saucerDelay is 1 or less (after ten ended
// crossings it is 0) the tick is never set back and would leave 16 bits
// after 32766 more calls; a tick of 2 or more never equals such a delay, so
// holding it here changes nothing.
constexpr std::int16_t kHighestTick = 32767;

void placeSaucer(Game& g) {
  g.console.putBlock(g.saucerX, g.saucerY, g.saucerImage);
}

}  // namespace

// While the meter is above 10000 the saucer steps once every saucerDelay - 1
// calls. The test is an equality, so after ten crossings (delay 0) it never
// flies again in that game.
void moveSaucer(StepRunner& run) {
  if (!run.test([](Game& g) { return g.saucerMeter > kMeterToFly; })) return;
  run.step([](Game& g) {
    g.saucerTick = g.saucerTick < kHighestTick ? add(g.saucerTick, Int16{1}) : g.saucerTick;
  });
  if (!run.test([](Game& g) { return Int32{g.saucerTick} == g.saucerDelay; })) return;
  // Its first step places it at rest and moves it on at once: first seen at 20.
  if (run.test([](Game& g) { return g.saucerX == kRestX; })) run.step(placeSaucer);
  if (run.test([](Game& g) { return g.saucerX == kLaneEndX; })) {
    run.step(placeSaucer);
    run.step([](Game& g) { g.saucerX = kRestX; });
    run.step([](Game& g) { g.saucerMeter = 0; });
    run.step([](Game& g) { g.redDelay = subtract(g.redDelay, Int32{kSpeedUp}); });
    run.step([](Game& g) { g.greenDelay = subtract(g.greenDelay, Int32{kSpeedUp}); });
    run.step([](Game& g) { g.blueDelay = subtract(g.blueDelay, Int32{kSpeedUp}); });
    run.step([](Game& g) { g.saucerDelay = subtract(g.saucerDelay, Int32{kSpeedUp}); });
    run.step([](Game& g) { g.saucerTick = 1; });
    return run.controlStep();
  }
  run.step(placeSaucer);
  run.step([](Game& g) { g.saucerX = add(g.saucerX, Int16{10}); });
  // 1000 Hz at x = 20, up to 14000 at 280.
  run.step([](Game& g) { g.console.tone(multiply(Int16{50}, g.saucerX), 0.2f); });
  run.step(placeSaucer);
  run.step([](Game& g) { g.saucerTick = 1; });
  run.controlStep();
}

// Whether the saucer flies or not: a hit at rest leaves an image at (10, 30)
// that nothing removes, besides the saucer parked at the lane's end.
void checkShotHitsSaucer(StepRunner& run) {
  if (!run.test([](Game& g) { return g.saucerX < g.shotX && add(g.saucerX, Int16{20}) > g.shotX; }))
    return;
  if (!run.test([](Game& g) { return g.saucerY < g.shotY && add(g.saucerY, Int16{8}) > g.shotY; }))
    return;
  run.step(placeSaucer);
  run.step([](Game& g) { g.saucerX = kLaneEndX; });
  run.step(placeSaucer);
  // No points: a refill.
  run.step([](Game& g) { g.ammo = kFullAmmo; });
  run.call(drawAmmoBars);
  run.controlStep();
}

}  // namespace veldrak
