// --wav: the speaker timeline rendered as the window plays it, written as the
// run goes so that a long run needs no more memory than a short one.
#include <vector>

#include "host/audio/sample_stream.h"
#include "host/audio/sinks.h"
#include "host/audio/wav_file.h"

namespace audio {

namespace {

class WavSink final : public FileSink {
 public:
  WavSink(std::unique_ptr<WavDevice> device, std::string path, int volume)
      : device_(std::move(device)),
        path_(std::move(path)),
        wav_(*device_, kSampleRate_Hz),
        samples_(volume,
                 [this](const float* samples, std::size_t count) { write(samples, count); }) {}
  // Whether the file could be started; sets `error` when not.
  bool started(std::string& error) const {
    if (wav_.ok()) return true;
    error = path_ + ": " + wav_.error();
    return false;
  }
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t) override {
    samples_.toneStarted(at, divisor);
  }
  void playerStopped(con::Clocks at) override { samples_.playerStopped(at); }
  bool finish(con::Clocks endAt, std::string& error) override {
    samples_.finish(endAt);
    if (wav_.close()) return true;
    error = path_ + ": " + wav_.error();
    return false;
  }

 private:
  void write(const float* samples, std::size_t count) {
    pcm_.resize(count);
    for (std::size_t i = 0; i < count; ++i) pcm_[i] = pcmOf(samples[i]);
    wav_.write(pcm_.data(), count);
  }

  std::unique_ptr<WavDevice> device_;
  std::string path_;
  WavWriter wav_;
  std::vector<std::int16_t> pcm_;
  SampleStream samples_;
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
