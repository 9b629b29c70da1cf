#include "host/audio/square_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/audio/band_limited_step.h"

namespace audio {

namespace {

// Room for one chunk and the taps of the edges beyond it; a power of two.
constexpr std::size_t kDiffSlots = 8192;
static_assert(kDiffSlots >= SquareWave::kMaxChunk + 2 * BandLimitedStep::kTaps);

}  // namespace

double gainOf(int volume, Sound sound) {
  if (sound == Sound::Muted) return 0;
  return std::clamp(volume, 0, 100) / 100.0;
}

SquareWave::SquareWave(double gain, double samplesPerClock)
    : level_(kSquareLevel * gain), slope_(samplesPerClock), diff_(kDiffSlots, 0.0) {
  BandLimitedStep::instance();  // built now, not in the first callback
}

void SquareWave::toneStarted(con::Clocks at, std::uint16_t divisor) {
  addEvent(at, divisor);
}
void SquareWave::playerStopped(con::Clocks at) {
  addEvent(at, 0);
}

void SquareWave::addEvent(con::Clocks at, std::uint16_t divisor) {
  const auto earliest = static_cast<con::Clocks>(std::ceil(reached_));
  if (at < earliest) {
    at = earliest;
    ++lateEvents_;
  }
  if (!events_.empty() && at < events_.back().at) at = events_.back().at;
  if (!events_.push_back({at, divisor})) ++lateEvents_;
}

double SquareWave::positionOf(con::Clocks at) const {
  return pos0_ + (static_cast<double>(at) - clock0_) * slope_;
}

double SquareWave::clockNeededFor(std::size_t count) const {
  const double limit =
      static_cast<double>(next_) + static_cast<double>(count) + BandLimitedStep::kHalfTaps;
  return clock0_ + (limit - pos0_) / slope_;
}

double SquareWave::clockOfNextSample() const {
  return clock0_ + (static_cast<double>(next_) - pos0_) / slope_;
}

void SquareWave::setSamplesPerClock(double samplesPerClock) {
  pos0_ = pos0_ + (reached_ - clock0_) * slope_;
  clock0_ = reached_;
  slope_ = samplesPerClock;
}

void SquareWave::jumpTo(double clock) {
  if (clock > reached_) {
    // Behind: what should have sounded meanwhile is skipped, unheard, and
    // the timeline goes on at the first sample no earlier edge can reach.
    advanceTo(clock, false);
    clock0_ = reached_;
    pos0_ = static_cast<double>(next_) + BandLimitedStep::kHalfTaps;
  } else {
    // Ahead (the device took samples faster than time passed): what was
    // rendered stays, and the timeline pauses until the clock catches up.
    pos0_ = static_cast<double>(next_) + BandLimitedStep::kHalfTaps + (reached_ - clock) * slope_;
    clock0_ = reached_;
  }
}

void SquareWave::shiftBy(double clocks) {
  pos0_ = pos0_ + (reached_ - clock0_) * slope_;
  clock0_ = reached_ + clocks;
  if (clocks > 0) advanceTo(clock0_, false);
}

void SquareWave::stepTo(con::Clocks at, double level, bool audible) {
  const double height = level - levelNow_;
  levelNow_ = level;
  if (height == 0) return;
  if (!audible) {
    sum_ += height;
    return;
  }
  BandLimitedStep::instance().addStep(positionOf(at), height, [&](long long index, double v) {
    if (index < next_) {
      sum_ += v;  // before the first sample: only its level is kept
    } else {
      diff_[static_cast<std::size_t>(index) & (kDiffSlots - 1)] += v;
    }
  });
}

void SquareWave::advanceTo(double clock, bool audible) {
  for (;;) {
    const con::Clocks eventAt = events_.empty() ? con::kNever : events_.front().at;
    const con::Clocks edgeAt = divisor_ != 0 ? nextEdgeAt_ : con::kNever;
    const con::Clocks at = std::min(eventAt, edgeAt);
    if (at == con::kNever || static_cast<double>(at) >= clock) break;
    if (eventAt <= edgeAt) {
      // A new tone replaces the sounding one at its start, beginning high.
      const std::uint16_t d = events_.front().divisor;
      events_.pop_front();
      if (d >= kLowestAudibleDivisor) {
        divisor_ = d;
        high_ = true;
        nextEdgeAt_ = at + (d + 1) / 2;
        stepTo(at, level_, audible);
      } else {
        divisor_ = 0;
        nextEdgeAt_ = con::kNever;
        stepTo(at, 0, audible);
      }
    } else {
      high_ = !high_;
      nextEdgeAt_ = at + (high_ ? (divisor_ + 1) / 2 : divisor_ / 2);
      stepTo(at, high_ ? level_ : -level_, audible);
    }
  }
  reached_ = std::max(reached_, clock);
}

void SquareWave::render(float* out, std::size_t count) {
  count = std::min(count, kMaxChunk);
  advanceTo(clockNeededFor(count), true);
  for (std::size_t i = 0; i < count; ++i) {
    double& slot = diff_[static_cast<std::size_t>(next_) & (kDiffSlots - 1)];
    sum_ += slot;
    slot = 0;
    const double y = sum_ - dcIn_ + kDcBlockerPole * dcOut_;
    dcIn_ = sum_;
    dcOut_ = y;
    out[i] = static_cast<float>(y);
    ++next_;
  }
}

}  // namespace audio
