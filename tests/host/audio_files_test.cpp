// The headless sound files: the tone log's lines and the WAV rendering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/audio/sinks.h"
#include "host/audio/square_wave.h"
#include "host/audio/wav_file.h"

namespace {

using con::kToneTickClocks;

// A file in a folder of this test run, removed when the program ends.
std::string scratch(const std::string& name) {
  // A static local of this type is built on the first call and destroyed at program exit, so its
  // constructor and destructor bracket the life of the folder.
  struct Folder {
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("audio_files_test_" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      // The overload taking an error code reports a failed removal instead of throwing, and an
      // exception leaving a destructor would terminate the program.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return (folder.path / name).string();
}

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ToneLog, WritesOneLineForEveryPlayerEvent) {
  const std::string path = scratch("tones.csv");
  std::string error;
  auto log = audio::openToneLog(path, error);
  ASSERT_TRUE(log) << error;
  log->toneStarted(0, 2386, 33);
  // The second tone starts with no stop between, and the log expected below has no stop line for
  // it either.
  log->toneStarted(33 * kToneTickClocks, 18, 33);
  log->playerStopped(66 * kToneTickClocks);
  // Times are logged in whole ticks, rounded down: 70 ticks and 5 clocks is written as 70, and the
  // stop at 71 ticks and 100 clocks as 71.
  log->toneStarted(70 * kToneTickClocks + 5, 85, 3);
  log->playerStopped(71 * kToneTickClocks + 100);  // cut between two ticks
  // The player is already stopped, so finishing at tick 80 adds no line.
  ASSERT_TRUE(log->finish(80 * kToneTickClocks, error)) << error;
  EXPECT_EQ(contents(path),
            "tick,event,divisor,length\n"
            "0,start,2386,33\n"
            "33,start,18,33\n"
            "66,stop,,\n"
            "70,start,85,3\n"
            "71,stop,,\n");
}

TEST(SoundFiles, ThatCannotBeCreatedAreRefusedWithTheirName) {
  std::string error;
  EXPECT_FALSE(audio::openToneLog("/nonexistent-dir/tones.csv", error));
  EXPECT_NE(error.find("/nonexistent-dir/tones.csv"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(audio::openWavWriter("/nonexistent-dir/sound.wav", 100, error));
  EXPECT_NE(error.find("/nonexistent-dir/sound.wav"), std::string::npos) << error;
}

TEST(WavWriter, RendersTheTimelineAsTheWindowDoes) {
  const std::string path = scratch("sound.wav");
  std::string error;
  // The level of 50 here corresponds to the 0.5 given to the square wave below; the two must agree
  // for the samples to match.
  auto wav = audio::openWavWriter(path, 50, error);
  ASSERT_TRUE(wav) << error;
  audio::SquareWave direct(0.5);
  const con::Clocks end = 400 * kToneTickClocks + 17;
  // A divisor of 0 stands for the player stopping.
  struct Change {
    con::Clocks at;
    std::uint16_t divisor;
  };
  for (const Change& c : {Change{3000, 2386},
                          {3000 + 33 * kToneTickClocks, 132},
                          {3000 + 300 * kToneTickClocks, 0}}) {
    if (c.divisor) {
      wav->toneStarted(c.at, c.divisor, 1);
      direct.toneStarted(c.at, c.divisor);
    } else {
      wav->playerStopped(c.at);
      direct.playerStopped(c.at);
    }
  }
  ASSERT_TRUE(wav->finish(end, error)) << error;

  std::vector<float> samples;
  std::uint32_t rate = 0;
  ASSERT_TRUE(audio::readWav(path, samples, rate, error)) << error;
  EXPECT_EQ(rate, 48000u);
  // A last sample covered only in part still counts, hence the rounding up.
  const auto expected = static_cast<std::size_t>(std::ceil(end * audio::kSamplesPerClock));
  ASSERT_EQ(samples.size(), expected);
  std::vector<float> want(expected);
  // The reference is rendered in blocks of 1000 samples, the last one shorter, continuing one wave
  // from block to block.
  for (std::size_t done = 0; done < expected; done += 1000)
    direct.render(want.data() + done, std::min<std::size_t>(1000, expected - done));
  // The match is exact, not approximate: the reference goes through the same 16-bit rounding, then
  // is scaled by 32768 as the reader's floats are.
  for (std::size_t n = 0; n < expected; ++n)
    ASSERT_EQ(samples[n], audio::pcmOf(want[n]) / 32768.0f) << "sample " << n;
}

// A WAV device that keeps only the first bytes, where the header lives, and
// counts the rest: a file of any length, written in no time and no space.
class HeaderOnlyDevice final : public audio::WavDevice {
 public:
  static constexpr std::int64_t kKept = 4096;
  std::int64_t length() override { return length_; }
  std::int64_t seek(std::int64_t offset, int whence) override {
    // Anything other than SEEK_SET and SEEK_CUR counts from the end.
    const std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? at_ : length_;
    // A seek before the start fails and leaves the position where it was.
    if (base + offset < 0) return -1;
    return at_ = base + offset;
  }
  std::int64_t tell() override { return at_; }
  std::int64_t write(const void* bytes, std::int64_t count) override {
    if (at_ < kKept) {
      // A write that straddles the limit keeps only the part that fits: 10 bytes at position 4090
      // store 6, yet the position moves by all 10.
      const std::int64_t n = std::min(count, kKept - at_);
      std::memcpy(head_ + at_, bytes, static_cast<std::size_t>(n));
    }
    at_ += count;
    // Taking the maximum keeps the length when the writer seeks back to rewrite the header.
    length_ = std::max(length_, at_);
    return count;
  }
  bool close(std::string&) override { return true; }

  std::uint32_t u32(std::int64_t at) const {
    std::uint32_t v = 0;
    // Little-endian: the highest byte is taken first and shifted up by those below it.
    for (int i = 3; i >= 0; --i) v = v << 8 | head_[at + i];
    return v;
  }
  // The low half comes first, so 4 GiB reads as a low word of 0 and a high word of 1.
  std::uint64_t u64(std::int64_t at) const { return u32(at) | std::uint64_t{u32(at + 4)} << 32; }
  std::string id(std::int64_t at) const { return {reinterpret_cast<const char*>(head_ + at), 4}; }
  // Where the chunk `name` starts, searched among the chunks of the header.
  std::int64_t chunk(const std::string& name) const {
    // The first chunk follows the 12 bytes of file id, size and form type; each step skips an
    // 8-byte chunk header and its payload. The 64-bit position cannot wrap when a size field holds
    // 0xFFFFFFFF; it just ends the search.
    for (std::int64_t at = 12; at + 8 <= kKept; at += 8 + u32(at + 4))
      if (id(at) == name) return at;
    return -1;
  }

 private:
  std::uint8_t head_[kKept] = {};
  std::int64_t at_ = 0, length_ = 0;
};

// Silence, in the large blocks a long render adds up to.
void writeSilence(audio::WavWriter& wav, std::int64_t samples) {
  // One shared block of 2 MiB serves every call; 30 hours of samples take 4944 writes of it, the
  // last one partial.
  static const std::vector<std::int16_t> block(1 << 20, 0);
  for (std::int64_t done = 0; done < samples;) {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), samples - done));
    wav.write(block.data(), n);
    done += static_cast<std::int64_t>(n);
  }
}

// A render of 12.4 hours or more passes 4 GiB of samples, past what the
// 32-bit sizes of a RIFF header can hold: such a file becomes RF64, whose
// ds64 chunk holds the true sizes; shorter ones stay plain WAVs.
TEST(WavWriter, HeaderHoldsTheTrueSizesBelowAndPast4GiB) {
  constexpr std::int64_t k4GiB = std::int64_t{1} << 32;
  struct Case {
    std::int64_t samples;
    bool rf64;
  };
  // At two bytes a sample, k4GiB / 2 samples make 2^32 bytes, one more than a 32-bit size can
  // hold. Taking off 4096 samples leaves 8192 bytes of room for the header.
  const Case cases[] = {
      {0, false},
      {48000, false},
      {k4GiB / 2 - 4096, false},  // just under 4 GiB with its header
      {k4GiB / 2, true},          // 4 GiB of samples
      {k4GiB / 2 + 48000 * 3600, true},
      {48000LL * 3600 * 30, true},  // 30 hours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    HeaderOnlyDevice device;
    audio::WavWriter wav(device, audio::kSampleRate_Hz);
    ASSERT_TRUE(wav.ok()) << wav.error();
    writeSilence(wav, c.samples);
    // The sizes are checked only after closing, once the total is known.
    ASSERT_TRUE(wav.close()) << wav.error();
    const std::int64_t dataBytes = 2 * c.samples;
    const std::int64_t data = device.chunk("data");
    ASSERT_GE(data, 0);
    EXPECT_EQ(device.length(), data + 8 + dataBytes) << "the samples end the file";
    EXPECT_EQ(device.id(8), "WAVE");
    const std::int64_t fmt = device.chunk("fmt ");
    ASSERT_GE(fmt, 0);
    // The 32-bit read covers two 16-bit fields: the format tag in the low half, the channel count
    // in the high half.
    EXPECT_EQ(device.u32(fmt + 8) & 0xFFFF, 0xFFFEu) << "WAVE_FORMAT_EXTENSIBLE";
    EXPECT_EQ(device.u32(fmt + 8) >> 16, 1u) << "mono";
    EXPECT_EQ(device.u32(fmt + 12), 48000u);
    // The low half of this word is the block alignment, so the bit depth is shifted down.
    EXPECT_EQ(device.u32(fmt + 20) >> 16, 16u) << "bits per sample";
    if (c.rf64) {
      EXPECT_EQ(device.id(0), "RF64");
      // In RF64 this value marks a 32-bit size as unused and sends the reader to ds64.
      EXPECT_EQ(device.u32(4), 0xFFFFFFFFu);
      EXPECT_EQ(device.u32(data + 4), 0xFFFFFFFFu);
      const std::int64_t ds64 = device.chunk("ds64");
      ASSERT_EQ(ds64, 12);
      // The RIFF size leaves out the 8 bytes of the file's own id and size field.
      EXPECT_EQ(device.u64(ds64 + 8), static_cast<std::uint64_t>(device.length() - 8));
      EXPECT_EQ(device.u64(ds64 + 16), static_cast<std::uint64_t>(dataBytes));
      EXPECT_EQ(device.u64(ds64 + 24), static_cast<std::uint64_t>(c.samples));
    } else {
      EXPECT_EQ(device.id(0), "RIFF");
      EXPECT_EQ(device.u32(4), static_cast<std::uint64_t>(device.length() - 8));
      EXPECT_EQ(device.u32(data + 4), static_cast<std::uint64_t>(dataBytes));
      EXPECT_EQ(device.chunk("ds64"), -1);
    }
  }
}

// A file that fills up mid-run is a failure with the system's reason, never
// a success with a short file.
TEST(WavWriter, FullDeviceIsReportedWithItsReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  auto wav = audio::openWavWriter("/dev/full", 100, error);
  ASSERT_TRUE(wav) << error;
  wav->toneStarted(0, 2386, 33);
  // Opening succeeds on this device and only writing fails, so the error has to surface by the
  // time of finishing.
  EXPECT_FALSE(wav->finish(con::kPitHz * 2, error));
  EXPECT_EQ(error, "/dev/full: could not write the WAV file: No space left on device");
}

TEST(WavFile, ReadingRefusesWhatIsNotMono16BitPcm) {
  const std::string text = scratch("notes.txt");
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read.
  std::ofstream(text) << "not a sound at all\n";
  const std::string stereo = scratch("stereo.wav");
  // Needs the sox command on the path; without it the test fails here, before any reading.
  ASSERT_EQ(std::system(("sox -q -n -b 16 -c 2 -r 48000 " + stereo + " trim 0 0.01").c_str()), 0);
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {scratch("missing.wav"), scratch("missing.wav") + ": No such file or directory"},
      {text, text + ": not a WAV file"},
      {stereo, stereo + ": not mono 16-bit PCM"},
  };
  for (const Case& c : cases) {
    std::vector<float> samples;
    std::uint32_t rate = 0;
    std::string error;
    EXPECT_FALSE(audio::readWav(c.path, samples, rate, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(WavFile, PcmRoundsAndClips) {
  EXPECT_EQ(audio::pcmOf(0), 0);
  EXPECT_EQ(audio::pcmOf(0.5f), 16384);  // 16383.5 to the even neighbour
  // 1.5 would scale to about 49150, beyond 16 bits, so it stops at the limit; the negative limit
  // reaches one further.
  EXPECT_EQ(audio::pcmOf(1.5f), 32767);
  EXPECT_EQ(audio::pcmOf(-1.5f), -32768);
}

}  // namespace
