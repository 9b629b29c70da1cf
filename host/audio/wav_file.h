// Mono 16-bit PCM WAV files, through libsndfile: written by the headless
// --wav sink and the measuring program, read back by the sound tests and the
// measuring program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace audio {

// Where a WAV's bytes go: a file, or for tests a device that keeps only the
// bytes of the header. Positions and lengths are in bytes; seek takes SEEK_SET,
// SEEK_CUR or SEEK_END and returns the new position, or -1.
class WavDevice {
 public:
  virtual ~WavDevice() = default;
  virtual std::int64_t length() = 0;
  virtual std::int64_t seek(std::int64_t offset, int whence) = 0;
  virtual std::int64_t tell() = 0;
  // Returns the number of bytes written; fewer than `count` is a failure.
  virtual std::int64_t write(const void* bytes, std::int64_t count) = 0;
  // Before close(): the WAV could not be written whole, so what was written
  // is not kept (a file is removed rather than left short).
  virtual void abandon() {}
  // After the last write: flushes and closes. Returns false and sets `error`
  // (without the file's name) when anything written did not reach the device.
  virtual bool close(std::string& error) = 0;
};

// A file opened for a WAV, written under a temporary name and given its own
// once closed whole (host/render/atomic_file.h). Returns nullptr and sets
// `error` (naming the file) when it cannot be created.
std::unique_ptr<WavDevice> createWavFile(const std::string& path, std::string& error);

// A mono 16-bit PCM WAV being written, samples in order. The header holds the
// true sizes once close() has run: a plain RIFF WAV while the file stays
// under 4 GiB, RF64 (sizes in 64 bits) past that, as libsndfile decides when
// it finishes the file. Both are WAVE_FORMAT_EXTENSIBLE.
class WavWriter {
 public:
  // `device` must outlive the writer. Check ok() before writing.
  WavWriter(WavDevice& device, std::uint32_t sampleRate_Hz);
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  // False once anything failed; `error()` then says what, without the file's name.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  void write(const std::int16_t* samples, std::size_t count);
  // Finishes the header and closes the device. Returns ok().
  bool close();

 private:
  struct SndFile;
  std::unique_ptr<SndFile> file_;
  std::string error_;
};

// A sample of the synthesiser (full scale 1.0) as 16-bit PCM, rounded and clipped.
std::int16_t pcmOf(float sample);

// Reads a mono 16-bit PCM WAV (RIFF or RF64) as samples of full scale 1.0.
// Returns false and sets `error` when the file is missing or not of that form.
bool readWav(const std::string& path, std::vector<float>& samples, std::uint32_t& sampleRate_Hz,
             std::string& error);

}  // namespace audio
