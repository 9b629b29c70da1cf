// The dodging game's icon: the moment the shot meets the filled glyph, in the
// play's white on black, as three rows of five text cells: 45 x 48 pixels.
#include "zentar/icon.h"

#include "zentar/texts.h"

namespace zentar {

icon::Cut iconScene(con::Console& console) {
  console.setTextColour(15, 0);
  console.clearScreen();
  // The shot climbs in the column of the ship's second "*", as in play.
  console.setCursor(1, 4);
  console.printString(text::kGlyph2);
  console.setCursor(2, 4);
  console.printString(text::kShot);
  console.setCursor(3, 1);
  console.printString(text::kShip);
  constexpr int kCellWidth = 9, kCellHeight = 16;
  return {0, 0, 5 * kCellWidth, 3 * kCellHeight};
}

}  // namespace zentar
