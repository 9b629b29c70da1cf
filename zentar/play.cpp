// The play: a life's field, a wave's columns, and one step of play.
#include "console/numbers.h"
#include "zentar/catches.h"
#include "zentar/dodge.h"
#include "zentar/pace.h"
#include "zentar/texts.h"

namespace zentar {

using con::Real;
using con::roundToInt;
using con::toSingle;

Section beginLife(con::Console& console, DodgeState& s) {
  // The colours are white on black: the whole screen turns black.
  console.setScreenMode(0);
  console.clearScreen();
  // The start-of-life tone.
  console.tone(3000, 2);
  // The glyphs at the top, the shot ready in the ship.
  s.glyphRow = 6;
  s.shotRow = 23;
  s.shotReady = 1;
  // Top bar.
  console.setTextColour(0, 7);
  console.setCursor(5, 4);
  console.printString(text::kBar);
  console.setTextColour(15, 0);
  // The ship, where the life before left it.
  console.setCursor(23, roundToInt(s.shipColumn));
  console.printString(text::kShip);
  // Side walls; the colours stay black on cyan until the step sets them.
  for (s.wallRow = 6; s.wallRow <= 23; s.wallRow = toSingle(Real{s.wallRow} + 1)) {
    console.setTextColour(0, 3);
    console.setCursor(roundToInt(s.wallRow), 4);
    console.printString(text::kWall);
    console.setCursor(roundToInt(s.wallRow), 68);
    console.printString(text::kWall);
  }
  return Section::BeginWave;
}

Section beginWave(con::Console& console, DodgeState& s) {
  // Columns 16-63 from the generator, which the game never seeds: every run
  // sees the same columns.
  s.glyphColumn1 = toSingle(con::floorOf(Real{console.nextRandom()} * 48) + 16);
  s.glyphColumn2 = toSingle(con::floorOf(Real{console.nextRandom()} * 48) + 16);
  s.glyphColumn3 = toSingle(con::floorOf(Real{console.nextRandom()} * 48) + 16);
  s.glyphColumn4 = toSingle(con::floorOf(Real{console.nextRandom()} * 48) + 16);
  return Section::PlayStep;
}

Section playStep(con::Console& console, DodgeState& s) {
  // The one key this step reads.
  s.stepKey = console.pollKey();
  // Bottom bar, over the glyphs the last wave left on row 24.
  console.setTextColour(0, 15);
  console.setCursor(24, 4);
  console.printString(text::kBar);
  console.setTextColour(15, 0);
  // Score line, with the score and lives before this step.
  console.setCursor(4, 4);
  console.printString("SCORE: ");
  console.printNumber(s.score);
  console.printString(" ");
  console.setCursor(4, 68);
  console.printString("LIVES: ");
  console.printNumber(s.lives);
  console.printString(" ");
  // The glyphs fall two rows.
  s.glyphRow = toSingle(Real{s.glyphRow} + 2);
  // Move the glyphs; every step adds 275, whatever the player does.
  console.setCursor(roundToInt(Real{s.glyphRow} - 2), roundToInt(s.glyphColumn1));
  console.printString(" ");
  console.setCursor(roundToInt(s.glyphRow), roundToInt(s.glyphColumn1));
  console.printString(text::kGlyph1);
  s.score = toSingle(Real{s.score} + 25);
  console.setCursor(roundToInt(Real{s.glyphRow} - 2), roundToInt(s.glyphColumn2));
  console.printString(" ");
  console.setCursor(roundToInt(s.glyphRow), roundToInt(s.glyphColumn2));
  console.printString(text::kGlyph2);
  s.score = toSingle(Real{s.score} + 200);
  console.setCursor(roundToInt(Real{s.glyphRow} - 2), roundToInt(s.glyphColumn3));
  console.printString(" ");
  console.setCursor(roundToInt(s.glyphRow), roundToInt(s.glyphColumn3));
  console.printString(text::kGlyph1);
  s.score = toSingle(Real{s.score} + 25);
  console.setCursor(roundToInt(Real{s.glyphRow} - 2), roundToInt(s.glyphColumn4));
  console.printString(" ");
  console.setCursor(roundToInt(s.glyphRow), roundToInt(s.glyphColumn4));
  console.printString(text::kGlyph1);
  s.score = toSingle(Real{s.score} + 25);
  // Idle wait: one count less for every 300 points, none from 600000 on.
  s.delayCount = toSingle(2000 - con::floorOf(con::divide(s.score, 300)));
  s.delayIndex = idleWait(console, s.delayCount);
  // Left: the ship is drawn before the clamp, so from 20 it shows at 18.
  if (s.stepKey == ",") {
    s.shipColumn = toSingle(Real{s.shipColumn} - 2);
    console.setCursor(23, roundToInt(s.shipColumn));
    console.printString(text::kShip);
    console.setCursor(23, roundToInt(Real{s.shipColumn} + 5));
    console.printString(text::kShipTrail);
    if (s.shipColumn < 20) s.shipColumn = 20;
  }
  // Right: likewise, and a clamp from 56 to 55 puts the ship on odd columns.
  if (s.stepKey == ".") {
    s.shipColumn = toSingle(Real{s.shipColumn} + 2);
    console.setCursor(23, roundToInt(s.shipColumn));
    console.printString(text::kShip);
    console.setCursor(23, roundToInt(Real{s.shipColumn} - 5));
    console.printString(text::kShipTrail);
    if (s.shipColumn > 55) s.shipColumn = 55;
  }
  // Quit, without the question.
  if (s.stepKey == "Q") return Section::ExitScreen;
  // Launch: "F" holds the ready shot back for this step only.
  if (s.stepKey != "F" && s.shotReady == 1) s.shotReady = 0;
  // Shot: one row up, in the column of the ship at this step.
  if (s.shotReady == 0) {
    s.shotRow = toSingle(Real{s.shotRow} - 1);
    console.setCursor(roundToInt(Real{s.shotRow} + 1), roundToInt(Real{s.shipColumn} + 3));
    console.printString(" ");
    console.setCursor(roundToInt(s.shotRow), roundToInt(Real{s.shipColumn} + 3));
    console.printString(text::kShot);
  }
  // Shot meets glyph 2: the glyphs fall again from the top, same columns.
  if (s.shotRow == s.glyphRow && Real{s.glyphColumn2} == Real{s.shipColumn} + 3) {
    s.glyphRow = 6;
    s.shotReady = 0;
    s.shotRow = 23;
  }
  // Shot leaves over the top bar.
  if (s.shotRow < 6) {
    s.shotReady = 0;
    s.shotRow = 23;
  }
  // Catches, in order. Each test asks for the catch row itself: after the
  // alarm glyphRow is 51 and no later test matches.
  for (const CatchTest& test : kCatchTests) {
    if (!(s.glyphRow == kCatchRow &&
          Real{s.*test.glyphColumn} == Real{s.shipColumn} + test.shipCell)) {
      continue;
    }
    switch (test.effect) {
      case CatchEffect::LifeLostLong:
        s.lives = toSingle(Real{s.lives} - 1);
        console.tone(500, 2);
        return Section::BeginLife;
      case CatchEffect::Alarm:
        s.lives = 0;
        for (s.glyphRow = 1; s.glyphRow <= 50; s.glyphRow = toSingle(Real{s.glyphRow} + 1)) {
          console.tone(500, 0.1f);
          console.tone(9000, 0.1f);
        }
        break;
      case CatchEffect::LifeLost:
        s.lives = toSingle(Real{s.lives} - 1);
        console.tone(500, 1);
        return Section::BeginLife;
    }
  }
  // Glyph 2 in line with the ship, on whatever row: 150 points and a tone.
  if (s.shipColumn == s.glyphColumn2) {
    s.score = toSingle(Real{s.score} - 150);
    console.tone(4000, 1);
  }
  // Game over, after the alarm or a step with no lives left.
  if (s.lives == 0) return Section::GameOverQuestion;
  // End of a fall (the glyphs were just drawn on row 24): the extra-life
  // windows, once per completed fall, with the score of that moment.
  if (s.glyphRow > 22) {
    s.glyphRow = 6;
    if (50000 < s.score && s.score < 52500) s.lives = toSingle(Real{s.lives} + 1);
    if (150000 < s.score && s.score < 155000) s.lives = toSingle(Real{s.lives} + 1);
    return Section::BeginWave;
  }
  return Section::PlayStep;
}

}  // namespace zentar
