/*
 * Hands the shooter's info, run function and icon scene to the launcher, whose result becomes the
 * exit status.
 */
#include "host/launch/launch.h"
#include "veldrak/icon.h"
#include "veldrak/shooter.h"

int main(int argc, char** argv) {
  return launch::launch(argc, argv,
                        {"veldrak", veldrak::shooterInfo(), veldrak::runShooter, veldrak::iconScene,
                         launch::Uses::KeypadArrows});
}
