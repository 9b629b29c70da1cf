// The speaker as sound: the square wave of the tone player's timeline,
// band-limited and sampled. Shared by the window's audio callback and the
// headless WAV rendering, so both sound the same.
//
// The timeline is in whole PIT clocks: a tone of divisor d is high for
// (d + 1) / 2 clocks and low for d / 2 (an odd divisor gives the longer half
// first, as the PC's timer does), starts high at its exact start and ends at
// the exact tick the player stops or changes it. Each edge becomes one
// band-limited step at its exact (fractional) sample position, so one-tick
// tones and pitch changes without a gap come out exact.
//
// One thread uses a SquareWave (the audio callback, or the headless game
// thread); the window hands it events through its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "console/host.h"
#include "host/audio/fixed_ring.h"

namespace audio {

inline constexpr int kSampleRate_Hz = 48000;
// Samples per PIT clock at 48 kHz.
inline constexpr double kSamplesPerClock = double(kSampleRate_Hz) / double(con::kPitHz);

// The square wave's level at volume 100. Each edge (a jump of twice it)
// rings about 9 % of the jump past it, so the peaks come to 1.19 times it,
// near -12 dBFS (0.25): loud enough, and far from clipping.
inline constexpr double kSquareLevel = 0.21;

// Divisors below this give pitches above 19.9 kHz (the silent tone's divisor
// 18 and the highest request, 32767 Hz, among them): nobody hears them and
// they would only fold back into the band, so they sound as silence.
inline constexpr std::uint16_t kLowestAudibleDivisor = 60;

// The DC blocker's corner: low enough to leave the lowest tones (37 Hz)
// whole, high enough that what a one-tick pulse leaves dies away in a blink.
inline constexpr double kDcBlockerCorner_Hz = 5;
// Its one pole: y[n] = x[n] - x[n-1] + kDcBlockerPole * y[n-1].
inline constexpr double kDcBlockerPole =
    1 - 2 * std::numbers::pi * kDcBlockerCorner_Hz / kSampleRate_Hz;

// Whether a sound is heard: --mute starts it off, and the window's hotkey
// can turn it on again.
enum class Sound : std::uint8_t { On, Muted };

// Gain of a `--volume` of 0-100 (0 muted).
double gainOf(int volume, Sound sound);

class SquareWave {
 public:
  // `gain` scales kSquareLevel: 1 at volume 100, 0 muted.
  explicit SquareWave(double gain, double samplesPerClock = kSamplesPerClock);

  // The timeline, in time order. An event earlier than what was already
  // rendered takes effect at once (counted in lateEvents()).
  void toneStarted(con::Clocks at, std::uint16_t divisor);
  void playerStopped(con::Clocks at);

  // The most samples one render() call takes.
  static constexpr std::size_t kMaxChunk = 4096;

  // The next `count` samples (count <= kMaxChunk). Every event before
  // clockNeededFor(count) must have been given first.
  void render(float* out, std::size_t count);
  double clockNeededFor(std::size_t count) const;

  // The clock that the next sample to render shows.
  double clockOfNextSample() const;
  // The clock the timeline has been run up to: every event before it has
  // taken effect (an event given now before it is late).
  double reached() const { return reached_; }
  std::int64_t samplesRendered() const { return next_; }

  // The window's rate correction: from the clock reached so far, the
  // timeline advances `samplesPerClock` samples per clock.
  void setSamplesPerClock(double samplesPerClock);
  // The window after a stall (or at its first callback): the next sample
  // shows `clock`. Behind it, everything before it is taken as it stands,
  // unheard; ahead of it, the timeline waits.
  void jumpTo(double clock);
  // The window keeping its one fixed delay while nothing sounds: from the
  // clock reached so far, the timeline shows `clocks` later (or, below 0,
  // earlier) at the same sample. Only while silent() does nobody hear it.
  void shiftBy(double clocks);
  // No tone sounding and no change waiting.
  bool silent() const { return divisor_ == 0 && events_.empty(); }

  std::int64_t lateEvents() const { return lateEvents_; }

 private:
  struct Event {
    con::Clocks at;
    std::uint16_t divisor;  // 0: the speaker off
  };
  void addEvent(con::Clocks at, std::uint16_t divisor);
  // Runs the timeline up to (not including) `clock`, adding a step for every
  // change of level when `audible`.
  void advanceTo(double clock, bool audible);
  void stepTo(con::Clocks at, double level, bool audible);
  double positionOf(con::Clocks at) const;

  double level_;  // kSquareLevel * gain
  // Changes not yet reached by the rendering: at most a callback's worth
  // (the window) or one (WAV files). Should it ever fill, the oldest change
  // is dropped and counted late.
  FixedRing<Event, 1024> events_;
  // The tone sounding: its divisor (0 none or inaudible) and next edge.
  std::uint16_t divisor_ = 0;
  bool high_ = false;
  con::Clocks nextEdgeAt_ = con::kNever;
  double levelNow_ = 0;  // the unfiltered level the last step reached
  // Clock to sample position: position = pos0_ + (clock - clock0_) * slope_.
  double clock0_ = 0;
  double pos0_ = 0;
  double slope_;
  double reached_ = 0;  // the timeline has been run up to this clock
  // Differences of the level per sample, summed up as they are rendered.
  std::vector<double> diff_;
  std::int64_t next_ = 0;  // the next sample to render
  double sum_ = 0;
  // DC blocker (one pole): what is left of a one-tick pulse or an odd
  // divisor's longer half decays instead of sitting on the output.
  double dcIn_ = 0, dcOut_ = 0;
  std::int64_t lateEvents_ = 0;
};

}  // namespace audio
