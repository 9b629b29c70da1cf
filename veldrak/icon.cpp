// The shooter's icon: the red face coming down on the ship, both as the game
// draws and captures them, put into a 16 x 16 picture.
#include "veldrak/icon.h"

#include "veldrak/steps.h"

namespace veldrak {

namespace {

// Where the picture's top-left corner sits on the cleared mode 7 screen.
constexpr std::int16_t kLeft = 100, kTop = 100;

}  // namespace

icon::Cut iconScene(con::Console& console) {
  Game game{console};
  StepRunner run{game};
  run.call(resetGame);
  run.call(buildSprites);
  console.clearScreen();
  // Both centred on column 7, with a row free at the top and the bottom: the
  // face shows in rows 1-7 of its 9 x 9 block, the ship in columns 0-4 and
  // rows 1-6 of its 6 x 7 block.
  console.putBlock(kLeft + 3, kTop, game.redFaceImage);
  console.putBlock(kLeft + 5, kTop + 8, game.shipImage);
  return {kLeft, kTop, 16, 16};
}

}  // namespace veldrak
