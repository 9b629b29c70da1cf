// A program that writes a line in the text mode, then draws a picture in
// mode 7 and waits there for a key, as a shooter's title does: the terminal
// tests' way to a screen that a terminal's cells cannot show. Run as
// `picture --terminal`; the games take --terminal only when they keep to the
// text mode.
#include "host/launch/launch.h"

namespace {

void drawAndWait(con::Console& console) {
  console.printLine("A PICTURE FOLLOWS");
  console.setScreenMode(7);
  console.drawBox(0, 0, 319, 199, 15);
  // Each poll that finds no key rests, as the console's wait loops do.
  while (console.pollKey().empty()) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  return launch::launch(argc, argv, {"picture", {"picture", false}, drawAndWait});
}
