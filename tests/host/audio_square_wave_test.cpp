// The speaker's square wave as rendered samples: edges at their exact times,
// levels, silence where nothing can be heard, no DC, no aliasing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/audio/band_limited_step.h"
#include "host/audio/square_wave.h"

namespace {

using audio::kSamplesPerClock;
using audio::kSquareLevel;
using audio::SquareWave;
using con::Clocks;
using con::kToneTickClocks;

struct Change {
  Clocks at;
  std::uint16_t divisor;  // 0: the player stopped
};

// Renders `samples` samples of the timeline in chunks of the given sizes, in turn.
std::vector<float> render(const std::vector<Change>& timeline, std::size_t samples,
                          std::vector<std::size_t> chunks = {512}, double gain = 1) {
  SquareWave wave(gain);
  for (const Change& c : timeline) {
    if (c.divisor)
      wave.toneStarted(c.at, c.divisor);
    else
      wave.playerStopped(c.at);
  }
  std::vector<float> out(samples);
  std::size_t done = 0;
  for (std::size_t i = 0; done < samples; ++i) {
    const std::size_t n = std::min(chunks[i % chunks.size()], samples - done);
    wave.render(out.data() + done, n);
    done += n;
  }
  return out;
}

// The same timeline summed straight from its edges, one band-limited step
// each: high for (d + 1) / 2 clocks, low for d / 2, starting high.
std::vector<double> reference(const std::vector<Change>& timeline, std::size_t samples) {
  struct Step {
    double position;
    double height;
  };
  std::vector<Step> steps;
  double level = 0;
  auto stepTo = [&](Clocks at, double to) {
    if (to != level) steps.push_back({static_cast<double>(at) * kSamplesPerClock, to - level});
    level = to;
  };
  for (std::size_t i = 0; i < timeline.size(); ++i) {
    const Change& c = timeline[i];
    const Clocks end = i + 1 < timeline.size() ? timeline[i + 1].at : con::kNever;
    if (c.divisor < audio::kLowestAudibleDivisor) {
      stepTo(c.at, 0);
      continue;
    }
    bool high = true;
    for (Clocks t = c.at; t < end && t < 100'000'000;) {
      stepTo(t, high ? kSquareLevel : -kSquareLevel);
      t += high ? (c.divisor + 1) / 2 : c.divisor / 2;
      high = !high;
    }
  }
  const auto& bls = audio::BandLimitedStep::instance();
  std::vector<double> out(samples);
  double in1 = 0, out1 = 0;
  for (std::size_t n = 0; n < samples; ++n) {
    double x = 0;
    for (const Step& s : steps) x += s.height * bls.valueAt(static_cast<double>(n) - s.position);
    const double y = x - in1 + audio::kDcBlockerPole * out1;
    in1 = x;
    out1 = y;
    out[n] = y;
  }
  return out;
}

// The signal before its DC blocker: the blocker's slow droop would move the
// half-height crossings of a long pulse.
std::vector<float> beforeDcBlocker(const std::vector<float>& y) {
  std::vector<float> x(y.size());
  double in = 0, previous = 0;
  for (std::size_t n = 0; n < y.size(); ++n) {
    in += y[n] - audio::kDcBlockerPole * previous;
    previous = y[n];
    x[n] = static_cast<float>(in);
  }
  return x;
}

// The times (in samples) at which the signal crosses `level` going up or down.
std::vector<double> crossings(const std::vector<float>& s, double level, bool rising) {
  std::vector<double> at;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const double a = s[i - 1] - level, b = s[i] - level;
    if (rising ? (a < 0 && b >= 0) : (a > 0 && b <= 0))
      at.push_back(static_cast<double>(i - 1) + a / (a - b));
  }
  return at;
}

// The amplitude of the component at `f_Hz`, Hann-windowed.
double amplitudeAt(const std::vector<float>& s, std::size_t from, std::size_t count, double f_Hz) {
  double re = 0, im = 0, wsum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count));
    const double ph = 2 * std::numbers::pi * f_Hz * double(i) / audio::kSampleRate_Hz;
    re += w * s[from + i] * std::cos(ph);
    im += w * s[from + i] * std::sin(ph);
    wsum += w;
  }
  return 2 * std::hypot(re, im) / wsum;
}

constexpr std::size_t kSecond = audio::kSampleRate_Hz;

TEST(SquareWave, IsTheSumOfBandLimitedStepsAtTheExactEdgeTimes) {
  // A pitch change without a gap, an odd divisor, a one-tick tone, a stop.
  const Clocks t0 = 1000;
  const std::vector<Change> timeline = {
      {t0, 2386},                           // 500 Hz for 33 ticks
      {t0 + 33 * kToneTickClocks, 132},     // 9000 Hz for 3 ticks
      {t0 + 36 * kToneTickClocks, 397},     // 3000 Hz, odd divisor
      {t0 + 40 * kToneTickClocks, 32248},   // one tick of 37 Hz
      {t0 + 41 * kToneTickClocks, 0},       // stop
      {t0 + 50 * kToneTickClocks + 7, 85},  // 14037 Hz, not on a sample
      {t0 + 52 * kToneTickClocks + 7, 0},
  };
  const std::size_t samples = 6000;
  const std::vector<double> want = reference(timeline, samples);
  for (const auto& chunks : std::vector<std::vector<std::size_t>>{{512}, {1, 7, 33}, {4096}}) {
    const std::vector<float> got = render(timeline, samples, chunks);
    double worst = 0;
    for (std::size_t n = 0; n < samples; ++n) worst = std::max(worst, std::abs(got[n] - want[n]));
    EXPECT_LT(worst, 1e-6) << "chunks of " << chunks.front();
  }
}

TEST(SquareWave, A500HzToneHasItsPeriodAndLevel) {
  const std::vector<float> s = render({{0, 2386}}, kSecond);
  const std::vector<double> up = crossings(s, 0, true);
  ASSERT_GT(up.size(), 400u);
  const double period = (up.back() - up[10]) / double(up.size() - 11);
  EXPECT_NEAR(period, 2386 * kSamplesPerClock, 1e-3);  // 95.98 samples, 500.08 Hz
  const float peak = *std::max_element(s.begin() + kSecond / 2, s.end());
  EXPECT_GT(peak, kSquareLevel);
  EXPECT_LT(peak, 0.27);  // near -12 dBFS with the edges' ringing
  // The middle of a high half sits at the square's level.
  const auto middle = static_cast<std::size_t>(up[200] + 24);
  EXPECT_NEAR(s[middle], kSquareLevel, 0.01);
}

TEST(SquareWave, AOneTickToneLastsExactlyOneTick) {
  // A divisor whose half period is far longer than a tick: one pulse.
  const Clocks at = 5003;
  const std::vector<float> s =
      beforeDcBlocker(render({{at, 60000}, {at + kToneTickClocks, 0}}, 2000));
  const std::vector<double> up = crossings(s, kSquareLevel / 2, true);
  const std::vector<double> down = crossings(s, kSquareLevel / 2, false);
  ASSERT_EQ(up.size(), 1u);
  ASSERT_EQ(down.size(), 1u);
  // Crossings between samples, found by straight lines, are only close.
  EXPECT_NEAR(up[0], at * kSamplesPerClock, 0.05);
  EXPECT_NEAR(down[0] - up[0], kToneTickClocks * kSamplesPerClock, 0.1);
  // The pulse's area is exact: 82.388 samples at the square's level.
  double area = 0;
  for (float v : s) area += v;
  EXPECT_NEAR(area / kSquareLevel, kToneTickClocks * kSamplesPerClock, 1e-3);  // 82.4 samples
}

// The window moves its timeline between tones to keep its one fixed delay:
// the next tone comes that much earlier (or later), whole, and silent() says
// when nothing would be cut.
TEST(SquareWave, MovedWhileSilentTheNextToneLandsMovedAndWhole) {
  const Clocks at = 30011;
  for (const double moved : {0.0, 1234.5, -2345.25}) {
    SquareWave wave(1);
    wave.toneStarted(1000, 60000);
    EXPECT_FALSE(wave.silent());
    wave.playerStopped(1000 + kToneTickClocks);
    std::vector<float> out(4000);
    wave.render(out.data(), 1000);  // past the first tone's end
    EXPECT_TRUE(wave.silent());
    wave.shiftBy(moved);
    wave.toneStarted(at, 60000);
    wave.playerStopped(at + kToneTickClocks);
    for (std::size_t done = 1000; done < out.size(); done += 500)
      wave.render(out.data() + done, 500);
    const std::vector<float> s = beforeDcBlocker(out);
    std::vector<double> up = crossings(s, kSquareLevel / 2, true);
    std::vector<double> down = crossings(s, kSquareLevel / 2, false);
    ASSERT_EQ(up.size(), 2u) << moved;
    ASSERT_EQ(down.size(), 2u) << moved;
    EXPECT_NEAR(up[1], (double(at) - moved) * kSamplesPerClock, 0.05) << moved;
    EXPECT_NEAR(down[1] - up[1], kToneTickClocks * kSamplesPerClock, 0.1) << moved;
    EXPECT_EQ(wave.lateEvents(), 0) << moved;
  }
}

TEST(SquareWave, LeavesNoDcAfterTheStop) {
  // 150 Hz stopped in its high half, and a lone one-tick pulse.
  const std::vector<float> s = render({{0, 7954},
                                       {100 * kToneTickClocks + 1000, 0},
                                       {200 * kToneTickClocks, 30000},
                                       {201 * kToneTickClocks, 0}},
                                      2 * kSecond);
  const auto quiet = static_cast<std::size_t>(201 * kToneTickClocks * kSamplesPerClock) + kSecond;
  for (std::size_t n = quiet; n < s.size(); ++n) ASSERT_LT(std::abs(s[n]), 1e-4) << n;
}

TEST(SquareWave, PitchesAboveTheBandAreSilent) {
  for (int divisor : {18, 36, 59}) {  // the silent tone, 32767 Hz, 20.2 kHz
    const std::vector<float> s =
        render({{0, static_cast<std::uint16_t>(divisor)}, {40 * kToneTickClocks, 0}}, 4000);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return v == 0; })) << divisor;
  }
}

TEST(SquareWave, VolumeScalesAndMuteSilences) {
  EXPECT_EQ(audio::gainOf(100, audio::Sound::On), 1);
  EXPECT_EQ(audio::gainOf(50, audio::Sound::On), 0.5);
  EXPECT_EQ(audio::gainOf(100, audio::Sound::Muted), 0);
  EXPECT_EQ(audio::gainOf(250, audio::Sound::On), 1);
  const std::vector<float> full = render({{0, 2386}}, 3000);
  const std::vector<float> half = render({{0, 2386}}, 3000, {512}, 0.5);
  for (std::size_t n = 0; n < full.size(); ++n) ASSERT_NEAR(half[n], full[n] / 2, 1e-7);
}

TEST(SquareWave, HighTonesDoNotFoldBackIntoTheBand) {
  // The third harmonic of 14037 Hz (divisor 85) would fold to 5888 Hz, and
  // the fifth of 9039 Hz (divisor 132) to 2803 Hz.
  struct Case {
    std::uint16_t divisor;
    double alias_Hz;
  };
  for (const Case c :
       {Case{85, 48000 - 3 * 1193182.0 / 85}, Case{132, 48000 - 5 * 1193182.0 / 132}}) {
    const std::vector<float> s = render({{0, c.divisor}}, kSecond);
    const double fundamental = amplitudeAt(s, kSecond / 4, kSecond / 2, 1193182.0 / c.divisor);
    const double alias = amplitudeAt(s, kSecond / 4, kSecond / 2, std::abs(c.alias_Hz));
    EXPECT_NEAR(fundamental, 4 / std::numbers::pi * kSquareLevel, 0.01) << c.divisor;
    EXPECT_LT(20 * std::log10(alias / fundamental), -60) << c.divisor;
  }
}

}  // namespace
