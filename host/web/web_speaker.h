// The page's speaker: the tone player's timeline rendered by the window's
// square wave (audio::SquareWave, at the window's level) and handed to the
// page's WebAudio as buffers, each scheduled at its exact time on the audio
// clock plus one fixed delay.
//
// Buffers scheduled ahead on the audio clock are the simpler way: the audio
// clock places every one sample-exact, back to back, with no second thread
// or worklet module, and a buffer once handed over always plays whole. The
// one thread renders them during the program's rests, only up to the host's
// clock (every event before it is known by then), so the delay covers one
// rest and the timer's lateness.
//
// The audio clock is not the page's clock: a sound card's crystal and the
// machine's clock drift apart by parts per million to hundreds (up to
// milliseconds a minute). The speaker follows the audio clock as the window
// follows its device (audio::RateFollower): from
// the moments the output reports, how long after its time each sample is
// heard, held at what it was when the sound started; between tones the
// timeline moves outright, while one sounds its rate is corrected. A buffer
// that reaches the browser after its time grows the delay as the window's
// late events do (audio::grownDelay), from the next silence on.
//
// Browsers open sound only at a gesture: until the page's first key or click
// the timeline runs silently, keeping its time (the samples are rendered and
// dropped, so that sample n is always the same as sample n of a headless
// WAV of the same run).
#pragma once

#include <cstdint>

#include "console/host.h"
#include "host/audio/rate_follower.h"
#include "host/audio/square_wave.h"

namespace web {

// Whether the page makes sound at all (?mute=1 opens none).
enum class PageSound : std::uint8_t { Opened, Muted };

class WebSpeaker : public con::SpeakerSink {
 public:
  // `volume` 0-100 as the settings give it; `heard`: whether the sound
  // starts on or silenced (the settings' mute, then the mute hotkey).
  // `clockStart_ms`: the page's clock (page::now_ms) at the host's clock 0.
  WebSpeaker(PageSound sound, int volume, audio::Sound heard, double clockStart_ms);

  // Called by the mute hotkey: silenced, the timeline keeps its time but
  // nothing more is scheduled; heard again, the page's audio opens at the
  // next gesture if it is not open yet.
  void setHeard(audio::Sound heard) { heard_ = heard; }
  audio::Sound heard() const { return heard_; }

  // Called by the page's key and click handlers, inside the gesture: opens
  // the page's audio at the host's clock `now` (once; later calls do
  // nothing). While the sound is silenced none is opened.
  void start(con::Clocks now);

  // Called by the host before each rest, after the tone ticks due by `now`
  // ran: renders every sample that no later event can change. Returns the
  // latest the rest may end so that the sound keeps flowing (kNever while
  // nothing needs rendering).
  con::Clocks renderUpTo(con::Clocks now);

  // How the speaker follows the audio clock, for the page's tests.
  struct Figures {
    double outputRate = 1;     // the audio clock's rate against the host's, as learned
    double delay_ms = 0;       // the delay now
    double lastOffset_ms = 0;  // the last window's offset, before its move
    int windows = 0;           // windows of the output's moments ended
    int moves = 0;             // moves of the timeline in silence
  };
  Figures figures() const;

  // con::SpeakerSink, called by the tone player on the game thread.
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) override;
  void playerStopped(con::Clocks at) override;

 private:
  enum class State : std::uint8_t { Muted, Waiting, Playing };
  // Before rendering up to `now`: the output's moment read, the timeline
  // moved or its rate corrected as the follower says; whether it moved.
  enum class Move : std::uint8_t { None, Moved };
  Move followAudioClock(con::Clocks now);
  // The host's clock that sample `sample` of the timeline shows.
  double clockOfSample(double sample) const;

  State state_;
  double clockStart_ms_;
  audio::Sound heard_;
  audio::SquareWave wave_;
  // The audio clock's frame of sample 0 of the timeline: sample n plays at
  // frame n + frameOfSample0_.
  std::int64_t frameOfSample0_ = 0;
  // The last buffer rendered was not silence.
  bool sounding_ = false;

  audio::RateFollower follower_;
  double samplesPerClock_ = audio::kSamplesPerClock;  // the timeline's rate now
  // How long after its clock a sample is heard: the lowest over the first
  // window of the output's moments, then held there (plus what the delay
  // grew by).
  double heardAfterAtStart_ = 0;
  bool heardAfterKnown_ = false;
  con::Clocks referenceWindowEnd_ = 0;
  // The delay from the host's clock to the audio clock, as it started, as
  // late buffers made it grow, and as the timeline last had it in a
  // silence (the late buffers until the next are late against that one).
  con::Clocks firstDelay_;
  con::Clocks delay_;
  con::Clocks delayInSilence_;
  Figures figures_;
};

}  // namespace web
