// Start-up: the title, the reset of a game, the sprites, the playfield, the
// set-up of a life, and the routines the rest of the game shares (the new
// faces, the score line, the ammunition bars).
#include "console/numbers.h"
#include "console/scan_codes.h"
#include "games/common/any_key.h"
#include "veldrak/steps.h"
#include "veldrak/texts.h"

namespace veldrak {

using con::Real;

namespace {

// A whole number drawn from the generator: floor(r * span + first), with
// r a fresh nextRandom value. The product and sum are exact before the floor,
// and the floor leaves roundToInt nothing to round.
Int16 randomWhole(con::Console& console, int span, int first) {
  return con::roundToInt(con::floorOf(Real{console.nextRandom()} * span + first));
}

}  // namespace

void showTitle(StepRunner& run) {
  run.step([](Game& g) { g.console.clearScreen(); });
  run.step([](Game& g) { g.console.setScreenMode(7); });
  run.step([](Game& g) { g.console.drawBox(30, 40, 275, 160); });
  run.step([](Game& g) { g.console.setCursor(10, 9); });
  run.step([](Game& g) { g.console.printLine(text::kTitle); });
  run.step([](Game& g) { g.console.setCursor(12, 7); });
  run.step([](Game& g) { g.console.printLine(text::kCredit); });
  run.step([](Game& g) { g.console.setCursor(17, 8); });
  run.step([](Game& g) { g.console.printLine(text::kPressAnyKey); });
  run.step([](Game& g) { games::waitForAnyKey(g.console); });
}

void resetGame(StepRunner& run) {
  run.step([](Game& g) {
    static_cast<ShooterState&>(g) = ShooterState{};
    g.saucerImage.clear();
    g.shipImage.clear();
    g.redFaceImage.clear();
    g.greenFaceImage.clear();
    g.blueFaceImage.clear();
    g.shipPixelNext = 0;
    // A duration of 0 stops a sounding tone and drops the queued ones.
    g.console.tone(0, 0);
  });
  run.step([](Game& g) { g.saucerX = 10; });
  run.step([](Game& g) { g.saucerY = 30; });
  run.step([](Game& g) { g.saucerTick = 1; });
  run.step([](Game& g) { g.saucerDelay = 100; });
  run.step([](Game& g) { g.playerX = 100; });
  run.step([](Game& g) { g.playerY = 100; });
  run.step([](Game& g) { g.redTick = 0; });
  run.step([](Game& g) { g.greenTick = 0; });
  run.step([](Game& g) { g.blueTick = 0; });
  run.step([](Game& g) { g.redDelay = 150; });
  run.step([](Game& g) { g.greenDelay = 110; });
  run.step([](Game& g) { g.blueDelay = 80; });
  run.step([](Game& g) { g.ammo = kFullAmmo; });
  run.step([](Game& g) { g.score = 0; });
  run.step([](Game& g) { g.saucerMeter = 0; });
  run.step([](Game& g) { g.lives = 3; });
  run.step([](Game& g) { g.console.clearScreen(); });
  // Already in mode 7 (the title or the last game put it there): the
  // picture stays as clearScreen left it.
  run.step([](Game& g) { g.console.setScreenMode(7); });
}

namespace {

// A face: drawn over the last one at the same place, with nothing removed in
// between, and captured.
void buildFace(StepRunner& run, StepRunner::InPlace, std::int16_t colour,
               con::ImageBlock Sprites::*image) {
  run.step([colour](Game& g) { g.console.drawCircle(10, 10, 4.5f, colour); });
  // The border is the paint colour: the outline's inside becomes solid.
  run.step([colour](Game& g) { g.console.floodFill(11, 11, colour); });
  // The pupils, then the mouth, then the yellow of the eyes around the pupils.
  run.step([](Game& g) { g.console.plot(8, 9, 0); });
  run.step([](Game& g) { g.console.plot(12, 9, 0); });
  run.step([](Game& g) { g.console.plotForeground(7, 12); });
  run.step([](Game& g) { g.console.plotForeground(9, 12); });
  run.step([](Game& g) { g.console.plotForeground(11, 12); });
  run.step([](Game& g) { g.console.plotForeground(13, 12); });
  run.step([](Game& g) { g.console.plot(7, 9, 14); });
  run.step([](Game& g) { g.console.plot(11, 9, 14); });
  run.step([](Game& g) { g.console.plot(13, 9, 14); });
  run.step([](Game& g) { g.console.plot(9, 9, 14); });
  run.step([image](Game& g) { g.console.captureBlock(6, 6, 14, 14, g.*image); });
}

}  // namespace

void buildSprites(StepRunner& run) {
  // The saucer: a hull of three lines, a dark dome above and below, two
  // lights, and ten red lights along its middle.
  run.step([](Game& g) { g.console.drawLine(21, 9, 39, 9, 15); });
  run.step([](Game& g) { g.console.drawLine(20, 10, 40, 10, 7); });
  run.step([](Game& g) { g.console.drawLine(21, 11, 39, 11, 15); });
  run.step([](Game& g) { g.console.drawLine(25, 8, 35, 8, 8); });
  run.step([](Game& g) { g.console.drawLine(25, 12, 35, 12, 8); });
  run.step([](Game& g) { g.console.plot(30, 13, 14); });
  run.step([](Game& g) { g.console.plot(30, 7, 12); });
  run.countedLoop(
      1, 20, 2, [&run] { run.step([](Game& g) { g.console.plot(add(g.loopIndex, 20), 10, 4); }); });
  run.step([](Game& g) { g.console.captureBlock(20, 7, 40, 13, g.saucerImage); });
  // Put back by exclusive or, the saucer leaves the screen.
  run.step([](Game& g) { g.console.putBlock(20, 7, g.saucerImage); });
  // The ship, pixel by pixel from its table.
  run.countedLoop(1, 12, 1, [&run] {
    run.step([](Game& g) {
      const ShipPixel& entry = shipPixelTable[g.shipPixelNext++];
      g.pixelX = entry.x;
      g.pixelY = entry.y;
      g.pixelColour = entry.colour;
    });
    run.step([](Game& g) {
      g.console.plot(g.pixelX, g.pixelY, Int16::fit(g.pixelColour, con::Loc::current()));
    });
  });
  // The ship stays on the screen until the playfield clears it.
  run.step([](Game& g) { g.console.captureBlock(1, 1, 6, 7, g.shipImage); });
  run.inPlace(buildFace, 4, &Sprites::redFaceImage);
  run.inPlace(buildFace, 2, &Sprites::greenFaceImage);
  run.inPlace(buildFace, 1, &Sprites::blueFaceImage);
}

void drawPlayfield(StepRunner& run) {
  run.step([](Game& g) { g.console.clearScreen(); });
  run.step([](Game& g) { g.console.drawBox(1, 1, 319, 199); });
  // The three reserve ships.
  run.step([](Game& g) { g.console.putBlock(kReserveShipX[0], kReserveShipY, g.shipImage); });
  run.step([](Game& g) { g.console.putBlock(kReserveShipX[1], kReserveShipY, g.shipImage); });
  run.step([](Game& g) { g.console.putBlock(kReserveShipX[2], kReserveShipY, g.shipImage); });
  // 800 stars anywhere inside the border's outer edge, over whatever is
  // there; 1600 numbers of the generator, the same on every run.
  run.countedLoop(1, 800, 1, [&run] {
    run.step([](Game& g) { g.starX = randomWhole(g.console, 318, 1); });
    run.step([](Game& g) { g.starY = randomWhole(g.console, 198, 1); });
    run.step([](Game& g) { g.console.plotForeground(g.starX, g.starY); });
  });
}

void startLife(StepRunner& run) {
  // One reserve ship fewer after each lost life: the last, then the middle,
  // then the first.
  if (run.test([](Game& g) { return g.lives == 2; }))
    run.step([](Game& g) { g.console.putBlock(kReserveShipX[2], kReserveShipY, g.shipImage); });
  if (run.test([](Game& g) { return g.lives == 1; }))
    run.step([](Game& g) { g.console.putBlock(kReserveShipX[1], kReserveShipY, g.shipImage); });
  if (run.test([](Game& g) { return g.lives == 0; }))
    run.step([](Game& g) { g.console.putBlock(kReserveShipX[0], kReserveShipY, g.shipImage); });
  // After a lost life the handlers can run from here on: a move before this
  // leaves a ship where the ship was and none where it is.
  run.step([](Game& g) { g.console.putBlock(g.playerX, g.playerY, g.shipImage); });
  run.call(drawAmmoBars);
  // Right Alt alone, with NumLock and CapsLock off.
  run.step([](Game& g) {
    g.console.defineTrapKey(kFireSlot, con::trapBinding(con::shift::kExtended, con::scan::kAlt));
  });
  run.step([](Game& g) { g.console.enableTrap(kLeftSlot); });
  run.step([](Game& g) { g.console.enableTrap(kRightSlot); });
  run.step([](Game& g) { g.console.enableTrap(kUpSlot); });
  run.step([](Game& g) { g.console.enableTrap(kDownSlot); });
  run.step([](Game& g) { g.console.enableTrap(kFireSlot); });
  run.step([](Game& g) { g.greenX = randomWhole(g.console, 108, 200); });
  run.step([](Game& g) { g.greenY = 1; });
  run.step([](Game& g) { g.console.putBlock(g.greenX, g.greenY, g.greenFaceImage); });
  run.step([](Game& g) { g.blueX = randomWhole(g.console, 108, 200); });
  run.step([](Game& g) { g.blueY = 1; });
  run.step([](Game& g) { g.console.putBlock(g.blueX, g.blueY, g.blueFaceImage); });
  run.call(showScore);
  // On into respawnRed, which ends the pass: the main loop begins.
  run.goTo(respawnRed);
}

// Each new face: its x from the generator, the top row, its image, and the end
// of the pass.
void respawnRed(StepRunner& run) {
  run.step([](Game& g) { g.redX = randomWhole(g.console, 108, 200); });
  run.step([](Game& g) { g.redY = 1; });
  run.step([](Game& g) { g.console.putBlock(g.redX, g.redY, g.redFaceImage); });
  run.jump(PassEnded{});
}

void respawnGreen(StepRunner& run) {
  run.step([](Game& g) { g.greenX = randomWhole(g.console, 100, 100); });
  run.step([](Game& g) { g.greenY = 1; });
  run.step([](Game& g) { g.console.putBlock(g.greenX, g.greenY, g.greenFaceImage); });
  run.jump(PassEnded{});
}

void respawnBlue(StepRunner& run) {
  run.step([](Game& g) { g.blueX = randomWhole(g.console, 100, 1); });
  run.step([](Game& g) { g.blueY = 1; });
  run.step([](Game& g) { g.console.putBlock(g.blueX, g.blueY, g.blueFaceImage); });
  run.jump(PassEnded{});
}

void showScore(StepRunner& run) {
  run.step([](Game& g) { g.console.setCursor(23, 2); });
  // Over the last score, never cleared: a shorter number leaves the end of
  // the longer one standing behind its blank.
  run.step([](Game& g) { g.console.printNumber(g.score.value()); });
}

void drawAmmoBars(StepRunner& run) {
  // The bound is ammo as the loop begins; bars already standing are drawn
  // again in the same colour.
  run.countedLoop(
      1, [](Game& g) { return g.ammo.value(); }, 1,
      [&run] {
        run.step([](Game& g) {
          const Int16 x = ammoBarX(g.loopIndex);
          g.console.drawLine(x, kAmmoBarTop, x, kAmmoBarBottom, kAmmoBarColour);
        });
      });
}

}  // namespace veldrak
