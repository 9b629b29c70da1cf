// --wav: the speaker timeline rendered as the window plays it, written as the
// run goes so that a long run needs no more memory than a short one.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/audio/sinks.h"
#include "host/audio/square_wave.h"
#include "host/audio/wav_file.h"

namespace audio {

namespace {

constexpr std::size_t kChunk = 1024;

class WavWriter final : public FileSink {
 public:
  WavWriter(std::FILE* file, std::string path, int volume)
      : file_(file), path_(std::move(path)), wave_(gainOf(volume, false)) {
    const auto header = wavHeader(kSampleRate_Hz, 0);  // sizes filled in at the end
    std::fwrite(header.data(), 1, header.size(), file_);
  }
  ~WavWriter() override {
    if (file_) std::fclose(file_);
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
    const auto header = wavHeader(kSampleRate_Hz, static_cast<std::uint32_t>(written_));
    bool ok = !std::ferror(file_) && std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), file_) == header.size();
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    if (!ok) {
      error = path_ + ": could not write the WAV file: " + std::strerror(errno);
      return false;
    }
    return true;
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
    std::uint8_t bytes[2 * kChunk];
    for (std::size_t i = 0; i < count; ++i) {
      pcm[i] = pcmOf(samples[i]);
      bytes[2 * i] = static_cast<std::uint8_t>(pcm[i]);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(pcm[i]) >> 8);
    }
    std::fwrite(bytes, 1, 2 * count, file_);
    written_ += static_cast<std::int64_t>(count);
  }

  std::FILE* file_;
  std::string path_;
  SquareWave wave_;
  std::int64_t written_ = 0;
};

}  // namespace

std::unique_ptr<FileSink> openWavWriter(const std::string& path, int volume, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = path + ": cannot create the WAV file: " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<WavWriter>(file, path, volume);
}

}  // namespace audio
