#include "zentar/dodge.h"

namespace zentar {

con::ProgramInfo dodgingGameInfo() { return {"ZENTAR  ", true}; }

void runDodgingGame(con::Console& console) { console.endProgram(); }

}  // namespace zentar
