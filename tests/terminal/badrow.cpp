// A program that stops with a run-time error at once: the terminal tests'
// way to an error report and its prompt, which the dodging game never
// reaches in play, and a line that blinks. Run as `badrow --terminal`.
#include "host/launch/launch.h"

int main(int argc, char** argv) {
  return launch::launch(argc, argv, {"badrow", {"badrow", true}, [](con::Console& console) {
                                       console.setTextColour(14, 1);
                                       console.clearScreen();
                                       console.printLine("A BAD CURSOR ROW FOLLOWS");
                                       console.setTextColour(30, 1);  // 16-31: blinking
                                       console.printLine("BLINKING");
                                       console.setTextColour(14, 1);
                                       console.setCursor(26, 1);  // rows end at 25
                                     }});
}
