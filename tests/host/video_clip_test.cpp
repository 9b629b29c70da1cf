// `--video FILE` as a player gets it: the clip read back with FFmpeg's own
// tools (ffprobe, ffmpeg), against the run's length, its screenshot scaled
// as the window scales it, and its WAV. Skipped without those tools
// (scripts/install-deps.sh brings them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/render/render.h"
#include "host/render/sharp_scale.h"
#include "host/video/clip_output.h"
#include "tests/host/run_child.h"
#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::fileExists;
using headless_test::readFile;
using headless_test::runCommand;
using headless_test::tempPath;
using headless_test::writeTempFile;
using video::kFrameHeight;
using video::kFrameWidth;

const std::string kFixtures = std::string(FIXTURES_DIR) + "/";

bool haveFfmpeg() {
  return runCommand("ffprobe -version && ffmpeg -version").status == 0;
}

#define SKIP_WITHOUT_FFMPEG() \
  if (!haveFfmpeg()) GTEST_SKIP() << "no ffprobe and ffmpeg (scripts/install-deps.sh)"

// One stream's or the container's fields, as ffprobe names them.
using Fields = std::map<std::string, std::string>;

// The streams of `clip` in their order, then the container ("format").
std::vector<Fields> probe(const std::string& clip) {
  const CommandResult r = runCommand(
      "ffprobe -v error -show_entries "
      "stream=codec_type,codec_name,width,height,pix_fmt,r_frame_rate,nb_frames,"
      "sample_rate,channels:format=duration -of compact=p=0 " +
      clip);
  std::vector<Fields> sections;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    Fields fields;
    std::istringstream items(line);
    for (std::string item; std::getline(items, item, '|');) {
      const std::size_t eq = item.find('=');
      if (eq != std::string::npos) fields[item.substr(0, eq)] = item.substr(eq + 1);
    }
    sections.push_back(fields);
  }
  return sections;
}

// A picture decoded by ffmpeg as 8-bit RGB, three bytes a pixel.
std::string decodedRgb(const std::string& input, const std::string& filters) {
  return runCommand("ffmpeg -v error -i " + input + (filters.empty() ? "" : " -vf " + filters) +
                    " -frames:v 1 -f rawvideo -pix_fmt rgb24 -")
      .out;
}

// Frame `index` of the clip, turned back to RGB as the clip's tags say
// (BT.709, video levels).
std::string clipFrame(const std::string& clip, long index) {
  return decodedRgb(clip, "'select=eq(n\\," + std::to_string(index) +
                              "),scale=in_color_matrix=bt709:in_range=tv:out_range=pc'");
}

// The screenshot (the window's picture at scale 1) scaled to the clip's
// frame as the window scales it, as 8-bit RGB.
std::string scaledScreenshot(const std::string& png, int width, int height) {
  const std::string bytes = decodedRgb(png, "");
  render::Image picture;
  picture.width = width;
  picture.height = height;
  if (bytes.size() != static_cast<std::size_t>(width) * height * 3) return {};
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const auto byte = [&](std::size_t k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k]));
    };
    picture.rgb.push_back(byte(0) << 16 | byte(1) << 8 | byte(2));
  }
  render::SharpScale scale(width, height, {0, 0, kFrameWidth, kFrameHeight});
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
  scale.scale(picture, {0, 0, width, height}, out.data(), kFrameWidth);
  std::string rgb;
  for (const std::uint32_t p : out) {
    rgb += static_cast<char>(p >> 16);
    rgb += static_cast<char>(p >> 8 & 0xFF);
    rgb += static_cast<char>(p & 0xFF);
  }
  return rgb;
}

// Peak signal to noise ratio of two 8-bit pictures of one size, in dB.
double psnr_dB(const std::string& a, const std::string& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The share of bytes more than `tolerance` apart.
double shareApart(const std::string& a, const std::string& b, int tolerance) {
  std::size_t apart = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > tolerance)
      ++apart;
  }
  return static_cast<double>(apart) / static_cast<double>(a.size());
}

// The sound of a file decoded by ffmpeg as 48 kHz mono floats.
std::vector<float> decodedSound(const std::string& input) {
  const std::string bytes =
      runCommand("ffmpeg -v error -i " + input + " -map 0:a -f f32le -ac 1 -ar 48000 -").out;
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// A run with its clip, screenshot and WAV, and the virtual time it ended at.
struct Clip {
  std::string clip = tempPath("clip.mp4");
  std::string screenshot = tempPath("end.png");
  std::string wav = tempPath("sound.wav");
  CommandResult result;
  double endedAt_s = -1;
};

Clip runWithClip(const std::string& program, const std::string& arguments) {
  Clip c;
  c.result = runCommand(program + " --headless " + arguments + " --video " + c.clip +
                        " --screenshot " + c.screenshot + " --wav " + c.wav);
  const std::size_t at = c.result.err.find("stopped at ");
  if (at != std::string::npos) c.endedAt_s = std::stod(c.result.err.substr(at + 11)) / 1000;
  return c;
}

// The shooter left alone: the faces take its four ships and it waits at
// the replay question, 22.7 virtual seconds in mode 7.
Clip shooterLeftAlone() {
  return runWithClip(VELDRAK_BIN, "--script " + kFixtures + "veldrak/left-alone.script");
}

TEST(VideoClip, OneVideoAndOneAudioStreamAsLongAsTheRun) {
  SKIP_WITHOUT_FFMPEG();
  const Clip c = shooterLeftAlone();
  ASSERT_EQ(c.result.status, 3) << c.result.err;
  ASSERT_GT(c.endedAt_s, 20);
  const std::vector<Fields> sections = probe(c.clip);
  ASSERT_EQ(sections.size(), 3u) << "two streams and the container";
  const Fields& picture = sections[0];
  const Fields& sound = sections[1];
  EXPECT_EQ(picture.at("codec_type"), "video");
  EXPECT_EQ(picture.at("codec_name"), "h264");
  EXPECT_EQ(picture.at("width"), "960");
  EXPECT_EQ(picture.at("height"), "720");
  EXPECT_EQ(picture.at("pix_fmt"), "yuv420p");
  EXPECT_EQ(picture.at("r_frame_rate"), "70/1");
  EXPECT_EQ(sound.at("codec_type"), "audio");
  EXPECT_EQ(sound.at("codec_name"), "aac");
  EXPECT_EQ(sound.at("sample_rate"), "48000");
  EXPECT_EQ(sound.at("channels"), "1");
  // A frame every 1/70 s from 0 to the end, the end's own among them; the
  // end is known to the millisecond.
  const double frames = std::stod(picture.at("nb_frames"));
  EXPECT_NEAR(frames, std::floor(c.endedAt_s * 70) + 1, 1);
  EXPECT_NEAR(std::stod(sections[2].at("duration")), c.endedAt_s, 1.0 / 70 + 0.001);
}

TEST(VideoClip, TheLastFrameIsTheScreenshotScaledAsTheWindowScalesIt) {
  SKIP_WITHOUT_FFMPEG();
  struct Case {
    std::string name;
    std::string program, arguments;
    int width, height;  // the screenshot's
    double leastPsnr_dB;
  };
  // zentar is stopped where its blinking and its cursor mark both show, as
  // in every screenshot: 3.25 s is frame 227, 3 frames into a phase of 32.
  const std::vector<Case> cases = {
      {"the shooter in mode 7", VELDRAK_BIN, "--script " + kFixtures + "veldrak/left-alone.script",
       320, 200, 27},
      {"zentar in the text mode", ZENTAR_BIN,
       "--script " + kFixtures + "zentar/left-alone.script --time-limit 3.25", 720, 400, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Clip c = runWithClip(k.program, k.arguments);
    const long last = std::stol(probe(c.clip).at(0).at("nb_frames")) - 1;
    const std::string frame = clipFrame(c.clip, last);
    const std::string expected = scaledScreenshot(c.screenshot, k.width, k.height);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 3);
    ASSERT_EQ(expected.size(), frame.size());
    // H.264 at its quality, with 4:2:0 colour (half the colours' resolution
    // at the edges of coloured glyphs), against the exact picture: mode 7's
    // field of one-pixel stars is what costs it most (29.6 dB; the text
    // mode 46.9 dB). Hardly a value is far off anywhere.
    const double psnr = psnr_dB(frame, expected);
    std::printf("%s: PSNR %.1f dB, %.2f %% of values more than 48 apart\n", k.name.c_str(), psnr,
                100 * shareApart(frame, expected, 48));
    EXPECT_GT(psnr, k.leastPsnr_dB);
    EXPECT_LT(shareApart(frame, expected, 48), 0.01);
  }
}

TEST(VideoClip, TheSoundIsTheWavOfTheSameRun) {
  SKIP_WITHOUT_FFMPEG();
  const Clip c = shooterLeftAlone();
  const std::vector<float> clip = decodedSound(c.clip);
  const std::vector<float> wav = decodedSound(c.wav);
  ASSERT_GT(wav.size(), 48000u * 20);
  // The same length (AAC's priming samples are cut off again by the MP4's
  // edit list), and the same sound within AAC's loss.
  EXPECT_NEAR(static_cast<double>(clip.size()), static_cast<double>(wav.size()), 1024);
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < std::min(clip.size(), wav.size()); ++i) {
    signal += double(wav[i]) * wav[i];
    noise += (double(clip[i]) - wav[i]) * (double(clip[i]) - wav[i]);
  }
  const double snr_dB = 10 * std::log10(signal / noise);
  std::printf("the clip's sound against the WAV: %.1f dB\n", snr_dB);
  EXPECT_GT(snr_dB, 15);
}

TEST(VideoClip, TheSameScriptGivesTheSameFile) {
  SKIP_WITHOUT_FFMPEG();
  const Clip first = runWithClip(ZENTAR_BIN, "--script " + kFixtures + "zentar/clamps.script");
  const Clip second = runWithClip(ZENTAR_BIN, "--script " + kFixtures + "zentar/clamps.script");
  const std::string bytes = readFile(first.clip);
  EXPECT_GT(bytes.size(), 1000u);
  EXPECT_TRUE(bytes == readFile(second.clip));
}

TEST(VideoClip, WhatCannotBeWrittenIsRefusedAndLeavesNothing) {
  const std::string script = kFixtures + "zentar/clamps.script";
  const std::string clip = tempPath("refused.mp4");
  struct Case {
    std::string arguments;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"--headless --video " + clip,
       "zentar: --video needs a headless run of a script: --headless --script FILE, or --verify "
       "RECORDING\n"},
      {"--headless --script " + script + " --video /nonexistent/folder/x.mp4",
       "zentar: cannot write /nonexistent/folder/x.mp4: No such file or directory\n"},
      {"--headless --script " + script + " --video " + testing::TempDir(),
       "zentar: cannot write " + testing::TempDir() + ": it is a directory\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.arguments);
    const CommandResult r = runCommand(std::string(ZENTAR_BIN) + " " + k.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, k.err);
  }
  EXPECT_FALSE(fileExists(clip));
}

TEST(VideoClip, AClipThatCannotBeWrittenWholeIsNamedAndLeavesNothing) {
  // The clip outgrows what the process may write; the run goes on to its
  // end, names the file, and leaves nothing under its name.
  const std::string clip = tempPath("cut.mp4");
  const std::string out = tempPath("out"), err = tempPath("err");
  const int status = child_test::run(
      {ZENTAR_BIN, "--headless", "--script", kFixtures + "zentar/clamps.script", "--video", clip},
      out, err, 20000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(readFile(err).find("zentar: cannot write " + clip + ": "), std::string::npos)
      << readFile(err);
  EXPECT_FALSE(fileExists(clip));
}

}  // namespace
