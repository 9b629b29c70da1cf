// The clip recorder of --video: which screen each 70 Hz frame shows, in
// which blinking phase, scaled as the window scales it, and the sound of the
// WAV render sample for sample; the encoder is replaced by a recorder of
// what it is handed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/audio/sample_stream.h"
#include "host/render/blinking.h"
#include "host/video/clip_recorder.h"

namespace {

using con::Clocks;
using video::FrameChange;
using video::kFrameHeight;
using video::kFrameWidth;

std::uint64_t hashOf(const std::uint32_t* pixels) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (std::size_t i = 0; i < static_cast<std::size_t>(kFrameWidth) * kFrameHeight; ++i) {
    h = (h ^ pixels[i]) * 1099511628211ull;
  }
  return h;
}

// What the encoder would have been handed.
struct Handed {
  std::vector<std::uint64_t> frames;  // each frame's hash
  std::vector<FrameChange> changes;
  std::vector<float> samples;
  bool finished = false;
};

class RecordingOutput final : public video::ClipOutput {
 public:
  explicit RecordingOutput(Handed& handed) : handed_(handed) {}
  void addFrame(const std::uint32_t* rgb, FrameChange change) override {
    handed_.frames.push_back(hashOf(rgb));
    handed_.changes.push_back(change);
  }
  void addSamples(const float* samples, std::size_t count) override {
    handed_.samples.insert(handed_.samples.end(), samples, samples + count);
  }
  bool finish(std::string&) override {
    handed_.finished = true;
    return true;
  }

 private:
  Handed& handed_;
};

// The window's picture of `screen` at `at`: its blinking phase, scaled to
// the clip's frame.
std::uint64_t windowFrame(const con::Screen& screen, Clocks at) {
  const render::Image picture = render::renderScreen(screen, render::displayPhaseAt(at));
  render::SharpScale scale(picture.width, picture.height, {0, 0, kFrameWidth, kFrameHeight});
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
  scale.scale(picture, {0, 0, picture.width, picture.height}, out.data(), kFrameWidth);
  return hashOf(out.data());
}

con::Screen textScreen(char c, std::uint8_t attribute) {
  con::Screen s;
  s.cell(12, 40) = {static_cast<std::uint8_t>(c), attribute};
  return s;
}

con::Screen rasterScreen() {
  con::Screen s;
  s.mode = con::ScreenMode::Raster;
  s.columns = 40;
  for (int x = 0; x < 320; ++x) s.pixel(x, x % 200) = static_cast<std::uint8_t>(x % 16);
  return s;
}

TEST(ClipRecorder, FrameClocksAreTheRefreshRoundedDown) {
  EXPECT_EQ(video::frameClock(0), 0);
  EXPECT_EQ(video::frameClock(1), 17045);  // 1193182 / 70 = 17045.46
  EXPECT_EQ(video::frameClock(70), con::kPitHz);
  EXPECT_EQ(video::frameClock(71), con::kPitHz + 17045);
  // Ten years of frames, without overflow.
  const std::int64_t tenYears = 70ll * 3600 * 24 * 3653;
  EXPECT_EQ(video::frameClock(tenYears), tenYears / 70 * con::kPitHz);
}

TEST(ClipRecorder, EachFrameShowsTheScreenStandingAtItsClockInItsPhase) {
  // A blinking character until 0.6 s, a plain one until 1 s, then mode 7,
  // and the end at 1.2 s on a screen of its own.
  const con::Screen blinking = textScreen('A', 0x8F);
  const con::Screen plain = textScreen('B', 0x0F);
  const con::Screen raster = rasterScreen();
  const con::Screen last = textScreen('C', 0x0E);
  const Clocks firstChange = con::kPitHz * 6 / 10, secondChange = con::kPitHz,
               end = con::kPitHz * 12 / 10;
  Handed handed;
  video::ClipRecorder recorder(std::make_unique<RecordingOutput>(handed), 100);
  // The clock moves in steps of its own, not on the frames' clocks.
  for (Clocks at = 5000; at < firstChange; at += 5000) recorder.screenStandsUntil(blinking, at);
  recorder.screenStandsUntil(blinking, firstChange);
  recorder.screenStandsUntil(plain, secondChange);
  recorder.screenStandsUntil(raster, end);
  recorder.programEnded(last, end);
  std::string error;
  ASSERT_TRUE(recorder.finish(end, error));
  EXPECT_TRUE(handed.finished);

  // 1.2 s: frames 0 to 84, the last at the end itself.
  ASSERT_EQ(handed.frames.size(), 85u);
  for (std::size_t i = 0; i < handed.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const Clocks at = video::frameClock(static_cast<std::int64_t>(i));
    const con::Screen& shown = at < firstChange    ? blinking
                               : at < secondChange ? plain
                               : at < end          ? raster
                                                   : last;
    EXPECT_EQ(handed.frames[i], windowFrame(shown, at));
    if (i > 0 && handed.changes[i] == FrameChange::Same) {
      EXPECT_EQ(handed.frames[i], handed.frames[i - 1]);
    }
  }
  // The blinking character shows for 16 frames and hides for 16.
  EXPECT_EQ(handed.frames[0], handed.frames[15]);
  EXPECT_NE(handed.frames[15], handed.frames[16]);
  EXPECT_EQ(handed.changes[16], FrameChange::Changed);
  EXPECT_EQ(handed.changes[1], FrameChange::Same);
}

TEST(ClipRecorder, ARunThatEndsAtOnceHasOneFrame) {
  Handed handed;
  video::ClipRecorder recorder(std::make_unique<RecordingOutput>(handed), 100);
  recorder.programEnded(textScreen('Z', 0x07), 0);
  std::string error;
  ASSERT_TRUE(recorder.finish(0, error));
  ASSERT_EQ(handed.frames.size(), 1u);
  EXPECT_EQ(handed.frames[0], windowFrame(textScreen('Z', 0x07), 0));
  EXPECT_TRUE(handed.samples.empty());
}

TEST(ClipRecorder, TheSoundIsTheWavRenderSampleForSample) {
  struct Tone {
    Clocks at;
    std::uint16_t divisor;  // 0: the player stops
  };
  const std::vector<Tone> tones = {
      {2048 * 10, 1193}, {2048 * 11, 397}, {2048 * 40, 0}, {2048 * 300, 2711}, {2048 * 301, 0}};
  const Clocks end = 2048 * 400 + 17;
  for (const int volume : {100, 35}) {
    SCOPED_TRACE("volume " + std::to_string(volume));
    Handed handed;
    video::ClipRecorder recorder(std::make_unique<RecordingOutput>(handed), volume);
    std::vector<float> wav;
    audio::SampleStream stream(
        volume, [&](const float* s, std::size_t n) { wav.insert(wav.end(), s, s + n); });
    for (const Tone& t : tones) {
      if (t.divisor == 0) {
        recorder.playerStopped(t.at);
        stream.playerStopped(t.at);
      } else {
        recorder.toneStarted(t.at, t.divisor, 1);
        stream.toneStarted(t.at, t.divisor);
      }
    }
    recorder.programEnded(con::Screen{}, end);
    std::string error;
    ASSERT_TRUE(recorder.finish(end, error));
    stream.finish(end);
    EXPECT_EQ(handed.samples.size(),
              static_cast<std::size_t>(std::ceil(static_cast<double>(end) * 48000 / con::kPitHz)));
    EXPECT_EQ(handed.samples, wav);
    // Not silence: the tones are there.
    EXPECT_GT(*std::max_element(handed.samples.begin(), handed.samples.end()), 0.05f);
  }
}

}  // namespace
