/*
 * Hands the game's routine, program info and icon to launch, whose result becomes the exit status.
 */
#include "host/launch/launch.h"
#include "packaging/zentar/icon.h"
#include "zentar/dodge.h"

int main(int argc, char** argv) {
  return launch::launch(
      argc, argv, {"zentar", zentar::dodgingGameInfo(), zentar::runDodgingGame, zentar::iconScene});
}
