// The band-limited step: the shape one edge of the speaker's square wave takes
// once it is sampled, so that no harmonic above the audible band folds back
// into it. Built once, as a table of phases between two samples.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace audio {

class BandLimitedStep {
 public:
  // The step rises over this many samples, half of them before the edge. 32
  // taps give a transition band from about 16 kHz to 24 kHz at 48 kHz with
  // more than 80 dB of stop band, so the audible band (up to 16 kHz) is flat
  // and what folds back into it is far below hearing.
  static constexpr int kTaps = 32;
  static constexpr int kHalfTaps = kTaps / 2;
  // Phases of the edge between two samples; the table interpolates linearly
  // between neighbouring phases, which keeps its own error below -100 dB.
  static constexpr int kPhases = 256;
  // An edge changes the samples from kFirstTap to kLastTap around the sample
  // just before it (as differences of the level, see addStep).
  static constexpr int kFirstTap = -kHalfTaps + 1;
  static constexpr int kLastTap = kHalfTaps + 1;

  // The shared table, built on first use (thread-safe).
  static const BandLimitedStep& instance();

  // Adds a step of `height` at sample position `position` (a fraction of a
  // sample) as differences: after summing them up, the level has risen by
  // `height`, smoothly and without energy above the cut-off. `add(index, v)`
  // is called for every index from floor(position) + kFirstTap to
  // floor(position) + kLastTap.
  template <typename Add>
  void addStep(double position, double height, Add&& add) const;

  // The step's value (0 before, 1 after) at `x` samples after the edge.
  double valueAt(double x) const;

 private:
  BandLimitedStep();
  // rise_[p][k]: the step at x = (k - kHalfTaps) - p / kPhases, the samples
  // around an edge a fraction p / kPhases past a sample; entry 0 is still 0
  // and the last is already 1, so their differences sum to the whole step.
  static constexpr int kRow = kTaps + 2;
  std::array<std::array<double, kRow>, kPhases + 1> rise_{};
};

template <typename Add>
void BandLimitedStep::addStep(double position, double height, Add&& add) const {
  const double whole = std::floor(position);
  const double phase = (position - whole) * kPhases;
  const int p = static_cast<int>(phase);
  const double w = phase - p;
  const auto& a = rise_[static_cast<std::size_t>(p)];
  const auto& b = rise_[static_cast<std::size_t>(p + 1)];
  const auto first = static_cast<long long>(whole) + kFirstTap;
  double before = 0;
  for (int k = 1; k < kRow; ++k) {
    const double now =
        a[static_cast<std::size_t>(k)] * (1 - w) + b[static_cast<std::size_t>(k)] * w;
    add(first + (k - 1), height * (now - before));
    before = now;
  }
}

}  // namespace audio
