// The window's sound: the speaker timeline played by an SDL audio callback as
// a band-limited square wave. Never fails: without an audio device the game
// runs silently with the same pacing, and says so once on standard error.
//
// Constructed by the window host before its tone clock; the tone player
// (on the tone clock's thread, or the game thread when tone() stops it)
// writes the timeline; the SDL callback renders it one fixed delay behind
// the host's clock. The callback is never the clock, and neither is the
// moment it runs: the samples are, counted from where the device's pace
// placed them. A slow correction follows a device whose rate differs from
// the host's clock, so sound and pacing never drift apart.
#pragma once

#include <SDL.h>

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

namespace audio {
class SquareWave;
}

namespace sdlhost {

// Figures of the running sound, for the measuring program.
struct AudioFigures {
  bool deviceOpen = false;
  std::int64_t callbacks = 0;
  std::int64_t lateEvents = 0;  // events that came after their samples were sent
  std::int64_t jumps = 0;       // restarts of the timeline after a stall
  std::int64_t reanchors = 0;   // silent moves of the timeline to the device's pace
  con::Clocks latency = 0;      // the fixed delay behind the host's clock
  con::Clocks worstOffset = 0;  // |clock of the samples sent - (now - latency)|, settled
  // The same, its lower envelope over windows of callbacks (their jitter
  // out), where it was not moved outright between tones.
  con::Clocks worstEnvelopeOffset = 0;
  con::Clocks worstStartDelay = 0;  // a tone's start to the callback that sent it
  double deviceRate = 1;            // the device's rate against 48 kHz, as learned
  double level = 1;                 // the on-and-off level the last callback ended at
};

class AudioOutput : public con::SpeakerSink {
 public:
  // `clock` gives the host's time in PIT clocks (the same as Host::now).
  // `mute`: the sound starts off.
  // Returns once the device takes its samples at a steady pace (a fraction
  // of a second; longer while a sound server wakes its sink, at most
  // kLongestSettling_s), so that the first tone is placed like every other.
  AudioOutput(int volume, bool mute, std::function<con::Clocks()> clock);
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) override;
  void playerStopped(con::Clocks at) override;

  AudioFigures figures() const;

  // The sound off or on (the window's mute hotkey, on the main thread). The
  // samples keep flowing; their level glides to 0 or back within
  // audio::kLevelRamp_s.
  void setMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  bool muted() const { return muted_.load(std::memory_order_relaxed); }

 private:
  struct Event {
    con::Clocks at;
    std::uint16_t divisor;  // 0: stopped
  };
  static void callback(void* self, Uint8* stream, int bytes);
  void fill(float* out, std::size_t count);
  // The callback's pacing: where the samples should be against the host's
  // clock, learned over windows of callbacks.
  void startWindow(con::Clocks at);
  void endWindow(con::Clocks at);

  std::function<con::Clocks()> clock_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystemUp_ = false;
  con::Clocks latency_ = 0;
  std::atomic<bool> muted_;
  // Events from the player, waiting for the callback.
  mutable std::mutex mutex_;
  std::vector<Event> pending_;
  AudioFigures figures_;
  std::condition_variable settledCv_;
  bool settled_ = false;
  // The callback's own.
  std::vector<Event> taken_;
  std::unique_ptr<audio::SquareWave> wave_;
  audio::LevelRamp level_;
  // Starts of tones whose first sample is not yet sent, oldest first: a
  // fixed ring, so that the callback never allocates. More than a callback's
  // worth of one-tick tones fit; beyond that the oldest is forgotten.
  audio::FixedRing<con::Clocks, 64> unsentStarts_;
  bool playing_ = false;
  con::Clocks firstCallbackAt_ = -1;
  // The window of callbacks being watched: its start and the lowest offset
  // in it, in clocks (a callback that runs late only raises the offset, so
  // the lowest is the device's own pace).
  con::Clocks windowStart_ = 0;
  double windowLowest_ = 0;
  bool windowEmpty_ = true;
  // The first window's envelope, for the first estimate of the rate.
  bool rateKnown_ = false;
  bool followClosely_ = false;  // a device that keeps no clock of its own
  bool firstEnvelopeTaken_ = false;
  double firstEnvelope_ = 0;
  con::Clocks firstEnvelopeAt_ = 0;
  // The rate correction now and its integral: what it has learned of the
  // device's rate.
  double correction_ = 0;
  double learned_ = 0;
};

}  // namespace sdlhost
