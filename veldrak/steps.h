// The shooter's steps: every routine is written as its steps through this
// runner, each step a lambda that the runner calls after the step's dispatch
// point. The steps are lambdas because their arguments are read after that
// dispatch point: a handler that runs there (a move of the ship, a shot) may
// change what the step reads, and the step sees what the handler left.
//
//   run.step([](Game& g) { g.console.putBlock(g.playerX, g.playerY, g.shipImage); });
//
// The runner itself is what every game with a dispatch point before each
// step shares (games/common/step_runner.h); the shooter adds the pace of its
// main loop's passes.
#pragma once

#include "games/common/step_runner.h"
#include "veldrak/pace.h"
#include "veldrak/shooter.h"

namespace veldrak {

class StepRunner : public games::StepRunner<Game, StepRunner> {
 public:
  explicit StepRunner(Game& game) : games::StepRunner<Game, StepRunner>(game) {}

  // Waits for the next pass's time (veldrak/pace.h). Called by runPass; not
  // a step of the game, so no dispatch point.
  void beginPass() { pace_.beginPass(game_.console); }

 private:
  PassPace pace_;
};

}  // namespace veldrak
