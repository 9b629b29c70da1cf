/*
 * Passes the command line and the game's entry points to the launcher, whose result becomes the
 * exit status.
 */
#include "host/launch/launch.h"
#include "zentar/dodge.h"
#include "zentar/icon.h"

int main(int argc, char** argv) {
  return launch::launch(argc, argv,
                        {"zentar", zentar::dodgingGameInfo(), zentar::runDodgingGame,
                         zentar::iconScene, launch::Uses::TextModeOnly});
}
