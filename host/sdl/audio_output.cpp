#include "host/sdl/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/audio/square_wave.h"

namespace sdlhost {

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
// Offsets beyond this (a stall of the machine, a sound server waking its
// sink) restart the timeline where it should be instead of catching up.
constexpr double kJumpOffset_s = 0.05;
// Where the samples should be is learned from windows of callbacks, never
// from one: a callback that runs late (the machine busy) or early (a server
// filling its buffer) says nothing of the device's pace, and following it
// would warble the pitch. A window's lowest offset is its envelope.
constexpr double kWindow_s = 0.2;
// Between tones the timeline is moved to the envelope outright (nothing
// sounds, so nobody hears it) once it is this far off.
constexpr double kReanchorOffset_s = 0.0002;
// While a tone sounds, a slow correction: per second of offset the timeline
// runs 1 / phaseTime faster or slower, and the rate learned grows by
// 1 / rateTime^2 per second of offset and second (critically damped). On a
// device with a real clock, slow: the envelope's noise (tens of microseconds)
// moves the pitch by far less than anyone hears. SDL's dummy and disk drivers
// keep no clock: they take their samples about 5 % fast, by a rate that
// wanders with the machine's load, and are followed closely instead.
constexpr double kPhaseTime_s = 4;
constexpr double kRateTime_s = 8;
constexpr double kClosePhaseTime_s = 0.4;
constexpr double kCloseRateTime_s = 0.8;
constexpr double kMostCorrection = 0.1;
// Under a real clock the slow correction never moves the pitch by more than
// this (seven hundredths of a percent), not even after a stall of the machine
// has set the device's pace back by milliseconds: the next silence moves the
// timeline the rest of the way.
constexpr double kMostSlowCorrection = 0.0007;
// A device's crystal is off by parts per million, a sound server's pace by a
// few hundred (PulseAudio's null sink took 512-sample callbacks' samples
// 250 ppm fast, as blocks of 128 samples timed as 2666 us would; 768-sample
// ones at its exact rate); and just after a server has started its sink, its
// pace settles for a second or so, which can make the first estimate off by
// a percent. Below this the first estimate is taken for that, and the slow
// correction learns the rate; the dummy and disk drivers' 6 % are followed
// closely from the first estimate on.
constexpr double kExactRate = 0.02;
// The constructor's wait for a steady pace, at the most.
constexpr double kLongestSettling_s = 1.5;
// Offsets count in the figures from then on.
constexpr double kSettling_s = 10;

double seconds(double clocks) {
  return clocks / static_cast<double>(con::kPitHz);
}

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
  want.samples = static_cast<Uint16>(callbackSamplesFor(SDL_GetCurrentAudioDriver()));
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
  // The first window of a steady pace places the timeline; a sound server
  // may hold its first callbacks back meanwhile (a null sink waking up takes
  // up to a second), and a tone played before would be lost in the jump.
  std::unique_lock lock(mutex_);
  settledCv_.wait_for(lock, std::chrono::duration<double>(kLongestSettling_s),
                      [&] { return settled_; });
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

void AudioOutput::startWindow(con::Clocks at) {
  windowStart_ = at;
  windowEmpty_ = true;
}

void AudioOutput::endWindow(con::Clocks at) {
  const double envelope = windowLowest_;
  const double window_s = seconds(static_cast<double>(at - windowStart_));
  double left = envelope;  // what the correction below still has to take up
  if (!rateKnown_) {
    // The first estimate of the rate: how fast the envelope moved from the
    // first window to the second, under the correction then applied.
    if (!firstEnvelopeTaken_) {
      firstEnvelopeTaken_ = true;
      firstEnvelope_ = envelope;
      firstEnvelopeAt_ = at;
    } else {
      // The timeline ran (1 + correction) times as fast as 48 kHz samples
      // would take it; the envelope says by how much that fell short.
      const double drift = (envelope - firstEnvelope_) / static_cast<double>(at - firstEnvelopeAt_);
      const double needed = (1 + correction_) / (1 - drift) - 1;
      followClosely_ = std::abs(needed) >= kExactRate;
      learned_ = followClosely_ ? std::clamp(needed, -kMostCorrection, kMostCorrection) : 0;
      rateKnown_ = true;
    }
  } else {
    const double rateTime_s = followClosely_ ? kCloseRateTime_s : kRateTime_s;
    const double mostLearned = followClosely_ ? kMostCorrection : kMostSlowCorrection;
    learned_ = std::clamp(learned_ + seconds(envelope) * window_s / (rateTime_s * rateTime_s),
                          -mostLearned, mostLearned);
  }
  if (wave_->silent() && std::abs(seconds(envelope)) > kReanchorOffset_s) {
    wave_->shiftBy(envelope);
    firstEnvelope_ -= envelope;  // the offsets seen so far, as if moved too
    left = 0;
    std::lock_guard lock(mutex_);
    ++figures_.reanchors;
  }
  const double phaseTime_s = followClosely_ ? kClosePhaseTime_s : kPhaseTime_s;
  const double most = followClosely_ ? kMostCorrection : kMostSlowCorrection;
  correction_ = std::clamp(seconds(left) / phaseTime_s + learned_, -most, most);
  wave_->setSamplesPerClock(audio::kSamplesPerClock / (1 + correction_));
  {
    std::lock_guard lock(mutex_);
    if (seconds(static_cast<double>(at - firstCallbackAt_)) > kSettling_s && left != 0)
      figures_.worstEnvelopeOffset =
          std::max(figures_.worstEnvelopeOffset, static_cast<con::Clocks>(std::abs(envelope)));
    if (!settled_) {
      settled_ = true;
      settledCv_.notify_all();
    }
  }
  startWindow(at);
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
  const double elapsed_s = seconds(static_cast<double>(calledAt - firstCallbackAt_));
  const auto target = static_cast<double>(calledAt - latency_);
  const double offset = target - wave_->clockOfNextSample();
  bool jumped = false;
  if (!playing_ || std::abs(seconds(offset)) > kJumpOffset_s) {
    wave_->jumpTo(target);
    playing_ = true;
    jumped = true;
    startWindow(calledAt);
  }
  for (const Event& e : taken_) {
    if (e.divisor != 0) {
      wave_->toneStarted(e.at, e.divisor);
      unsentStarts_.push_back(e.at);
    } else {
      wave_->playerStopped(e.at);
    }
  }
  if (!jumped) {
    if (windowEmpty_ || offset < windowLowest_) windowLowest_ = offset;
    windowEmpty_ = false;
    if (seconds(static_cast<double>(calledAt - windowStart_)) >= kWindow_s) endWindow(calledAt);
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
  if (elapsed_s > kSettling_s && !jumped)
    figures_.worstOffset =
        std::max(figures_.worstOffset, static_cast<con::Clocks>(std::abs(offset)));
  figures_.worstStartDelay = std::max(figures_.worstStartDelay, worstStart);
  figures_.deviceRate = 1 / (1 + learned_);
  figures_.level = level_.level();
}

}  // namespace sdlhost
