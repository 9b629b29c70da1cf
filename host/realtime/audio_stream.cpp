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
  wantedLatency_ = audio::grownDelay(firstLatency_, latencyNow_, wantedLatency_,
                                     sentUpTo_ - static_cast<double>(at));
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

void AudioStream::endWindow(con::Clocks at) {
  const audio::Timeline timeline = wave_->silent() && keptHead_ == kept_.size()
                                       ? audio::Timeline::Silent
                                       : audio::Timeline::Sounding;
  const audio::RateFollower::WindowEnd end = follower_.endWindow(at, timeline);
  if (end.shift != 0) {
    wave_->shiftBy(end.shift);
    std::lock_guard lock(mutex_);
    ++figures_.reanchors;
  }
  wave_->setSamplesPerClock(audio::kSamplesPerClock / (1 + end.correction));
  std::lock_guard lock(mutex_);
  if (seconds(static_cast<double>(at - firstCallbackAt_)) > kSettling_s && end.shift == 0 &&
      end.envelope != 0)
    figures_.worstEnvelopeOffset =
        std::max(figures_.worstEnvelopeOffset, static_cast<con::Clocks>(std::abs(end.envelope)));
  if (!settled_) {
    settled_ = true;
    settledCv_.notify_all();
  }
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
  follower_.forgetFirstEstimate();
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
    follower_.startWindow(calledAt);
  } else if (behind_) {
    // Sound that was not sent at the restart plays late; in the first
    // silence after it the timeline is back at its one delay.
    behind_ = !catchUp(target);
    moved = true;
    if (!behind_) follower_.startWindow(calledAt);
  }
  double lateness_ms = -1;
  if (!moved) {
    if (follower_.envelopeKnown())
      lateness_ms = std::max(0.0, seconds(offset - follower_.lastEnvelope()) * 1000);
    if (follower_.take(calledAt, offset)) endWindow(calledAt);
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
  steady_ = !moved && follower_.rateKnown();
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
  figures_.deviceRate = follower_.outputRate();
  figures_.level = level_.level();
}

}  // namespace realtime
