// The sound's on-and-off level: a factor on each sample that glides to its
// target in a straight line, so that turning the sound off or on mid-tone
// neither clicks nor leaves a gap (the samples keep flowing at their rate;
// only their level changes).
//
// Used by one thread, the window's audio callback, which takes the target
// from the main thread's mute hotkey.
#pragma once

#include <cstddef>

namespace audio {

// How long a change of level takes. 5 ms moves the square wave's level in
// steps far below anything audible (about 0.1 % of it a sample at 48 kHz),
// and is still too short to be heard as a fade.
inline constexpr double kLevelRamp_s = 0.005;

class LevelRamp {
 public:
  // `level`: where it starts, 0 (silent) to 1 (full).
  explicit LevelRamp(double level);
  void setTarget(double level) { target_ = level; }
  double level() const { return level_; }
  double target() const { return target_; }
  // Scales `count` samples, moving the level toward the target as it goes.
  void apply(float* samples, std::size_t count);

 private:
  double level_;
  double target_;
};

}  // namespace audio
