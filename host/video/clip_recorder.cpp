/*
 * Cuts the virtual time a screen stands into frames and hands them, with the sound, to a
 * ClipOutput. Both screen calls and finish go through writeFramesUntil, which goes on from
 * nextFrame_, so no frame is skipped or written twice however the calls divide the time. The
 * samples are finished before the output, which takes nothing after its own finish.
 */
#include "host/video/clip_recorder.h"

#include "host/render/blinking.h"
#include "host/video/clip_encoder.h"

namespace video {

// Rounding never adds up: frame 70 falls on exactly kPitHz, and frame 71 on kPitHz plus kPitHz /
// 70 rounded down.
con::Clocks frameClock(std::int64_t index) {
  // index * kPitHz / 70, split so that no product overflows for any run.
  return (index / kFramesPerSecond) * con::kPitHz +
         (index % kFramesPerSecond) * con::kPitHz / kFramesPerSecond;
}

// The callback reaches output_ through this, so output_ stays declared before samples_: it is
// built first and destroyed last.
ClipRecorder::ClipRecorder(std::unique_ptr<ClipOutput> output, int volume)
    : output_(std::move(output)),
      samples_(volume, [this](const float* samples,
                              std::size_t count) { output_->addSamples(samples, count); }),
      frame_(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0) {}

void ClipRecorder::screenStandsUntil(const con::Screen& screen, con::Clocks until) {
  writeFramesUntil(screen, until, Bound::BeforeEnd);
}

void ClipRecorder::programEnded(const con::Screen& screen, con::Clocks at) {
  writeFramesUntil(screen, at, Bound::IncludingEnd);
  ended_ = true;
}

bool ClipRecorder::finish(con::Clocks endAt, std::string& error) {
  if (!ended_) {
    // A run always ends through programEnded; without it the clip still
    // covers the whole run, its last picture held.
    writeFramesUntil(con::Screen{}, endAt, Bound::IncludingEnd);
  }
  samples_.finish(endAt);
  return output_->finish(error);
}

void ClipRecorder::writeFramesUntil(const con::Screen& screen, con::Clocks until, Bound bound) {
  for (;;) {
    const con::Clocks at = frameClock(nextFrame_);
    // With BeforeEnd, a frame due exactly at until stays unwritten and nextFrame_ keeps it for the
    // next call, whose screen it then shows.
    if (at > until || (at == until && bound == Bound::BeforeEnd)) return;
    writeFrame(screen, at);
    ++nextFrame_;
  }
}

void ClipRecorder::writeFrame(const con::Screen& screen, con::Clocks at) {
  const std::vector<render::Rect>& changed = picture_.update(screen, render::displayPhaseAt(at));
  const render::Image& image = picture_.image();
  if (!scale_ || scale_->pictureWidth() != image.width || scale_->pictureHeight() != image.height) {
    scale_.emplace(image.width, image.height, render::Rect{0, 0, kFrameWidth, kFrameHeight});
  }
  // frame_ keeps the previous picture, so scaling the changed areas alone still leaves a whole
  // frame.
  for (const render::Rect& area : changed) scale_->scale(image, area, frame_.data(), kFrameWidth);
  output_->addFrame(frame_.data(), changed.empty() ? FrameChange::Same : FrameChange::Changed);
}

std::unique_ptr<ClipRecorder> openClipRecorder(const std::string& path, int volume,
                                               std::string& error) {
  std::unique_ptr<ClipOutput> encoder = openClipEncoder(path, error);
  if (!encoder) return nullptr;
  return std::make_unique<ClipRecorder>(std::move(encoder), volume);
}

}  // namespace video
