#include "zentar/dodge.h"

namespace zentar {

con::ProgramInfo dodgingGameInfo() {
  return {"zentar", true};
}

Section runSection(Section section, con::Console& console, DodgeState& s) {
  switch (section) {
    case Section::TitleScreen:
      return titleScreen(console, s);
    case Section::BeginLife:
      return beginLife(console, s);
    case Section::BeginWave:
      return beginWave(console, s);
    case Section::PlayStep:
      return playStep(console, s);
    case Section::GameOverQuestion:
      return gameOverQuestion(console, s);
    case Section::ExitScreen:
      exitScreen(console, s);
  }
  exitScreen(console, s);  // not reached: every section is handled above
}

void runDodgingGame(con::Console& console) {
  // Program start: the screen is in the 80 x 25 text mode already, so this
  // changes nothing.
  console.setScreenMode(0);
  DodgeState state;
  Section next = Section::TitleScreen;
  for (;;) next = runSection(next, console, state);
}

}  // namespace zentar
