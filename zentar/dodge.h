// The dodging game: its one state record and the routine of its sections.
#pragma once

#include <string>

#include "console/console.h"

namespace zentar {

// All variables of the game, one instance for the whole program.
struct DodgeState {
  float shipColumn = 0;
  float score = 0;
  float lives = 0;
  float fillRow = 0, fillColumn = 0;
  float glyphRow = 0;
  float shotRow = 0;
  float shotReady = 0;
  float wallRow = 0;
  float glyphColumn1 = 0, glyphColumn2 = 0, glyphColumn3 = 0, glyphColumn4 = 0;
  std::string stepKey;
  float delayCount = 0, delayIndex = 0;
  std::string replayAnswer;
};

// The program, from its start to endProgram.
void runDodgingGame(con::Console& console);

// What the program carries for its error reports.
con::ProgramInfo dodgingGameInfo();

}  // namespace zentar
