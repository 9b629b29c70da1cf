#include "host/audio/rate_follower.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// Where the samples should be is learned from windows of readings, never
// from one: a callback that runs late (the machine busy) or early (a server
// filling its buffer) says nothing of the output's pace, and following it
// would warble the pitch.
constexpr double kWindow_s = 0.2;
// Between tones the timeline is moved to the envelope outright (nothing
// sounds, so nobody hears it) once it is this far off.
constexpr double kReanchorOffset_s = 0.0002;
// While a tone sounds, a slow correction: per second of offset the timeline
// runs 1 / phaseTime faster or slower, and the rate learned grows by
// 1 / rateTime^2 per second of offset and second (critically damped). On an
// output with a real clock, slow: the envelope's noise (tens of microseconds)
// moves the pitch by far less than anyone hears. SDL's dummy and disk drivers
// keep no clock: they take their samples about 5 % fast, by a rate that
// wanders with the machine's load, and are followed closely instead.
constexpr double kPhaseTime_s = 4;
constexpr double kRateTime_s = 8;
constexpr double kClosePhaseTime_s = 0.4;
constexpr double kCloseRateTime_s = 0.8;
constexpr double kMostCorrection = 0.1;
// Under a real clock the slow correction never moves the pitch by more than
// this (seven hundredths of a percent), not even after a stall of the machine
// has set the output's pace back by milliseconds: the next silence moves the
// timeline the rest of the way.
constexpr double kMostSlowCorrection = 0.0007;
// A device's crystal is off by parts per million, a sound server's pace by a
// few hundred (PulseAudio's null sink took 512-sample callbacks' samples
// 250 ppm fast, as blocks of 128 samples timed as 2666 us would; 768-sample
// ones at its exact rate); and just after a server has started its sink, its
// pace settles for a second or so, which can make the first estimate off by
// a percent. Below this the first estimate is taken for that, and the slow
// correction learns the rate; the dummy and disk drivers' 6 % are followed
// closely from the first estimate on.
constexpr double kExactRate = 0.02;
// A delay grown for late sound covers it and this much more.
constexpr double kGrowthSlack_s = 0.002;

double seconds(double clocks) {
  return clocks / static_cast<double>(con::kPitHz);
}

}  // namespace

void RateFollower::startWindow(con::Clocks at) {
  windowStart_ = at;
  windowEmpty_ = true;
}

void RateFollower::forgetFirstEstimate() {
  if (!rateKnown_) firstEnvelopeTaken_ = false;
}

bool RateFollower::take(con::Clocks at, double offset) {
  if (windowEmpty_ || offset < windowLowest_) windowLowest_ = offset;
  windowEmpty_ = false;
  return seconds(static_cast<double>(at - windowStart_)) >= kWindow_s;
}

RateFollower::WindowEnd RateFollower::endWindow(con::Clocks at, Timeline timeline) {
  WindowEnd end;
  end.envelope = windowLowest_;
  const double envelope = windowLowest_;
  const double window_s = seconds(static_cast<double>(at - windowStart_));
  double left = envelope;  // what the correction below still has to take up
  if (!rateKnown_) {
    // The first estimate of the rate: how fast the envelope moved from the
    // first window to the second, under the correction then applied.
    if (!firstEnvelopeTaken_) {
      firstEnvelopeTaken_ = true;
      firstEnvelope_ = envelope;
      firstEnvelopeAt_ = at;
    } else {
      // The timeline ran (1 + correction) times as fast as 48 kHz samples
      // would take it; the envelope says by how much that fell short.
      const double drift = (envelope - firstEnvelope_) / static_cast<double>(at - firstEnvelopeAt_);
      const double needed = (1 + correction_) / (1 - drift) - 1;
      followClosely_ = std::abs(needed) >= kExactRate;
      learned_ = followClosely_ ? std::clamp(needed, -kMostCorrection, kMostCorrection) : 0;
      rateKnown_ = true;
    }
  } else {
    const double rateTime_s = followClosely_ ? kCloseRateTime_s : kRateTime_s;
    const double mostLearned = followClosely_ ? kMostCorrection : kMostSlowCorrection;
    learned_ = std::clamp(learned_ + seconds(envelope) * window_s / (rateTime_s * rateTime_s),
                          -mostLearned, mostLearned);
  }
  if (timeline == Timeline::Silent && std::abs(seconds(envelope)) > kReanchorOffset_s) {
    end.shift = envelope;
    firstEnvelope_ -= envelope;  // the offsets seen so far, as if moved too
    left = 0;
  }
  lastEnvelope_ = left;  // the offset still there after a move
  envelopeKnown_ = true;
  const double phaseTime_s = followClosely_ ? kClosePhaseTime_s : kPhaseTime_s;
  const double most = followClosely_ ? kMostCorrection : kMostSlowCorrection;
  correction_ = std::clamp(seconds(left) / phaseTime_s + learned_, -most, most);
  end.correction = correction_;
  startWindow(at);
  return end;
}

con::Clocks grownDelay(con::Clocks first, con::Clocks now, con::Clocks wanted, double late_clocks) {
  if (late_clocks <= 0) return wanted;
  const double slack = kGrowthSlack_s * static_cast<double>(con::kPitHz);
  const double most = kLongestDelayGrowth_s * static_cast<double>(con::kPitHz);
  return std::max(wanted, std::min(first + static_cast<con::Clocks>(most),
                                   now + static_cast<con::Clocks>(late_clocks + slack)));
}

}  // namespace audio
