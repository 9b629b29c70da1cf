#include "veldrak/shooter.h"

#include "veldrak/steps.h"

namespace veldrak {

con::ProgramInfo shooterInfo() {
  return {"veldrak", false};
}

void playGame(StepRunner& run) {
  // What runs next: a life's set-up, or a pass of the main loop. Each is
  // entered as it stands, with no dispatch point of its own: a pass follows
  // the last one's closing step, and each begins with a step of its own.
  void (*next)(StepRunner&) = startLife;
  for (;;) {
    try {
      next(run);
      next = runPass;
    } catch (const PassEnded&) {
      // A new face ended the pass (or startLife's set-up): everything of it
      // is abandoned, and the next pass begins at its first step.
      next = runPass;
    } catch (const LifeEnded& ended) {
      if (ended.next == AfterLife::ReplayQuestion) return;
      next = startLife;
    }
  }
}

void runShooter(con::Console& console) {
  Game game{console};
  StepRunner run{game};
  // The title once per run; a replay starts again at the reset.
  run.call(showTitle);
  for (;;) {
    run.call(resetGame);
    run.call(buildSprites);
    run.call(drawPlayfield);
    run.call(playGame);
    run.call(askReplay);
  }
}

}  // namespace veldrak
