// The sound's on-and-off level: muting and unmuting glide within a few
// milliseconds, with no step a listener hears as a click and no sample lost.
// Then the window's audio output, on SDL's dummy driver, following its mute.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/audio/level_ramp.h"
#include "host/audio/square_wave.h"
#include "host/realtime/sdl_audio_output.h"

namespace {

constexpr std::size_t kRampSamples =
    static_cast<std::size_t>(audio::kLevelRamp_s * audio::kSampleRate_Hz);

// Full-scale samples through the ramp: what comes out is the level itself.
std::vector<float> levels(audio::LevelRamp& ramp, std::size_t count) {
  std::vector<float> samples(count, 1.0f);
  ramp.apply(samples.data(), samples.size());
  return samples;
}

float largestStep(const std::vector<float>& s, float before) {
  float largest = std::abs(s.front() - before);
  for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  return largest;
}

TEST(AudioLevel, MutingAndUnmutingGlideWithoutAClick) {
  struct Case {
    double from, to;
  };
  for (const Case c : {Case{1, 0}, Case{0, 1}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    audio::LevelRamp ramp(c.from);
    EXPECT_EQ(levels(ramp, 64), std::vector<float>(64, static_cast<float>(c.from)));
    ramp.setTarget(c.to);
    // Callbacks of odd sizes: the glide goes on across them.
    std::vector<float> out;
    for (std::size_t n : {100u, 7u, 512u}) {
      const std::vector<float> part = levels(ramp, n);
      out.insert(out.end(), part.begin(), part.end());
    }
    // A straight line of kRampSamples, then the target exactly.
    EXPECT_LE(largestStep(out, static_cast<float>(c.from)), 1.0f / kRampSamples + 1e-6f);
    EXPECT_NE(out[kRampSamples - 2], static_cast<float>(c.to));
    EXPECT_EQ(out[kRampSamples], static_cast<float>(c.to));
    EXPECT_EQ(out.back(), static_cast<float>(c.to));
    EXPECT_EQ(ramp.level(), c.to);
  }
}

TEST(AudioLevel, ATurnBackMidwayStartsFromWhereTheLevelIs) {
  audio::LevelRamp ramp(1);
  ramp.setTarget(0);
  levels(ramp, kRampSamples / 2);
  ramp.setTarget(1);
  const std::vector<float> back = levels(ramp, kRampSamples);
  EXPECT_LE(largestStep(back, 0.5f), 1.0f / kRampSamples + 1e-6f);
  EXPECT_EQ(back.back(), 1.0f);
}

// The window's sound, as the mute hotkey drives it, on SDL's dummy driver,
// whose callbacks run on SDL's own audio thread.
class AudioOutputThread : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  }
  // Waits until the callbacks have brought the level to `level`.
  static bool levelReaches(const realtime::SdlAudioOutput& out, double level) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < giveUp) {
      if (out.figures().level == level) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::function<con::Clocks()> clock_ = [this] {
    return con::clocksFromMs(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start_)
                                 .count());
  };
};

TEST_F(AudioOutputThread, TheMuteTakesTheLevelToNothingAndBackWhileTheSamplesFlow) {
  realtime::SdlAudioOutput out(100, realtime::Sound::On, clock_);
  ASSERT_TRUE(out.figures().deviceOpen);
  out.toneStarted(clock_(), 1193, 0);  // 1 kHz, sounding throughout
  EXPECT_FALSE(out.muted());
  out.setMuted(true);
  EXPECT_TRUE(out.muted());
  ASSERT_TRUE(levelReaches(out, 0));
  const std::int64_t callbacksMuted = out.figures().callbacks;
  out.setMuted(false);
  ASSERT_TRUE(levelReaches(out, 1));
  EXPECT_GT(out.figures().callbacks, callbacksMuted);  // the stream never stopped
  EXPECT_EQ(out.figures().jumps, 0);
}

TEST_F(AudioOutputThread, StartedMutedItIsSilentUntilUnmuted) {
  realtime::SdlAudioOutput out(100, realtime::Sound::Muted, clock_);
  ASSERT_TRUE(out.figures().deviceOpen);
  EXPECT_TRUE(out.muted());
  EXPECT_EQ(out.figures().level, 0);
  out.setMuted(false);
  EXPECT_TRUE(levelReaches(out, 1));
}

}  // namespace
