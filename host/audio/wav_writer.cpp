// --wav: the speaker timeline rendered as the window plays it, written as the
// run goes so that a long run needs no more memory than a short one.
#include <algorithm>
#include <cmath>

#include "host/audio/sinks.h"
#include "host/audio/square_wave.h"
#include "host/audio/wav_file.h"

namespace audio {

namespace {

constexpr std::size_t kChunk = 1024;

class WavSink final : public FileSink {
 public:
  WavSink(std::unique_ptr<WavDevice> device, std::string path, int volume)
      : device_(std::move(device)),
        path_(std::move(path)),
        wav_(*device_, kSampleRate_Hz),
        wave_(gainOf(volume, Sound::On)) {}
  // Whether the file could be started; sets `error` when not.
  bool started(std::string& error) const {
    if (wav_.ok()) return true;
    error = path_ + ": " + wav_.error();
    return false;
  }
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t) override {
    renderBefore(static_cast<double>(at));
    wave_.toneStarted(at, divisor);
  }
  void playerStopped(con::Clocks at) override {
    renderBefore(static_cast<double>(at));
    wave_.playerStopped(at);
  }
  bool finish(con::Clocks endAt, std::string& error) override {
    // Every sample up to the end of the run.
    const auto total =
        static_cast<std::int64_t>(std::ceil(static_cast<double>(endAt) * kSamplesPerClock));
    while (wave_.samplesRendered() < total) {
      const auto count =
          static_cast<std::size_t>(std::min<std::int64_t>(kChunk, total - wave_.samplesRendered()));
      write(count);
    }
    if (wav_.close()) return true;
    error = path_ + ": " + wav_.error();
    return false;
  }

 private:
  // Renders every whole chunk that no event at or after `at` can change.
  void renderBefore(double at) {
    while (wave_.clockNeededFor(kChunk) <= at) write(kChunk);
  }
  void write(std::size_t count) {
    float samples[kChunk];
    std::int16_t pcm[kChunk];
    wave_.render(samples, count);
    for (std::size_t i = 0; i < count; ++i) pcm[i] = pcmOf(samples[i]);
    wav_.write(pcm, count);
  }

  std::unique_ptr<WavDevice> device_;
  std::string path_;
  WavWriter wav_;
  SquareWave wave_;
};

}  // namespace

std::unique_ptr<FileSink> openWavWriter(const std::string& path, int volume, std::string& error) {
  auto device = createWavFile(path, error);
  if (!device) return nullptr;
  auto sink = std::make_unique<WavSink>(std::move(device), path, volume);
  if (!sink->started(error)) return nullptr;
  return sink;
}

}  // namespace audio
