// The shooter's pace: how many passes of the main loop run in a second.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace veldrak {

// Every speed in the game is counted in passes, so this one number sets them
// all. At 1000 a second a face steps 2 pixels down every delay + 1 passes:
// the blue face (81 passes) falls the 180 pixels of the field in 7.3 s, the
// green (111) in 10 s, the red (151) in 13.6 s, and reaches a ship at
// y = 100 in about half that. Sideways they close in by 4 pixels a step
// (blue 2): red about 26 and blue 25 pixels a second, green 36, against the
// ship's 33 while a keypad arrow repeats (3 pixels, 10.9 times a second).
// The player can run from the red and blue faces and must shoot the green
// one: a fair start, before each crossing of the saucer speeds every face
// up. The saucer steps every 99 passes, a crossing of its lane taking
// 2.7 s, slow enough to aim at. Any faster and the green face and the later,
// quicker faces out-run every escape; any slower and nothing presses the
// player in the first minute. The shot flies 5 pixels a pass, and its one
// tone tick a pass holds passes to about 583 a second while it flies: across
// the field in about a sixth of a second.
inline constexpr std::int64_t passesPerSecond = 1000;

// The time of a pass on the host's clock, in 1193182 Hz clocks (1193 at
// 1000 passes a second: 0.02 % short of 1 ms, a rounding no player sees).
inline constexpr con::Clocks passPeriod = con::kPitHz / passesPerSecond;

// When the passes begin. Called by runPass before its first step.
class PassPace {
 public:
  // Sleeps until one period after the previous pass began, then counts the
  // new pass as begun. A pass that ran longer than a period (a tone's wait)
  // starts at once, and the next one is timed from it: lost time is not made
  // up by hurrying later passes. A pass that begins late only because the
  // host woke the game late keeps its place in the rhythm of passes.
  void beginPass(con::Console& console);

 private:
  // The most a pass is made up for a late wake-up: a few periods, far less
  // than any hold-up a player would notice being hurried through.
  static constexpr con::Clocks kLatestMadeUp = con::kPitHz / 50;  // 20 ms
  bool started_ = false;
  con::Clocks lastBegan_ = 0;    // when the last pass was due to begin
  con::Clocks lastStarted_ = 0;  // when it did begin
};

}  // namespace veldrak
