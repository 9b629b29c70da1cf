// The dodging game: its one state record and the sections of its routine.
//
// The game is one routine of sections that jump to each other. Each section
// runs on the program's DodgeState and returns the section that comes next;
// runDodgingGame loops over them until exitScreen ends the program.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace zentar {

// All variables of the game, one instance for the whole program. Every number
// is a single; the game only ever stores whole numbers in them.
struct DodgeState {
  float shipColumn = 0;  // the leftmost cell of "<*#*>" on row 23
  float score = 0;
  float lives = 0;
  float fillRow = 0, fillColumn = 0;  // the title screen's fill
  float glyphRow = 0;                 // the row of all four glyphs; the alarm's counter
  float shotRow = 0;
  float shotReady = 0;  // 1 until the shot is launched in this life
  float wallRow = 0;
  float glyphColumn1 = 0, glyphColumn2 = 0, glyphColumn3 = 0, glyphColumn4 = 0;
  std::string stepKey;  // the key read at the start of the step, 0-2 characters
  float delayCount = 0, delayIndex = 0;
  std::string replayAnswer;
};

enum class Section : std::uint8_t {
  TitleScreen,
  BeginLife,
  BeginWave,
  PlayStep,
  GameOverQuestion,
  ExitScreen,
};

// The sections. Called by runDodgingGame, one after the other as each names
// the next; tests call them one at a time on a state of their own. exitScreen
// never returns: it ends the program.
Section titleScreen(con::Console& console, DodgeState& s);           // title.cpp
Section beginLife(con::Console& console, DodgeState& s);             // play.cpp
Section beginWave(con::Console& console, DodgeState& s);             // play.cpp
Section playStep(con::Console& console, DodgeState& s);              // play.cpp
Section gameOverQuestion(con::Console& console, DodgeState& s);      // ending.cpp
[[noreturn]] void exitScreen(con::Console& console, DodgeState& s);  // ending.cpp

// Runs one section and returns the next.
Section runSection(Section section, con::Console& console, DodgeState& s);

// The program, from its start to endProgram. Called once by the host through
// Console::run.
void runDodgingGame(con::Console& console);

// What the program carries for its error reports.
con::ProgramInfo dodgingGameInfo();

}  // namespace zentar
