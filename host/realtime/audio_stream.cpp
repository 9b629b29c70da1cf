#include "host/realtime/audio_stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "host/audio/square_wave.h"

namespace realtime {

namespace {

// Offsets beyond this (a stall of the machine, a sound server waking its
// sink) restart the timeline where it should be instead of catching up
// slowly.
constexpr double kJumpOffset_s = 0.05;
// After a restart, sound not yet sent plays late rather than not at all, but
// never more than this far behind the one delay: beyond it (a machine
// suspended, a server gone for seconds) the oldest sound is skipped. A sound
// server waking its sink holds the samples back about two seconds.
constexpr double kLongestCatchUp_s = 4;
// A delay grown for late events covers them and this much more.
constexpr double kGrowthSlack_s = 0.002;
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
double seconds(double clocks) {
  return clocks / static_cast<double>(con::kPitHz);
}

}  // namespace

AudioStream::AudioStream(double gain, Sound sound, std::function<con::Clocks()> clock,
                         con::Clocks latency)
    : clock_(std::move(clock)),
      firstLatency_(latency),
      latency_(latency),
      muted_(sound == Sound::Muted),
      latencyNow_(latency),
      wantedLatency_(latency),
      wave_(std::make_unique<audio::SquareWave>(gain)),
      level_(sound == Sound::Muted ? 0 : 1) {
  figures_.latency = latency_;
  figures_.level = level_.level();
  // Room for seconds of the busiest timeline, so that a stall of the device
  // does not make the callback allocate as the events pile up.
  pending_.reserve(4096);
  taken_.reserve(4096);
  kept_.reserve(4096);
}

AudioStream::~AudioStream() = default;

void AudioStream::toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t) {
  std::lock_guard lock(mutex_);
  pending_.push_back({at, divisor});
  if (countFigures_)
    figures_.leastEventMargin = std::min(
        figures_.leastEventMargin, static_cast<con::Clocks>(static_cast<double>(at) - sentUpTo_));
  askForTime(at);
}

void AudioStream::playerStopped(con::Clocks at) {
  std::lock_guard lock(mutex_);
  pending_.push_back({at, 0});
  askForTime(at);
}

void AudioStream::askForTime(con::Clocks at) {
  // Only against a timeline at its steady pace: before it is placed, or
  // just after a restart, the samples say nothing of the events' lateness.
  if (!steady_) return;
  const double late = sentUpTo_ - static_cast<double>(at);
  if (late <= 0) return;
  // As late again, and a little more, would still be in time.
  const double slack = kGrowthSlack_s * static_cast<double>(con::kPitHz);
  const double most = kLongestGrowth_s * static_cast<double>(con::kPitHz);
  wantedLatency_ =
      std::max(wantedLatency_, std::min(firstLatency_ + static_cast<con::Clocks>(most),
                                        latencyNow_ + static_cast<con::Clocks>(late + slack)));
}

bool AudioStream::delayGrew() {
  const bool grew = grew_;
  grew_ = false;
  return grew;
}

AudioFigures AudioStream::figures() const {
  std::lock_guard lock(mutex_);
  return figures_;
}

bool AudioStream::waitUntilSettled(double seconds) {
  std::unique_lock lock(mutex_);
  return settledCv_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return settled_; });
}

void AudioStream::startWindow(con::Clocks at) {
  windowStart_ = at;
  windowEmpty_ = true;
}

void AudioStream::endWindow(con::Clocks at) {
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
  const bool quiet = wave_->silent() && keptHead_ == kept_.size();
  if (quiet && std::abs(seconds(envelope)) > kReanchorOffset_s) {
    wave_->shiftBy(envelope);
    firstEnvelope_ -= envelope;  // the offsets seen so far, as if moved too
    left = 0;
    std::lock_guard lock(mutex_);
    ++figures_.reanchors;
  }
  lastEnvelope_ = left;  // the offset still there after a move
  envelopeKnown_ = true;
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

con::Clocks AudioStream::firstAudibleKept() const {
  for (std::size_t i = keptHead_; i < kept_.size(); ++i)
    if (kept_[i].divisor >= audio::kLowestAudibleDivisor) return kept_[i].at;
  return con::kNever;
}

void AudioStream::feedBefore(double clock) {
  while (keptHead_ < kept_.size() && static_cast<double>(kept_[keptHead_].at) < clock) {
    const Event& e = kept_[keptHead_++];
    if (e.divisor != 0) {
      wave_->toneStarted(e.at, e.divisor);
      // A start played late after a restart counts in the catch-up's figure.
      if (!behind_) unsentStarts_.push_back(e.at);
    } else {
      wave_->playerStopped(e.at);
    }
  }
}

bool AudioStream::catchUp(double target) {
  const double reached = wave_->reached();
  // As far as the timeline may go at once: through silence to the target,
  // but not past the next sound to play, nor into a tone sounding now.
  double to = target;
  if (!wave_->silent())
    to = reached;
  else
    to = std::min(to, static_cast<double>(firstAudibleKept()));
  const double longest = kLongestCatchUp_s * static_cast<double>(con::kPitHz);
  to = std::max(to, target - longest);
  if (to > reached) {
    behind_ = true;  // what is skipped is not sound to start late
    feedBefore(to);
    wave_->jumpTo(to);
  }
  const double behindBy = target - std::max(to, reached);
  if (behindBy <= 0) return true;
  std::lock_guard lock(mutex_);
  figures_.longestCatchUp =
      std::max(figures_.longestCatchUp, static_cast<con::Clocks>(std::ceil(behindBy)));
  return false;
}

void AudioStream::restart(double target) {
  if (!rateKnown_) firstEnvelopeTaken_ = false;  // the offsets before say nothing now
  if (target <= wave_->reached()) {
    // Ahead (the device took samples faster than time passed): what was
    // rendered stays, and the timeline pauses until the clock catches up.
    wave_->jumpTo(target);
    behind_ = false;
    return;
  }
  behind_ = !catchUp(target);
  if (behind_) {
    std::lock_guard lock(mutex_);
    ++figures_.catchUps;
  }
}

void AudioStream::fill(float* out, std::size_t count) {
  // The two lists trade places, so that neither allocates once both have grown.
  taken_.clear();
  {
    std::lock_guard lock(mutex_);
    taken_.swap(pending_);
    if (wantedLatency_ > latency_) {
      // Behind by as much more: the next silence moves the timeline there.
      latency_ = wantedLatency_;
      latencyNow_ = latency_;
      figures_.latency = latency_;
      grew_ = true;
    }
  }
  kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(keptHead_));
  keptHead_ = 0;
  kept_.insert(kept_.end(), taken_.begin(), taken_.end());

  const con::Clocks calledAt = clock_();
  if (firstCallbackAt_ < 0) firstCallbackAt_ = calledAt;
  const double elapsed_s = seconds(static_cast<double>(calledAt - firstCallbackAt_));
  const auto target = static_cast<double>(calledAt - latency_);
  const double offset = target - wave_->clockOfNextSample();
  bool restarted = false, moved = false;
  if (!playing_ || (!behind_ && std::abs(seconds(offset)) > kJumpOffset_s)) {
    restart(target);
    restarted = playing_;  // the first callback only places the timeline
    playing_ = true;
    moved = true;
    startWindow(calledAt);
  } else if (behind_) {
    // Sound that was not sent at the restart plays late; in the first
    // silence after it the timeline is back at its one delay.
    behind_ = !catchUp(target);
    moved = true;
    if (!behind_) startWindow(calledAt);
  }
  double lateness_ms = -1;
  if (!moved) {
    if (envelopeKnown_) lateness_ms = std::max(0.0, seconds(offset - lastEnvelope_) * 1000);
    if (windowEmpty_ || offset < windowLowest_) windowLowest_ = offset;
    windowEmpty_ = false;
    if (seconds(static_cast<double>(calledAt - windowStart_)) >= kWindow_s) endWindow(calledAt);
  }
  const double horizon = wave_->clockNeededFor(count);
  feedBefore(horizon);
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
  sentUpTo_ = wave_->reached();
  steady_ = !moved && rateKnown_;
  countFigures_ = elapsed_s > kSettling_s;
  ++figures_.callbacks;
  figures_.lateEvents = wave_->lateEvents();
  if (restarted) ++figures_.jumps;
  if (elapsed_s > kSettling_s && !moved) {
    figures_.worstOffset =
        std::max(figures_.worstOffset, static_cast<con::Clocks>(std::abs(offset)));
    if (lateness_ms >= 0) figures_.callbackLateness.add(lateness_ms);
  }
  figures_.worstStartDelay = std::max(figures_.worstStartDelay, worstStart);
  figures_.deviceRate = 1 / (1 + learned_);
  figures_.level = level_.level();
}

}  // namespace realtime
