/*
 * Multiplies samples by a level that moves a fixed amount each sample, stopping exactly at its
 * target and carrying over between calls.
 */
#include "host/audio/level_ramp.h"

#include <algorithm>

#include "host/audio/square_wave.h"

namespace audio {

namespace {

// 1 / (0.005 * 48000) = 1/240 per sample.
constexpr double kStepPerSample = 1.0 / (kLevelRamp_s * kSampleRate_Hz);

}  // namespace

LevelRamp::LevelRamp(double level) : level_(level), target_(level) {}

void LevelRamp::apply(float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (level_ < target_)
      level_ = std::min(target_, level_ + kStepPerSample);
    else if (level_ > target_)
      level_ = std::max(target_, level_ - kStepPerSample);
    samples[i] = static_cast<float>(samples[i] * level_);
  }
}

}  // namespace audio
