/*
 * Turns speaker events into samples as they arrive: each event first renders the chunks it can no
 * longer change, then joins the wave, and finish renders the rest.
 */
#include "host/audio/sample_stream.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
// Must not exceed SquareWave::kMaxChunk, or render would hand on samples the wave never wrote.
constexpr std::size_t kChunk = 1024;
}  // namespace

SampleStream::SampleStream(int volume, Output output)
    : output_(std::move(output)), wave_(gainOf(volume, Sound::On)) {}

void SampleStream::toneStarted(con::Clocks at, std::uint16_t divisor) {
  renderBefore(static_cast<double>(at));
  wave_.toneStarted(at, divisor);
}

void SampleStream::playerStopped(con::Clocks at) {
  renderBefore(static_cast<double>(at));
  wave_.playerStopped(at);
}

void SampleStream::finish(con::Clocks endAt) {
  const auto total =
      static_cast<std::int64_t>(std::ceil(static_cast<double>(endAt) * kSamplesPerClock));
  while (wave_.samplesRendered() < total) {
    // The last chunk is cut to fit: 2500 samples from zero go out as 1024, 1024 and 452.
    render(
        static_cast<std::size_t>(std::min<std::int64_t>(kChunk, total - wave_.samplesRendered())));
  }
}

// An event exactly at the needed clock cannot alter the chunk, hence <=.
void SampleStream::renderBefore(double at) {
  while (wave_.clockNeededFor(kChunk) <= at) render(kChunk);
}

void SampleStream::render(std::size_t count) {
  float samples[kChunk];
  wave_.render(samples, count);
  output_(samples, count);
}

}  // namespace audio
