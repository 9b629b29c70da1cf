// The step runner: the one way a game's routines reach the game, for a game
// whose program has a dispatch point before every step (a pending key trap
// runs its handler there), before each step of a loop body and before each
// increment of a counted loop.
//
// A routine gets only the runner, and the game (console, state, sprites)
// only inside a step, so every step has its dispatch point:
//
//   run.step([](Game& g) { g.redTick = add(g.redTick, 1); });
//   if (!run.test([](Game& g) { return g.redTick > g.redDelay; })) return run.controlStep();
//
// Steps are lambdas because a step's arguments are read after its dispatch
// point: a handler that runs there may move the ship or spend a shot, and the
// step must see the game as the handler left it. A step written as a plain
// call (console.putBlock(g.playerX, ...)) would read its arguments first.
// A test and the step it guards are two steps, each with its dispatch point.
//
// What a routine reaches besides its own steps is told apart by name:
// call(routine) is a step of its own with a dispatch point, goTo(routine)
// passes control on for good, and inPlace(part, ...) runs steps that several
// routines share and that are the caller's own, with no dispatch point of
// their own. Such a shared part takes an InPlace as its second parameter,
// which only the runner can make, so it cannot be reached any other way.
//
// Game is the game's record: it holds `console` (con::Console&) and the
// counter of every counted loop, `loopIndex` (con::Int16). Runner is the
// game's own runner, derived from this one, which its routines take.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "console/console.h"
#include "console/numbers.h"

namespace games {

template <typename Game, typename Runner>
class StepRunner {
 public:
  explicit StepRunner(Game& game) : game_(game) {}
  StepRunner(const StepRunner&) = delete;
  StepRunner& operator=(const StepRunner&) = delete;

  // The proof, in a shared part's parameters, that inPlace reached it.
  class InPlace {
    friend class StepRunner;
    InPlace() = default;
  };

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
  template <std::invocable<Runner&> Routine>
  void call(Routine&& routine) {
    game_.console.dispatchTraps();
    std::forward<Routine>(routine)(self());
  }

  // A step that goes on into a routine that never returns (it ends by a
  // jump): its dispatch point, then the routine's steps.
  template <std::invocable<Runner&> Routine>
  [[noreturn]] void goTo(Routine&& routine) {
    game_.console.dispatchTraps();
    std::forward<Routine>(routine)(self());
    std::abort();  // the routine gone to does not return
  }

  // The steps of a part that several routines share, written once: they are
  // the caller's own steps, so reaching them is no step and has no dispatch
  // point.
  template <typename... Params>
  void inPlace(void (*part)(Runner&, InPlace, Params...), std::type_identity_t<Params>... args) {
    part(self(), InPlace{}, args...);
  }

  // A step that jumps out of the running routines (the game's jump types).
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
  // own steps through the runner.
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

 protected:
  // For the game's own runner, for what is no step of the game (the pace of
  // its passes).
  Game& game_;

 private:
  Runner& self() { return static_cast<Runner&>(*this); }

  template <typename Bound>
  std::int16_t boundOf(Bound&& last) {
    if constexpr (std::invocable<Bound, Game&>) {
      return std::forward<Bound>(last)(game_);
    } else {
      return static_cast<std::int16_t>(last);
    }
  }
};

}  // namespace games
