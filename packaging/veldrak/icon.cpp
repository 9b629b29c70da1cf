// The shooter's icon: the red face coming down on the ship, both as the game
// draws and captures them, put into a 16 x 16 picture.
#include "packaging/icons.h"
#include "veldrak/steps.h"

namespace {

// Where the picture's top-left corner sits on the cleared mode 7 screen.
constexpr std::int16_t kLeft = 100, kTop = 100;

icons::Cut drawVeldrakIcon(con::Console& console) {
  veldrak::Game game{console};
  veldrak::StepRunner run{game};
  run.call(veldrak::resetGame);
  run.call(veldrak::buildSprites);
  console.clearScreen();
  // Both centred on column 7, with a row free at the top and the bottom: the
  // face shows in rows 1-7 of its 9 x 9 block, the ship in columns 0-4 and
  // rows 1-6 of its 6 x 7 block.
  console.putBlock(kLeft + 3, kTop, game.redFaceImage);
  console.putBlock(kLeft + 5, kTop + 8, game.shipImage);
  return {kLeft, kTop, 16, 16};
}

const icons::SceneRegistrar kVeldrak{"veldrak", drawVeldrakIcon};

}  // namespace
