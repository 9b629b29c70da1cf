/*
 * Hands the shooter to the host launcher, whose result becomes the exit status.
 */
#include "host/launch/launch.h"
#include "packaging/veldrak/icon.h"
#include "veldrak/shooter.h"

int main(int argc, char** argv) {
  return launch::launch(
      argc, argv, {"veldrak", veldrak::shooterInfo(), veldrak::runShooter, veldrak::iconScene});
}
