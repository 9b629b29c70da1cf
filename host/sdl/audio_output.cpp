#include "host/sdl/audio_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/audio/square_wave.h"

namespace sdlhost {

namespace {

// About 512 samples (10.7 ms) per callback: short enough for a prompt start.
constexpr int kCallbackSamples = 512;
// The timeline plays this far behind the host's clock on top of one callback's
// worth of samples (and the taps of the band-limited step), so that every
// event of a callback's samples has happened before the callback runs, even
// when it comes a little late.
constexpr double kLatencyMargin_s = 0.004;
// Offsets beyond this (a stall of the machine, the first callback) restart
// the timeline where it should be instead of catching up slowly.
constexpr double kJumpOffset_s = 0.05;
// The rate correction, from the offset between the samples sent and where
// the timeline should be (the buffer's fill, as the host's clock sees it): a
// proportional part, per second of offset the timeline runs this much faster
// or slower, and an integral part that learns the device's own rate, per
// second of offset per second. Together they settle within a few seconds
// without overshoot. On a real device, whose clock is off by parts per
// million, the correction stays far below what anyone hears (an offset of
// 0.2 ms changes the pitch by 0.02 %); SDL's dummy driver takes its samples
// several percent fast, and the loop follows it too. The offset is smoothed
// over callbacks so that their jitter does not warble the pitch.
constexpr double kCorrectionPerSecond = 1.0;
constexpr double kLearningPerSecond2 = 0.5;
constexpr double kMostCorrection = 0.1;
constexpr double kOffsetSmoothing = 0.05;
// Offsets count in the figures from then on.
constexpr double kSettling_s = 10;

}  // namespace

AudioOutput::AudioOutput(int volume, bool mute, std::function<con::Clocks()> clock)
    : clock_(std::move(clock)),
      muted_(mute),
      wave_(std::make_unique<audio::SquareWave>(audio::gainOf(volume, false))),
      level_(mute ? 0 : 1) {
  figures_.level = level_.level();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "no audio (%s): playing silently\n", SDL_GetError());
    return;
  }
  subsystemUp_ = true;
  SDL_AudioSpec want{};
  want.freq = audio::kSampleRate_Hz;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kCallbackSamples;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes, so the
  // timeline is always rendered at 48 kHz mono.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "no audio device (%s): playing silently\n", SDL_GetError());
    return;
  }
  const double perCallback_s =
      static_cast<double>(have.samples + audio::kSampleRate_Hz / 1000) / audio::kSampleRate_Hz;
  latency_ = static_cast<con::Clocks>((perCallback_s + kLatencyMargin_s) * con::kPitHz);
  {
    std::lock_guard lock(mutex_);
    figures_.deviceOpen = true;
    figures_.latency = latency_;
  }
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
  if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t) {
  if (device_ == 0) return;
  std::lock_guard lock(mutex_);
  pending_.push_back({at, divisor});
}

void AudioOutput::playerStopped(con::Clocks at) {
  if (device_ == 0) return;
  std::lock_guard lock(mutex_);
  pending_.push_back({at, 0});
}

AudioFigures AudioOutput::figures() const {
  std::lock_guard lock(mutex_);
  return figures_;
}

void AudioOutput::callback(void* self, Uint8* stream, int bytes) {
  static_cast<AudioOutput*>(self)->fill(reinterpret_cast<float*>(stream),
                                        static_cast<std::size_t>(bytes) / sizeof(float));
}

void AudioOutput::fill(float* out, std::size_t count) {
  // The two lists trade places, so that neither allocates once both have grown.
  taken_.clear();
  {
    std::lock_guard lock(mutex_);
    taken_.swap(pending_);
  }
  const con::Clocks calledAt = clock_();
  if (firstCallbackAt_ < 0) firstCallbackAt_ = calledAt;
  const double elapsed_s = static_cast<double>(calledAt - firstCallbackAt_) / con::kPitHz;
  const auto target = static_cast<double>(calledAt - latency_);
  const double offset = target - wave_->clockOfNextSample();
  bool jumped = false;
  if (!playing_ || std::abs(offset) > kJumpOffset_s * con::kPitHz) {
    wave_->jumpTo(target);
    smoothedOffset_ = 0;
    playing_ = true;
    jumped = true;
  } else {
    smoothedOffset_ += kOffsetSmoothing * (offset - smoothedOffset_);
    const double offset_s = smoothedOffset_ / con::kPitHz;
    const double interval_s = static_cast<double>(count) / audio::kSampleRate_Hz;
    learned_ = std::clamp(learned_ + kLearningPerSecond2 * offset_s * interval_s, -kMostCorrection,
                          kMostCorrection);
    const double correction =
        std::clamp(offset_s * kCorrectionPerSecond + learned_, -kMostCorrection, kMostCorrection);
    wave_->setSamplesPerClock(audio::kSamplesPerClock / (1 + correction));
  }
  for (const Event& e : taken_) {
    if (e.divisor != 0) {
      wave_->toneStarted(e.at, e.divisor);
      unsentStarts_.push_back(e.at);
    } else {
      wave_->playerStopped(e.at);
    }
  }
  const double horizon = wave_->clockNeededFor(count);
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(count - done, audio::SquareWave::kMaxChunk);
    wave_->render(out + done, n);
    done += n;
  }
  level_.setTarget(muted_.load(std::memory_order_relaxed) ? 0 : 1);
  level_.apply(out, count);
  const con::Clocks now = clock_();
  con::Clocks worstStart = 0;
  while (!unsentStarts_.empty() && static_cast<double>(unsentStarts_.front()) < horizon) {
    worstStart = std::max(worstStart, now - unsentStarts_.front());
    unsentStarts_.pop_front();
  }
  std::lock_guard lock(mutex_);
  ++figures_.callbacks;
  figures_.lateEvents = wave_->lateEvents();
  if (jumped && figures_.callbacks > 1) ++figures_.jumps;
  // Offsets count once the rate is known and a second has settled them.
  if (elapsed_s > kSettling_s) {
    figures_.worstOffset =
        std::max(figures_.worstOffset, static_cast<con::Clocks>(std::abs(offset)));
    figures_.worstSmoothedOffset =
        std::max(figures_.worstSmoothedOffset, static_cast<con::Clocks>(std::abs(smoothedOffset_)));
  }
  figures_.worstStartDelay = std::max(figures_.worstStartDelay, worstStart);
  figures_.deviceRate = 1 / (1 + learned_);
  figures_.level = level_.level();
}

}  // namespace sdlhost
