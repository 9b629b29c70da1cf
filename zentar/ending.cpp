// The end of a game: the replay question and the request screen.
#include "zentar/dodge.h"
#include "zentar/texts.h"

namespace zentar {

Section gameOverQuestion(con::Console& console, DodgeState& s) {
  // Over the play field as the last step left it; the line end puts the
  // cursor at row 14, column 1.
  console.setCursor(13, 27);
  console.printLine(text::kGameOver);
  // Keys the play never read are already in the answer line.
  s.replayAnswer = console.inputLine(text::kReplayPrompt);
  // Only "Y" plays again; "y" and the empty answer end the program.
  if (s.replayAnswer == "Y") return Section::TitleScreen;
  return Section::ExitScreen;
}

void exitScreen(con::Console& console, DodgeState&) {
  // White on black: the whole screen turns black.
  console.clearScreen();
  // Row 1 stays blank.
  console.printLine("");
  // The request, on row 2.
  console.printLine(text::kRequest);
  // The maker's name and address.
  console.setCursor(5, 5);
  console.printLine(text::kMakerName);
  console.setCursor(6, 5);
  console.printLine(text::kMakerStreet);
  console.setCursor(7, 5);
  console.printLine(text::kMakerTown);
  console.setCursor(10, 5);
  console.printLine(text::kSequel);
  console.setCursor(12, 5);
  console.printLine(text::kThankYou);
  // The mode never changed, so the request text stays on the screen.
  console.endProgram();
}

}  // namespace zentar
