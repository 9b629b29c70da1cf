#include "host/audio/wav_file.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "host/render/atomic_file.h"

namespace audio {

namespace {

// A WAV file on disk, under its name once it is closed whole
// (host/render/atomic_file.h). The first failure's errno is kept for the
// message, as libsndfile's own message would not name it.
class FileDevice final : public WavDevice {
 public:
  explicit FileDevice(std::FILE* file) : file_(file) {}
  // A file never closed is not left behind.
  ~FileDevice() override {
    if (file_) render::dropAtomic(file_);
  }
  std::int64_t length() override {
    const off_t here = ::ftello(file_);
    if (here < 0 || ::fseeko(file_, 0, SEEK_END) != 0) return failed();
    const off_t end = ::ftello(file_);
    if (end < 0 || ::fseeko(file_, here, SEEK_SET) != 0) return failed();
    return end;
  }
  std::int64_t seek(std::int64_t offset, int whence) override {
    if (::fseeko(file_, static_cast<off_t>(offset), whence) != 0) return failed();
    return tell();
  }
  std::int64_t tell() override {
    const off_t here = ::ftello(file_);
    return here < 0 ? failed() : here;
  }
  std::int64_t write(const void* bytes, std::int64_t count) override {
    const std::size_t written = std::fwrite(bytes, 1, static_cast<std::size_t>(count), file_);
    if (written < static_cast<std::size_t>(count)) failed();
    return static_cast<std::int64_t>(written);
  }
  void abandon() override { abandoned_ = true; }
  bool close(std::string& error) override {
    const bool whole = errno_ == 0 && !abandoned_;
    const int failed =
        render::closeAtomic(file_, whole ? render::Written::Whole : render::Written::Cut);
    file_ = nullptr;
    // Abandoned, libsndfile's reason is the one to give.
    if (whole && failed != 0) errno_ = failed;
    if (errno_ == 0) return true;
    error = std::string("could not write the WAV file: ") + std::strerror(errno_);
    return false;
  }

 private:
  std::int64_t failed() {
    if (errno_ == 0) errno_ = errno != 0 ? errno : EIO;
    return -1;
  }
  std::FILE* file_;
  int errno_ = 0;
  bool abandoned_ = false;
};

// libsndfile's virtual I/O, onto a WavDevice.
WavDevice& deviceOf(void* user) {
  return *static_cast<WavDevice*>(user);
}
SF_VIRTUAL_IO kDeviceIo = {
    [](void* user) -> sf_count_t { return deviceOf(user).length(); },
    [](sf_count_t offset, int whence, void* user) -> sf_count_t {
      return deviceOf(user).seek(offset, whence);
    },
    [](void*, sf_count_t, void*) -> sf_count_t { return 0; },  // written, never read
    [](const void* bytes, sf_count_t count, void* user) -> sf_count_t {
      return deviceOf(user).write(bytes, count);
    },
    [](void* user) -> sf_count_t { return deviceOf(user).tell(); },
};

}  // namespace

std::unique_ptr<WavDevice> createWavFile(const std::string& path, std::string& error) {
  std::FILE* file = render::openAtomic(path);
  if (!file) {
    error = path + ": cannot create the WAV file: " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<FileDevice>(file);
}

struct WavWriter::SndFile {
  WavDevice& device;
  SNDFILE* file = nullptr;
};

WavWriter::WavWriter(WavDevice& device, std::uint32_t sampleRate_Hz)
    : file_(std::make_unique<SndFile>(SndFile{device})) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(sampleRate_Hz);
  info.channels = 1;
  // RF64 that falls back to a plain WAV at the end when it stays under 4 GiB:
  // libsndfile keeps room for the 64-bit sizes in the header until then.
  info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  // The device's address comes back to each callback as its void pointer, and deviceOf casts it to
  // WavDevice, so exactly that type must be passed here.
  file_->file = sf_open_virtual(&kDeviceIo, SFM_WRITE, &info, &device);
  if (!file_->file) {
    // Without a handle, libsndfile reports the failed open through a null argument.
    error_ = std::string("cannot start the WAV file: ") + sf_strerror(nullptr);
    return;
  }
  sf_command(file_->file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
  // Without a prior close(), sf_close still writes through the device here, which is why the
  // device must outlive the writer.
  if (file_->file) sf_close(file_->file);
}

void WavWriter::write(const std::int16_t* samples, std::size_t count) {
  if (!ok()) return;
  const auto n = static_cast<sf_count_t>(count);
  if (sf_write_short(file_->file, samples, n) != n)
    error_ = std::string("could not write the WAV file: ") + sf_strerror(file_->file);
}

bool WavWriter::close() {
  if (!file_->file) return ok();
  // Written afresh from the file's length: closing a file without samples
  // would leave the RIFF size of the header written at the start, 8 short.
  sf_command(file_->file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  const int closed = sf_close(file_->file);
  file_->file = nullptr;
  // What libsndfile could not write whole is not kept.
  if (closed != 0 || !ok()) file_->device.abandon();
  std::string deviceError;
  const bool deviceOk = file_->device.close(deviceError);
  // The device knows the system's reason; prefer its message.
  if (!deviceOk) {
    error_ = deviceError;
  } else if (closed != 0 && ok()) {
    error_ = std::string("could not finish the WAV file: ") + sf_error_number(closed);
  }
  return ok();
}

std::int16_t pcmOf(float sample) {
  // 0.25 becomes 8191.75, rounded to 8192. Clipping comes before the cast, since converting an
  // out-of-range float to an integer is undefined.
  const float scaled = std::nearbyint(sample * 32767.0f);
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(scaled);
}

bool readWav(const std::string& path, std::vector<float>& samples, std::uint32_t& sampleRate_Hz,
             std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  SF_INFO info{};
  // SF_FALSE leaves the descriptor with `f`, so sf_close does not close it and fclose does, once.
  SNDFILE* file = sf_open_fd(::fileno(f), SFM_READ, &info, SF_FALSE);
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (!file || (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64)) {
    if (file) sf_close(file);
    std::fclose(f);
    error = path + ": not a WAV file";
    return false;
  }
  bool ok = true;
  if (info.channels != 1 || (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
    error = path + ": not mono 16-bit PCM";
    ok = false;
  } else {
    sampleRate_Hz = static_cast<std::uint32_t>(info.samplerate);
    samples.clear();
    std::int16_t chunk[16384];
    // A count of 0 means the end or an error; sf_error below tells them apart. After an error, the
    // samples read so far stay in the vector.
    for (sf_count_t n; (n = sf_read_short(file, chunk, std::size(chunk))) > 0;)
      for (sf_count_t i = 0; i < n; ++i) samples.push_back(chunk[i] / 32768.0f);
    if (sf_error(file) != SF_ERR_NO_ERROR) {
      error = path + ": " + sf_strerror(file);
      ok = false;
    }
  }
  sf_close(file);
  std::fclose(f);
  return ok;
}

}  // namespace audio
