// --video: the headless run as the window would show it, frame by frame at
// the display's 70 Hz, with its sound. Frame i shows the screen as it stands
// at virtual time i / 70 s: the screen of the program's last rest by then
// (the virtual clock moves only while the program rests), in the blinking
// phase of that moment, scaled to 4:3 by the window's own sharp scaling.
// The last frame is that of the run's end, showing the screen the program
// left. The sound is the --wav render of the same run, sample for sample.
//
// The headless run calls it on the game thread: screenStandsUntil each time the
// virtual clock moves on, programEnded at the end, and its speaker events
// and finish as for any file of sound.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "host/audio/sample_stream.h"
#include "host/audio/sinks.h"
#include "host/render/render.h"
#include "host/render/sharp_scale.h"
#include "host/video/clip_output.h"

namespace video {

// The virtual time of frame `index`, rounded down to whole clocks: the
// screen of that clock is the one the frame shows.
con::Clocks frameClock(std::int64_t index);

class ClipRecorder final : public audio::FileSink {
 public:
  // `volume` 0-100 of the default level, as for --wav.
  ClipRecorder(std::unique_ptr<ClipOutput> output, int volume);

  // The screen stands as it is until `until`, where the clock moves: every
  // frame due before then shows it.
  void screenStandsUntil(const con::Screen& screen, con::Clocks until);
  // The run ends at `at` with this screen: the frames due up to `at` and at
  // it show it.
  void programEnded(const con::Screen& screen, con::Clocks at);

  // audio::FileSink
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t) override {
    samples_.toneStarted(at, divisor);
  }
  void playerStopped(con::Clocks at) override { samples_.playerStopped(at); }
  bool finish(con::Clocks endAt, std::string& error) override;

  std::int64_t framesWritten() const { return nextFrame_; }

 private:
  // Writes the frames due before `until` (and at it, with IncludingEnd).
  enum class Bound : std::uint8_t { BeforeEnd, IncludingEnd };
  void writeFramesUntil(const con::Screen& screen, con::Clocks until, Bound bound);
  void writeFrame(const con::Screen& screen, con::Clocks at);

  std::unique_ptr<ClipOutput> output_;
  audio::SampleStream samples_;
  render::Picture picture_;
  std::optional<render::SharpScale> scale_;
  std::vector<std::uint32_t> frame_;
  std::int64_t nextFrame_ = 0;
  bool ended_ = false;
};

// Opens the clip recorder of `--video FILE` (an MP4 file, clip_encoder.h).
// Returns nullptr and sets `error` when the file cannot be created.
std::unique_ptr<ClipRecorder> openClipRecorder(const std::string& path, int volume,
                                               std::string& error);

}  // namespace video
