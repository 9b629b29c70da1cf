// The speaker timeline as an audio device's stream of samples: the tone
// player's events, kept until the samples reach them, rendered as a
// band-limited square wave one fixed delay behind the host's clock.
//
// The moment a callback runs is never the clock: the samples are, counted
// from where the device's pace placed them, learned from the lowest offset
// of windows of callbacks. A slow correction follows a device whose rate
// differs from the host's clock, so sound and pacing never drift apart.
//
// When the device stalls (a sound server waking its sink, a machine too busy
// to run the callback), the timeline restarts where it should be, but
// skipping only silence: sound whose samples were not sent yet plays whole,
// late by as much as it must, and the timeline goes back to its one delay in
// the first silence after it.
//
// When the player's events come after their samples were sent (a tone clock
// that the system lets wake late), the delay grows to cover them, once and
// for good, by at most kLongestGrowth_s: from the next silence on, ticks as
// late as those are heard whole.
//
// Threads: the tone player (the tone clock, or the game thread when tone()
// stops it) writes events; the device's callback calls fill(); the main
// thread may mute. They share the events and the figures behind one small
// lock, and the mute flag (an atomic). Nothing here needs a device: SdlAudioOutput
// feeds it from SDL's callback, the tests from a clock of their own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "console/host.h"
#include "host/audio/fixed_ring.h"
#include "host/audio/level_ramp.h"
#include "host/audio/rate_follower.h"
#include "host/realtime/lateness_counts.h"
#include "host/realtime/sound_options.h"

namespace audio {
class SquareWave;
}

namespace realtime {

// Figures of the running sound, for the measuring programs.
struct AudioFigures {
  bool deviceOpen = false;
  std::int64_t callbacks = 0;
  std::int64_t lateEvents = 0;  // events that came after their samples were sent
  std::int64_t jumps = 0;       // restarts of the timeline after a stall
  // Of those, the restarts that found sound not yet sent: it played late.
  std::int64_t catchUps = 0;
  con::Clocks longestCatchUp = 0;  // how far behind its one delay such sound played, at most
  std::int64_t reanchors = 0;      // silent moves of the timeline to the device's pace
  con::Clocks latency = 0;         // the fixed delay behind the host's clock
  con::Clocks worstOffset = 0;     // |clock of the samples sent - (now - latency)|, settled
  // The same, its lower envelope over windows of callbacks (their jitter
  // out), where it was not moved outright between tones.
  con::Clocks worstEnvelopeOffset = 0;
  con::Clocks worstStartDelay = 0;  // a tone's start to the callback that sent it
  // How far ahead of the samples already sent the tightest event came, once
  // settled (below 0 it came late); kNever before any event.
  con::Clocks leastEventMargin = con::kNever;
  // How late each callback ran against the device's pace (its offset above
  // the envelope of the window before), once settled.
  LatenessCounts callbackLateness;
  double deviceRate = 1;  // the device's rate against 48 kHz, as learned
  double level = 1;       // the on-and-off level the last callback ended at
};

class AudioStream : public con::SpeakerSink {
 public:
  // Offsets, lateness and margins count in the figures from this long after
  // the first callback on (a sound server's pace settles first).
  static constexpr double kSettling_s = 10;

  // `gain` as audio::gainOf; `sound`: heard from the start or not; `clock`
  // gives the host's time in PIT clocks; `latency`: the fixed delay, in clocks.
  AudioStream(double gain, Sound sound, std::function<con::Clocks()> clock, con::Clocks latency);
  ~AudioStream() override;
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) override;
  void playerStopped(con::Clocks at) override;

  // The device's callback: the next `count` samples.
  void fill(float* out, std::size_t count);

  // Waits until the first window of callbacks has placed the timeline, at
  // most `seconds`. Returns whether it has.
  bool waitUntilSettled(double seconds);

  AudioFigures figures() const;
  // The callback's thread: whether the delay has grown since the last call
  // (the window says so once).
  bool delayGrew();

  // The most the delay grows beyond the one it started with.
  static constexpr double kLongestGrowth_s = audio::kLongestDelayGrowth_s;

  void setMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  bool muted() const { return muted_.load(std::memory_order_relaxed); }

 private:
  struct Event {
    con::Clocks at;
    std::uint16_t divisor;  // 0: stopped
  };
  // A restart of the timeline towards `target`, skipping only silence.
  void restart(double target);
  // The timeline behind after a restart: moves on through silence, never
  // past sound not yet sent. Returns whether it is back at `target`.
  bool catchUp(double target);
  // A writer's event at `at`, under the lock: if its samples were sent
  // already, the delay should grow.
  void askForTime(con::Clocks at);
  // Hands the wave every kept event before `clock`.
  void feedBefore(double clock);
  // The time of the first audible event kept, or kNever.
  con::Clocks firstAudibleKept() const;
  // The end of a window of callbacks: the timeline moved or corrected as
  // the follower says.
  void endWindow(con::Clocks at);

  std::function<con::Clocks()> clock_;
  const con::Clocks firstLatency_;
  con::Clocks latency_;  // the callback's: the delay now
  bool grew_ = false;    // the callback's: since delayGrew()
  std::atomic<bool> muted_;
  // Events from the player, waiting for the callback.
  mutable std::mutex mutex_;
  std::vector<Event> pending_;
  AudioFigures figures_;
  std::condition_variable settledCv_;
  bool settled_ = false;
  // The clock the samples already sent reach, for the events' margins, and
  // whether the figures count yet (settled).
  double sentUpTo_ = 0;
  bool countFigures_ = false;
  bool steady_ = false;  // the last callback kept the timeline's pace
  // The delay now, as the writers see it, and the one late events ask for.
  con::Clocks latencyNow_;
  con::Clocks wantedLatency_;

  // The callback's own.
  std::vector<Event> taken_;
  // Events taken from the player whose time the samples have not reached,
  // oldest first from keptHead_.
  std::vector<Event> kept_;
  std::size_t keptHead_ = 0;
  std::unique_ptr<audio::SquareWave> wave_;
  audio::LevelRamp level_;
  // Starts of tones whose first sample is not yet sent, oldest first: a
  // fixed ring, so that the callback never allocates. More than a callback's
  // worth of one-tick tones fit; beyond that the oldest is forgotten.
  audio::FixedRing<con::Clocks, 64> unsentStarts_;
  bool playing_ = false;
  // After a restart that found sound not yet sent: the timeline plays
  // behind its one delay until a silence lets it go back.
  bool behind_ = false;
  con::Clocks firstCallbackAt_ = -1;
  // The callback's pacing: where the samples should be against the host's
  // clock, learned over windows of callbacks.
  audio::RateFollower follower_;
};

}  // namespace realtime
