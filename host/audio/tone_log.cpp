// --tone-log: the player's events as CSV, one line each, as they happen,
// under the log's name once the run has ended (host/render/atomic_file.h).
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "host/audio/sinks.h"
#include "host/render/atomic_file.h"

namespace audio {

namespace {

class ToneLog final : public FileSink {
 public:
  ToneLog(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {
    std::fputs("tick,event,divisor,length\n", file_);
  }
  // A log never finished is not left behind.
  ~ToneLog() override {
    if (file_) render::dropAtomic(file_);
  }
  // `tick` counts tone ticks from the program start; a stop between two
  // ticks (tone() with duration 0, the end) shows the tick it fell in.
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) override {
    std::fprintf(file_, "%" PRId64 ",start,%u,%u\n", at / con::kToneTickClocks, unsigned{divisor},
                 unsigned{length});
  }
  void playerStopped(con::Clocks at) override {
    std::fprintf(file_, "%" PRId64 ",stop,,\n", at / con::kToneTickClocks);
  }
  bool finish(con::Clocks, std::string& error) override {
    const int failed = render::closeAtomic(file_);
    file_ = nullptr;
    if (failed != 0) {
      error = path_ + ": could not write the tone log: " + std::strerror(failed);
      return false;
    }
    return true;
  }

 private:
  std::FILE* file_;
  std::string path_;
};

}  // namespace

std::unique_ptr<FileSink> openToneLog(const std::string& path, std::string& error) {
  std::FILE* file = render::openAtomic(path);
  if (!file) {
    error = path + ": cannot create the tone log: " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<ToneLog>(file, path);
}

}  // namespace audio
