// The headless sound files: the tone log's lines and the WAV rendering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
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
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("audio_files_test_" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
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
  log->toneStarted(33 * kToneTickClocks, 18, 33);
  log->playerStopped(66 * kToneTickClocks);
  log->toneStarted(70 * kToneTickClocks + 5, 85, 3);
  log->playerStopped(71 * kToneTickClocks + 100);  // cut between two ticks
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
  auto wav = audio::openWavWriter(path, 50, error);
  ASSERT_TRUE(wav) << error;
  audio::SquareWave direct(0.5);
  const con::Clocks end = 400 * kToneTickClocks + 17;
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
  const auto expected = static_cast<std::size_t>(std::ceil(end * audio::kSamplesPerClock));
  ASSERT_EQ(samples.size(), expected);
  std::vector<float> want(expected);
  for (std::size_t done = 0; done < expected; done += 1000)
    direct.render(want.data() + done, std::min<std::size_t>(1000, expected - done));
  for (std::size_t n = 0; n < expected; ++n)
    ASSERT_EQ(samples[n], audio::pcmOf(want[n]) / 32768.0f) << "sample " << n;
}

TEST(WavFile, PcmRoundsAndClips) {
  EXPECT_EQ(audio::pcmOf(0), 0);
  EXPECT_EQ(audio::pcmOf(0.5f), 16384);  // 16383.5 to the even neighbour
  EXPECT_EQ(audio::pcmOf(1.5f), 32767);
  EXPECT_EQ(audio::pcmOf(-1.5f), -32768);
}

}  // namespace
