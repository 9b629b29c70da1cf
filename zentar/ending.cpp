// The end of a game: the replay question and the request screen.
#include "zentar/dodge.h"
#include "zentar/texts.h"

namespace zentar {

Section gameOverQuestion(con::Console& console, DodgeState& s) {
  // 1. Over the play field as the last step left it; the line end puts the
  // cursor at row 14, column 1.
  console.setCursor(13, 27);
  console.printLine(text::kGameOver);
  // 2. Keys the play never read are already in the answer line.
  s.replayAnswer = console.inputLine(text::kReplayPrompt);
  // 3. Only "Y" plays again; "y" and the empty answer end the program.
  if (s.replayAnswer == "Y") return Section::TitleScreen;
  return Section::ExitScreen;
}

void exitScreen(con::Console& console, DodgeState&) {
  // 1. White on black: the whole screen turns black.
  console.clearScreen();
  // 2. Row 1 stays blank.
  console.printLine("");
  // 3.
  console.printLine(text::kRequest);
  // 4.-6. The maker's name and address.
  console.setCursor(5, 5);
  console.printLine(text::kMakerName);
  console.setCursor(6, 5);
  console.printLine(text::kMakerStreet);
  console.setCursor(7, 5);
  console.printLine(text::kMakerTown);
  // 7.
  console.setCursor(10, 5);
  console.printLine(text::kSequel);
  // 8.
  console.setCursor(12, 5);
  console.printLine(text::kThankYou);
  // 9. The mode never changed, so the request text stays on the screen.
  console.endProgram();
}

}  // namespace zentar
