#include "host/audio/band_limited_step.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace audio {

namespace {

// The cut-off of the windowed sinc as a fraction of the sample rate: 20 kHz at
// 48 kHz, in the middle of the transition band between 16 and 24 kHz.
constexpr double kCutoffOfRate = 20000.0 / 48000.0;
// Kaiser window shape for about 80 dB of stop band.
constexpr double kKaiserBeta = 7.9;
// Integration steps per phase step.
constexpr int kStepsPerPhase = 8;

double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// The windowed sinc, an impulse band-limited to the cut-off, `x` samples from
// its centre.
double impulse(double x) {
  const double u = x / BandLimitedStep::kHalfTaps;
  if (u <= -1 || u >= 1) return 0;
  const double window = besselI0(kKaiserBeta * std::sqrt(1 - u * u)) / besselI0(kKaiserBeta);
  const double a = 2 * kCutoffOfRate * std::numbers::pi * x;
  const double sinc = x == 0 ? 1 : std::sin(a) / a;
  return 2 * kCutoffOfRate * sinc * window;
}

}  // namespace

const BandLimitedStep& BandLimitedStep::instance() {
  static const BandLimitedStep table;
  return table;
}

BandLimitedStep::BandLimitedStep() {
  // The step is the running integral of the impulse over [-kHalfTaps, x],
  // by the trapezoid rule on a grid that holds every point of the table.
  const int steps = kTaps * kPhases * kStepsPerPhase;
  const double h = 1.0 / (kPhases * kStepsPerPhase);
  std::vector<double> integral(static_cast<std::size_t>(steps) + 1, 0.0);
  double previous = impulse(-kHalfTaps);
  for (int i = 1; i <= steps; ++i) {
    const double now = impulse(-kHalfTaps + i * h);
    integral[static_cast<std::size_t>(i)] =
        integral[static_cast<std::size_t>(i) - 1] + (previous + now) * h / 2;
    previous = now;
  }
  const double total = integral.back();
  for (int p = 0; p <= kPhases; ++p) {
    for (int k = 0; k < kRow; ++k) {
      // x = (k - kHalfTaps) - p / kPhases, as a grid index from -kHalfTaps.
      const long grid =
          static_cast<long>(k) * kPhases * kStepsPerPhase - static_cast<long>(p) * kStepsPerPhase;
      double v = 0;
      if (grid >= steps)
        v = 1;
      else if (grid > 0)
        v = integral[static_cast<std::size_t>(grid)] / total;
      rise_[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)] = v;
    }
  }
}

double BandLimitedStep::valueAt(double x) const {
  if (x <= -kHalfTaps) return 0;
  if (x >= kHalfTaps) return 1;
  // x = (k - kHalfTaps) - phase, with the phase in [0, 1).
  const double k = std::ceil(x) + kHalfTaps;
  const double phase = (k - kHalfTaps - x) * kPhases;
  const int p = static_cast<int>(phase);
  const double w = phase - p;
  const auto ki = static_cast<std::size_t>(k);
  return rise_[static_cast<std::size_t>(p)][ki] * (1 - w) +
         rise_[static_cast<std::size_t>(p) + 1][ki] * w;
}

}  // namespace audio
