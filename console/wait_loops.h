// The wait loops: a program that looks for a key again and again (pollKey on
// an empty buffer, a run of bare dispatch points), and the console's own
// loops (the line editor, the error prompt). Each turn rests the machine a
// moment instead of spinning, and a host may pass over turns in which
// nothing can happen (Host::passOverWaitTurns).
//
// The console owns one, on the game thread, beside its key intake.
#pragma once

#include <cstdint>

#include "console/host.h"
#include "console/key_intake.h"

namespace con {

struct Screen;

// Whose looks a wait loop makes: the program's (pollKey, dispatchTraps),
// each one an operation, or the console's own (the line editor, the error
// prompt), which count none.
enum class WaitLoop : std::uint8_t { Program, Console };

class WaitLoops {
 public:
  // A wait loop rests this long between two of its turns: short enough that
  // a key is seen at once, long enough that a waiting program leaves the
  // processor alone (the window sleeps until a key or a tick, at least 5 ms).
  static constexpr std::int64_t kWaitLoopRest_ms = 1;

  // The references outlive the loops; none is used before the program runs.
  WaitLoops(Host& host, KeyIntake& intake, const Screen& screen)
      : host_(host), intake_(intake), screen_(screen) {}
  WaitLoops(const WaitLoops&) = delete;
  WaitLoops& operator=(const WaitLoops&) = delete;

  // Called by every operation but a bare dispatch point: it ends a run of
  // idle dispatch points. Inline, as the hot path.
  void operationBegan() { idleDispatchesLeft_ = kDispatchWaitLoopRun; }
  // Called by a dispatch point with nothing captured or queued; true once
  // the run of them is long enough to be a wait loop, when the caller rests
  // (restAfterIdleDispatches).
  bool idleDispatchPoint() { return --idleDispatchesLeft_ == 0; }
  // The rest of a long run of idle dispatch points; each further one rests
  // as a pollKey wait loop does.
  void restAfterIdleDispatches();

  // Called by pollKey when it found no key, at its operation `operation`: an
  // empty poll right after an empty poll is a wait loop, which rests a turn.
  void emptyPoll(std::uint64_t operation);

  // Called where the program saw the clock (Console::now, sleepUntil), at
  // the count then: a loop that reads the clock on its way (a timeout) sees
  // every turn as it comes.
  void clockSeen(std::uint64_t position) { clockSeenAt_ = position; }

  // One rest of a wait loop: `turn` clocks, or more where the host passes
  // over turns. Called by the loops above and by the console's own loops.
  void rest(Clocks turn, WaitLoop loop);

 private:
  // The program's own wait loop lets the host pass over turns only once it
  // has rested this many turns in a row without looking at the clock: its
  // turns are then all alike, and a program that leaves its loop after a
  // few empty looks, or reads the clock on the way (a timeout), sees every
  // turn as it comes. A virtual second of the pollKey loop's turns.
  static constexpr std::uint64_t kAlikeTurnsBeforePassingOver = 1000;
  // Dispatch points in a row with nothing to dispatch and no other operation
  // between them: far more than a pass of the shooter holds, which
  // re-attaches its handlers every pass, so only a loop that does nothing but
  // dispatch ever rests.
  static constexpr std::uint32_t kDispatchWaitLoopRun = 1000;

  Host& host_;
  KeyIntake& intake_;
  const Screen& screen_;
  // Idle dispatch points left before the run counts as a wait loop.
  std::uint32_t idleDispatchesLeft_ = kDispatchWaitLoopRun;
  std::uint64_t lastEmptyPoll_ = ~std::uint64_t{0};
  // The count of operations when the program last saw the clock; the last
  // rest of the program's wait loop, and the turns rested in a row by then.
  std::uint64_t clockSeenAt_ = 0;
  std::uint64_t lastProgramRestAt_ = 0;
  std::uint64_t alikeTurns_ = 0;
};

}  // namespace con
