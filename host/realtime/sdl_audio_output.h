// The sound on the real clock: the speaker timeline played by an SDL audio
// callback as a band-limited square wave (AudioStream). SDL's audio is the
// only part of SDL that the real-clock hosts share; the window's video is its
// own. Never fails: without an audio device the game runs silently with the
// same pacing, and says so once on standard error.
//
// Constructed by the real-clock host before its tone clock; the tone player
// (on the tone clock's thread, or the game thread when tone() stops it)
// writes the timeline; the SDL callback renders it one fixed delay behind
// the host's clock, from a thread raised to a real-time priority where the
// system grants it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

#include "console/host.h"
#include "host/realtime/audio_stream.h"
#include "host/realtime/thread_priority.h"

namespace realtime {

// Whether a host that takes SDL's audio alone, with no video, opens a device.
enum class AudioDevice { Open, None };

// For a host that uses SDL for its sound alone (the terminal): called on the
// main thread before anything of SDL, and before the threads that should
// leave the signals to it are made. SDL then leaves the signals to the host,
// and with AudioDevice::None it opens no sound device at all: its dummy
// driver keeps the pace.
void takeSdlAudioAlone(AudioDevice device);
// The same host, once its last SdlAudioOutput is gone: SDL closes down.
void releaseSdlAudio();

class SdlAudioOutput : public con::SpeakerSink {
 public:
  // `clock` gives the host's time in PIT clocks (the same as Host::now).
  // `sound`: heard from the start or not (--mute).
  // Returns once the device takes its samples at a steady pace (a fraction
  // of a second; longer while a sound server wakes its sink, at most
  // kLongestSettling_s), so that the first tone is placed like every other.
  // A server that holds its samples back for longer (one started together
  // with the game) plays the tones queued meanwhile late, not at all lost.
  SdlAudioOutput(int volume, Sound sound, std::function<con::Clocks()> clock);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) override;
  void playerStopped(con::Clocks at) override;

  AudioFigures figures() const;
  // The figures as one line (and SOUND_FIGURES=1 in the environment prints
  // it on standard error as the sound closes).
  void printFigures(std::FILE* to) const;
  // The priority the callback's thread got (None until its first callback).
  PriorityGranted callbackPriority() const { return priority_.load(std::memory_order_relaxed); }

  // The sound off or on (the window's mute hotkey, on the main thread). The
  // samples keep flowing; their level glides to 0 or back within
  // audio::kLevelRamp_s.
  void setMuted(bool muted) { stream_->setMuted(muted); }
  bool muted() const { return stream_->muted(); }

 private:
  static void callback(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  bool subsystemUp_ = false;
  std::unique_ptr<AudioStream> stream_;
  // The callback's own: whether it has asked for its thread's priority, and
  // whether it has said that the delay grew.
  bool priorityAsked_ = false;
  bool toldDelay_ = false;
  std::atomic<PriorityGranted> priority_{PriorityGranted::None};
};

}  // namespace realtime
