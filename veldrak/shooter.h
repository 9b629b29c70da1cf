// The shooter: its one state record, its sprites, and the routines of its
// steps.
//
// The program is routines that call each other as subroutines, with a
// dispatch point before every step, where a pending key trap runs its handler
// (the ship's moves and the fire key). Every routine takes the StepRunner
// (veldrak/steps.h), which alone reaches the game: a step is written as a
// lambda the runner calls after the dispatch point, so no step can be written
// without one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace veldrak {

using con::Int16;
using con::Int32;

// All variables of the shooter, one instance for the whole program, in the
// order and at the widths the game keeps them. Everything starts at 0 (the
// text empty); resetGame sets the starting values.
struct ShooterState {
  Int16 saucerX;
  Int16 saucerY;
  Int16 saucerTick;   // passes counted toward the saucer's next step
  Int32 saucerDelay;  // the count the saucer's tick must equal for a step
  Int16 playerX;      // the ship's top-left corner, always 100 + 3k
  Int16 playerY;
  Int16 redTick;
  Int16 greenTick;
  Int16 blueTick;
  Int32 redDelay;  // a face steps when its tick exceeds its delay
  Int32 greenDelay;
  Int32 blueDelay;
  Int16 ammo;  // shots left, shown as bars; keeps falling while fire is pressed
  Int32 score;
  Int32 saucerMeter;  // the saucer flies while this exceeds 10000
  Int16 lives;        // reserve ships
  Int16 loopIndex;    // the counter of every counted loop
  Int16 pixelX;       // the entry of shipPixelTable just read
  Int16 pixelY;
  Int32 pixelColour;
  Int16 starX;
  Int16 starY;
  Int16 greenX;  // each face's top-left corner
  Int16 greenY;
  Int16 blueX;
  Int16 blueY;
  Int16 redX;
  Int16 redY;
  Int16 shotActive;  // 1 while a shot flies
  Int16 shotY;       // the top of the shot's line; kept when a flight ends
  Int16 shotX;
  Int16 enemyStep;  // the step of the face being moved
  std::string replayAnswer;
};

// The five sprites, each in storage reserved as the game declares it: every
// capture fits without allocating.
struct Sprites {
  con::ImageBlock saucerImage{81, con::ElementWidth::Bits16};   // 21 x 7
  con::ImageBlock shipImage{21, con::ElementWidth::Bits32};     // 6 x 7
  con::ImageBlock redFaceImage{41, con::ElementWidth::Bits16};  // 9 x 9
  con::ImageBlock greenFaceImage{41, con::ElementWidth::Bits16};
  con::ImageBlock blueFaceImage{41, con::ElementWidth::Bits16};
};

// One pixel of the ship as buildSprites plots it.
struct ShipPixel {
  std::int16_t x, y;
  std::int32_t colour;
};

// Read one entry at a time, from the first again after each resetGame.
inline constexpr std::array<ShipPixel, 12> shipPixelTable = {{
    {3, 2, 8},
    {3, 3, 7},
    {3, 4, 2},
    {3, 5, 2},
    {3, 6, 9},
    {5, 6, 11},
    {1, 6, 11},
    {2, 5, 3},
    {4, 5, 3},
    {3, 7, 4},
    {2, 6, 2},
    {4, 6, 2},
}};

// What a step reaches: the console, the state record and the sprites.
struct Game : ShooterState, Sprites {
  explicit Game(con::Console& c) : console(c) {}
  con::Console& console;
  // The next entry of shipPixelTable to read.
  std::size_t shipPixelNext = 0;
};

class StepRunner;

// Ammunition bar k (k = 1 ... ammo) is the line from (ammoBarX(k), 187) to
// (ammoBarX(k), 194) in colour 4: x = 10, 12, ... 108.
inline Int16 ammoBarX(Int16 k, con::Loc where = con::Loc::current()) {
  return add(multiply(Int16{2}, k, where), Int16{8}, where);
}
inline constexpr std::int16_t kAmmoBarTop = 187;
inline constexpr std::int16_t kAmmoBarBottom = 194;
inline constexpr std::int16_t kAmmoBarColour = 4;
// The ammunition a game starts with, a life after a lost one, and a hit on
// the saucer refills.
inline constexpr std::int16_t kFullAmmo = 50;

// The three reserve ships in the playfield's bottom right corner, reserve
// ship k (k = 0, 1, 2) with its top-left corner at (kReserveShipX[k],
// kReserveShipY); the ship of k is taken away when lives falls to k.
inline constexpr std::array<std::int16_t, 3> kReserveShipX = {280, 292, 304};
inline constexpr std::int16_t kReserveShipY = 180;

// The trap slots the shooter arms: the keypad's four arrows and, in the first
// user slot, the fire key.
inline constexpr std::int16_t kUpSlot = con::trap::kCursorUp;
inline constexpr std::int16_t kLeftSlot = con::trap::kCursorLeft;
inline constexpr std::int16_t kRightSlot = con::trap::kCursorRight;
inline constexpr std::int16_t kDownSlot = con::trap::kCursorDown;
inline constexpr std::int16_t kFireSlot = con::trap::kFirstUserSlot;

// --- The jumps that abandon running routines -----------------------------------
// Each is thrown by one kind of step and caught in one place, playGame; what
// was running in between (routines, handlers) is left as a return would
// leave it. Run-time errors and the program's end are the console's and pass
// through.

// Ends the pass: thrown by the new-face routines; the main loop starts its
// next pass at its first step.
struct PassEnded {};

// Leaves the life from a collision test.
enum class AfterLife : std::uint8_t { NextLife, ReplayQuestion };
struct LifeEnded {
  AfterLife next;
};

// --- Start-up and the five shared routines (start.cpp) -------------------------
void showTitle(StepRunner& run);
void resetGame(StepRunner& run);
void buildSprites(StepRunner& run);
void drawPlayfield(StepRunner& run);
[[noreturn]] void startLife(StepRunner& run);
[[noreturn]] void respawnRed(StepRunner& run);
[[noreturn]] void respawnGreen(StepRunner& run);
[[noreturn]] void respawnBlue(StepRunner& run);
void showScore(StepRunner& run);
void drawAmmoBars(StepRunner& run);

// --- The main loop and the player (pass.cpp) -------------------------------
// One pass of the main loop, from its wait for its time to its last step.
void runPass(StepRunner& run);
void onLeftKey(StepRunner& run);
void onRightKey(StepRunner& run);
void onUpKey(StepRunner& run);
void onDownKey(StepRunner& run);
void onFireKey(StepRunner& run);

// --- Faces and scoring (faces.cpp) ------------------------------------------
void moveRedFace(StepRunner& run);
void moveGreenFace(StepRunner& run);
void moveBlueFace(StepRunner& run);
void checkShotHitsRed(StepRunner& run);
void checkShotHitsGreen(StepRunner& run);
void checkShotHitsBlue(StepRunner& run);

// --- Collisions, lives and game over (collisions.cpp) -------------------------
void checkBlueHitsShip(StepRunner& run);
void checkGreenHitsShip(StepRunner& run);
void checkRedHitsShip(StepRunner& run);
// Returns to play again; a "no" ends the program in finishGame.
void askReplay(StepRunner& run);
[[noreturn]] void finishGame(StepRunner& run);

// --- The saucer (saucer.cpp) -------------------------------------------------
void moveSaucer(StepRunner& run);
void checkShotHitsSaucer(StepRunner& run);

// --- The program (shooter.cpp) -----------------------------------------------
// A game from its first startLife to the replay question: lives and passes,
// and the one place where the jumps above land.
void playGame(StepRunner& run);

// The program, from its start to endProgram. Called once by the host through
// Console::run.
void runShooter(con::Console& console);

// What the program carries for its error reports.
con::ProgramInfo shooterInfo();

}  // namespace veldrak
