// The speaker timeline rendered as the window plays it, handed on in chunks
// as the run goes, so that a file of a long run needs no more memory than
// one of a short run. Used by the headless run's sound files: --wav and the
// sound of --video, which so carry the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "console/host.h"
#include "host/audio/square_wave.h"

namespace audio {

class SampleStream {
 public:
  // Called with every chunk of samples in order (48 kHz, mono, -1 to 1).
  using Output = std::function<void(const float* samples, std::size_t count)>;

  // `volume` 0-100 of the default level, as --volume gives it.
  SampleStream(int volume, Output output);

  // The speaker's events, in time order, as the tone player gives them.
  void toneStarted(con::Clocks at, std::uint16_t divisor);
  void playerStopped(con::Clocks at);

  // Called once at the end of the run: every sample up to `endAt`.
  void finish(con::Clocks endAt);

  // The samples handed on so far.
  std::int64_t samplesRendered() const { return wave_.samplesRendered(); }

 private:
  // Renders every whole chunk that no event at or after `at` can change.
  void renderBefore(double at);
  void render(std::size_t count);

  Output output_;
  SquareWave wave_;
};

}  // namespace audio
