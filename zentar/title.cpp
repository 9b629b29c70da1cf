// The title screen: the reset of a game, the fill, the texts and the key wait.
#include "console/numbers.h"
#include "games/common/any_key.h"
#include "zentar/dodge.h"
#include "zentar/texts.h"

namespace zentar {

using con::Real;
using con::roundToInt;
using con::toSingle;

Section titleScreen(con::Console& console, DodgeState& s) {
  // A new game.
  s.shipColumn = 38;
  s.score = 0;
  s.lives = 3;
  // The whole screen light grey.
  console.setTextColour(4, 7);
  console.clearScreen();
  // Glyph 1 in every cell, column by column; the last write, at row 25,
  // column 80, does not scroll.
  for (s.fillColumn = 1; s.fillColumn <= 80; s.fillColumn = toSingle(Real{s.fillColumn} + 1)) {
    for (s.fillRow = 1; s.fillRow <= 25; s.fillRow = toSingle(Real{s.fillRow} + 1)) {
      console.setCursor(roundToInt(s.fillRow), roundToInt(s.fillColumn));
      console.printString(text::kGlyph1);
    }
  }
  // The texts over the fill, red on light grey.
  console.setCursor(5, 31);
  console.printLine(text::kTitle);
  console.setCursor(6, 31);
  console.printLine(text::kTitleRule);
  console.setCursor(8, 31);
  console.printLine(text::kSubtitle);
  console.setCursor(9, 31);
  console.printLine(text::kSubtitleRule);
  console.setCursor(12, 15);
  console.printLine(text::kLeftKey);
  console.setCursor(12, 52);
  console.printLine(text::kRightKey);
  console.setCursor(14, 18);
  console.printLine(text::kCredit);
  console.setCursor(18, 27);
  console.printLine(text::kPressAnyKey);
  // Any key starts the game and is thrown away.
  games::waitForAnyKey(console);
  // White on black for the play.
  console.setTextColour(15, 0);
  return Section::BeginLife;
}

}  // namespace zentar
