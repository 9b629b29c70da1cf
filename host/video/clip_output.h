// Where a video clip goes: its pictures at the display's refresh and its
// sound. The headless run's clip recorder (clip_recorder.h) hands them to
// the encoder of an MP4 file (clip_encoder.h), and tests hand them to a
// recorder of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace video {

// Every frame is the window's picture in 4:3 at this size: the smallest
// common 4:3 size that loses none of the text mode's 720 columns and 400
// rows (640 x 480 would merge every ninth column), and a whole three times
// mode 7's 320 columns.
inline constexpr int kFrameWidth = 960;
inline constexpr int kFrameHeight = 720;
// The frames come at the VGA's refresh, the rate the text mode blinks at.
inline constexpr int kFramesPerSecond = 70;

// Whether a frame shows a picture other than the one before it.
enum class FrameChange : std::uint8_t { Changed, Same };

class ClipOutput {
 public:
  virtual ~ClipOutput() = default;
  // The next frame: kFrameWidth x kFrameHeight pixels 0xRRGGBB, row after
  // row. With FrameChange::Same the pixels are those of the frame before.
  virtual void addFrame(const std::uint32_t* rgb, FrameChange change) = 0;
  // The next samples of the sound: 48 kHz mono, -1 to 1.
  virtual void addSamples(const float* samples, std::size_t count) = 0;
  // Called once, after the last frame and samples. Returns false and sets
  // `error` when the clip could not be written whole.
  virtual bool finish(std::string& error) = 0;
};

}  // namespace video
