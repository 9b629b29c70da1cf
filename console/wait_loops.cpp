#include "console/wait_loops.h"

#include "console/screen.h"

namespace con {

void WaitLoops::restAfterIdleDispatches() {
  idleDispatchesLeft_ = 1;
  rest(clocksFromMs(kWaitLoopRest_ms), WaitLoop::Program);
}

void WaitLoops::emptyPoll(std::uint64_t operation) {
  if (lastEmptyPoll_ + 1 == operation) rest(clocksFromMs(kWaitLoopRest_ms), WaitLoop::Program);
  // The last of the polls the rest stood for.
  lastEmptyPoll_ = intake_.operationCount();
}

void WaitLoops::rest(Clocks turn, WaitLoop loop) {
  host_.screenChanged(screen_, ScreenMoment::Resting);
  // Turns may be passed over only up to the next position the console must
  // stop at (a replay's next key, a recording's check): past it, the intake
  // there would come late.
  const std::uint64_t at = intake_.operationCount();
  const std::uint64_t intakeAt = intake_.intakeDueAt();
  std::uint64_t passed = 0;
  if (loop == WaitLoop::Console) {
    // The console's own loop runs no program code between its looks.
    if (intakeAt > at) passed = host_.passOverWaitTurns(turn, kNoPosition);
  } else {
    const std::uint64_t look = at;
    const bool alike = lastProgramRestAt_ + 1 == look && clockSeenAt_ + 1 < look;
    alikeTurns_ = alike ? alikeTurns_ + 1 : 1;
    if (alikeTurns_ > kAlikeTurnsBeforePassingOver && intakeAt > look)
      passed = host_.passOverWaitTurns(turn, intakeAt - look);
    // Each turn passed over stands for one more look of the loop, all of
    // them empty: the count of operations goes on as if the program had made
    // them.
    lastProgramRestAt_ = look + passed;
    if (passed > 0) intake_.countLooksUpTo(lastProgramRestAt_);
  }
  intake_.rest(host_.now() + turn, WaitReason::Key);
}

}  // namespace con
