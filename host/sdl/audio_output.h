// The window's sound: the speaker timeline played by an SDL audio callback as
// a band-limited square wave (AudioStream). Never fails: without an audio
// device the game runs silently with the same pacing, and says so once on
// standard error.
//
// Constructed by the window host before its tone clock; the tone player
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
#include "host/sdl/audio_stream.h"
#include "host/sdl/thread_priority.h"

namespace sdlhost {

class AudioOutput : public con::SpeakerSink {
 public:
  // `clock` gives the host's time in PIT clocks (the same as Host::now).
  // `mute`: the sound starts off.
  // Returns once the device takes its samples at a steady pace (a fraction
  // of a second; longer while a sound server wakes its sink, at most
  // kLongestSettling_s), so that the first tone is placed like every other.
  // A server that holds its samples back for longer (one started together
  // with the game) plays the tones queued meanwhile late, not at all lost.
  AudioOutput(int volume, bool mute, std::function<con::Clocks()> clock);
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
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

}  // namespace sdlhost
