// The step runner: the one way the shooter's routines reach the game.
//
// The shooter has a dispatch point before every step, before each step of a
// loop body and before each increment of a counted loop; a pending key trap
// runs its handler there. A routine gets only this runner, and the game
// (console, state, sprites) only inside a step, so every step has its
// dispatch point:
//
//   run.step([](Game& g) { g.redTick = add(g.redTick, 1); });
//   if (!run.test([](Game& g) { return g.redTick > g.redDelay; })) return run.controlStep();
//
// A test and the step it guards are two steps, each with its dispatch point.
#pragma once

#include <concepts>
#include <utility>

#include "veldrak/pace.h"
#include "veldrak/shooter.h"

namespace veldrak {

class StepRunner {
 public:
  explicit StepRunner(Game& game) : game_(game) {}
  StepRunner(const StepRunner&) = delete;
  StepRunner& operator=(const StepRunner&) = delete;

  // One step: its dispatch point, then the step.
  template <std::invocable<Game&> Step>
  void step(Step&& body) {
    game_.console.dispatchTraps();
    std::forward<Step>(body)(game_);
  }

  // A test: its dispatch point, then the condition. The steps it guards are
  // steps of their own.
  template <std::predicate<Game&> Condition>
  bool test(Condition&& condition) {
    game_.console.dispatchTraps();
    return std::forward<Condition>(condition)(game_);
  }

  // A step that only passes control on ("Return", "Go to step 1"): nothing
  // but its dispatch point.
  void controlStep() { game_.console.dispatchTraps(); }

  // A step that calls a routine, whose own steps follow.
  template <std::invocable<StepRunner&> Routine>
  void call(Routine&& routine) {
    game_.console.dispatchTraps();
    std::forward<Routine>(routine)(*this);
  }

  // A step that jumps out of the running routines (PassEnded, LifeEnded).
  template <typename Jump>
  [[noreturn]] void jump(Jump where) {
    game_.console.dispatchTraps();
    throw where;
  }

  // "For loopIndex = first to last, in steps of by": the loop's own step sets
  // loopIndex and takes the bound once; the body runs while loopIndex does
  // not exceed it, and each increment is a step of its own. `last` is a
  // number, or a function of the game read at the loop's step (after its
  // dispatch point, where a handler may still change it). The body makes its
  // own steps through this runner.
  template <typename Bound, std::invocable<> Body>
  void countedLoop(std::int16_t first, Bound&& last, std::int16_t by, Body&& body,
                   con::Loc where = con::Loc::current()) {
    game_.console.dispatchTraps();
    game_.loopIndex = first;
    const std::int16_t bound = boundOf(std::forward<Bound>(last));
    while (game_.loopIndex <= bound) {
      body();
      game_.console.dispatchTraps();
      game_.loopIndex = add(game_.loopIndex, by, where);
    }
  }

  // Waits for the next pass's time (veldrak/pace.h). Called by runPass; not
  // a step of the game, so no dispatch point.
  void beginPass() { pace_.beginPass(game_.console); }

 private:
  template <typename Bound>
  std::int16_t boundOf(Bound&& last) {
    if constexpr (std::invocable<Bound, Game&>) {
      return std::forward<Bound>(last)(game_);
    } else {
      return static_cast<std::int16_t>(last);
    }
  }

  Game& game_;
  PassPace pace_;
};

}  // namespace veldrak
