#include "host/realtime/sdl_audio_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/audio/square_wave.h"

namespace realtime {

namespace {

// 768 samples (16 ms) per callback: short enough for a prompt start, and
// long enough that a busy machine does not run a sound server's buffer dry
// (with 512, a server and a game among eight busy processes ran dry twice in
// ten minutes, silent for 1.4 ms; with 768 not once).
constexpr int kCallbackSamples = 768;
// SDL's dummy and disk drivers keep no clock: they sleep whole milliseconds
// between callbacks. With 512 samples they take them about 6 % fast, which
// is followed closely; with 768 the dummy driver calls back as seldom as for
// 1024 and takes its samples 24 % slow, too far to follow.
constexpr int kClocklessCallbackSamples = 512;

int callbackSamplesFor(const char* driver) {
  const bool clockless =
      driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
  return clockless ? kClocklessCallbackSamples : kCallbackSamples;
}

// The timeline plays this far behind the host's clock on top of one callback's
// worth of samples (and the taps of the band-limited step), so that every
// event of a callback's samples has been written before the callback runs,
// even when the tone clock's tick comes a few milliseconds late on a busy
// machine.
constexpr double kLatencyMargin_s = 0.006;
// The constructor's wait for a steady pace, at the most.
constexpr double kLongestSettling_s = 1.5;

}  // namespace

void takeSdlAudioAlone(AudioDevice device) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (device == AudioDevice::None)
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

void releaseSdlAudio() {
  SDL_Quit();
}

SdlAudioOutput::SdlAudioOutput(int volume, Sound sound, std::function<con::Clocks()> clock) {
  const double gain = audio::gainOf(volume, audio::Sound::On);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "no audio (%s): playing silently\n", SDL_GetError());
    stream_ = std::make_unique<AudioStream>(gain, sound, std::move(clock), 0);
    return;
  }
  subsystemUp_ = true;
  SDL_AudioSpec want{};
  want.freq = audio::kSampleRate_Hz;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = static_cast<Uint16>(callbackSamplesFor(SDL_GetCurrentAudioDriver()));
  want.callback = &SdlAudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes, so the
  // timeline is always rendered at 48 kHz mono. The callback may run as soon
  // as the device is open, paused or not: the stream exists before.
  const double perCallback_s =
      static_cast<double>(want.samples + audio::kSampleRate_Hz / 1000) / audio::kSampleRate_Hz;
  stream_ = std::make_unique<AudioStream>(
      gain, sound, std::move(clock),
      static_cast<con::Clocks>((perCallback_s + kLatencyMargin_s) * con::kPitHz));
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "no audio device (%s): playing silently\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
  // The first window of a steady pace places the timeline; a sound server
  // may hold its first callbacks back meanwhile (a null sink waking up takes
  // up to a second or two). A tone played before it is placed still plays,
  // late, when the samples flow.
  stream_->waitUntilSettled(kLongestSettling_s);
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
  if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // SOUND_FIGURES=1: how the callbacks kept pace, for measuring a real run.
  if (device_ != 0 && std::getenv("SOUND_FIGURES") != nullptr) printFigures(stderr);
}

void SdlAudioOutput::printFigures(std::FILE* to) const {
  const AudioFigures f = figures();
  const auto ms = [](con::Clocks c) { return static_cast<double>(c) * 1000 / con::kPitHz; };
  std::fprintf(to,
               "audio: %s priority, %lld callbacks, latency %.2f ms, %lld late events, %lld "
               "restarts (%lld with sound played late, at most %.1f ms), least event margin "
               "%.2f ms, callbacks late against the device's pace (after %g s): %s\n",
               nameOf(callbackPriority()), static_cast<long long>(f.callbacks), ms(f.latency),
               static_cast<long long>(f.lateEvents), static_cast<long long>(f.jumps),
               static_cast<long long>(f.catchUps), ms(f.longestCatchUp),
               f.leastEventMargin == con::kNever ? 0.0 : ms(f.leastEventMargin),
               AudioStream::kSettling_s, f.callbackLateness.text().c_str());
}

void SdlAudioOutput::toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) {
  if (device_ != 0) stream_->toneStarted(at, divisor, length);
}

void SdlAudioOutput::playerStopped(con::Clocks at) {
  if (device_ != 0) stream_->playerStopped(at);
}

AudioFigures SdlAudioOutput::figures() const {
  AudioFigures f = stream_->figures();
  f.deviceOpen = device_ != 0;
  if (!f.deviceOpen) f.latency = 0;
  return f;
}

void SdlAudioOutput::callback(void* self, Uint8* stream, int bytes) {
  auto* output = static_cast<SdlAudioOutput*>(self);
  if (!output->priorityAsked_) {
    output->priorityAsked_ = true;
    output->priority_.store(raiseThisThread(ThreadRole::Audio), std::memory_order_relaxed);
  }
  output->stream_->fill(reinterpret_cast<float*>(stream),
                        static_cast<std::size_t>(bytes) / sizeof(float));
  if (output->stream_->delayGrew() && !output->toldDelay_) {
    output->toldDelay_ = true;
    std::fprintf(stderr,
                 "sound: the tone ticks came late (the machine is busy); the sound plays "
                 "%.0f ms behind the game from now on\n",
                 static_cast<double>(output->stream_->figures().latency) * 1000 / con::kPitHz);
  }
}

}  // namespace realtime
