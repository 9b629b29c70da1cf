#include "host/web/web_speaker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/audio/band_limited_step.h"
#include "host/web/page.h"

namespace web {

namespace {

// The one delay from the host's clock to the audio clock: a rest while a
// tone sounds lasts at most kRenderTurn, the browser's timers fire up to a
// few milliseconds late, and the buffer then still has to reach the audio
// thread before its time. Short enough that a key's sound follows the key
// at once.
constexpr double kSoundDelay_ms = 80;
// While sound plays the program rests at most this long between two
// renderings, so that each buffer is handed over well inside the delay.
constexpr con::Clocks kRenderTurn = con::clocksFromMs(20);
// How long the output's moments are watched before the first of them sets
// how long after its time a sample is heard: the output's first moments,
// as it starts, can be off.
constexpr con::Clocks kReferenceWindow = con::clocksFromMs(200);
// Below this a buffer is silence (a third of the WAV's least step): it is
// rendered, to keep the time, but not scheduled.
constexpr float kSilence = 1e-5F;

bool silentChunk(const std::vector<float>& samples) {
  return std::all_of(samples.begin(), samples.end(),
                     [](float s) { return std::fabs(s) < kSilence; });
}

}  // namespace

WebSpeaker::WebSpeaker(PageSound sound, int volume, audio::Sound heard, double clockStart_ms)
    : state_(sound == PageSound::Muted ? State::Muted : State::Waiting),
      clockStart_ms_(clockStart_ms),
      heard_(heard),
      wave_(audio::gainOf(volume, audio::Sound::On)),
      firstDelay_(con::clocksFromUs(static_cast<std::int64_t>(kSoundDelay_ms * 1000))),
      delay_(firstDelay_),
      delayInSilence_(firstDelay_) {}

void WebSpeaker::start(con::Clocks now) {
  if (state_ != State::Waiting || heard_ == audio::Sound::Muted) return;
  renderUpTo(now);
  // The sample the host's clock shows now plays one delay later on the
  // audio clock, on a whole frame so that the buffers sit back to back.
  const double sampleNow = static_cast<double>(now) * audio::kSamplesPerClock;
  const std::optional<double> audioNow_s = page::openSound(audio::kSampleRate_Hz, sampleNow);
  if (!audioNow_s) {
    state_ = State::Muted;
    return;
  }
  const double frameNow = (*audioNow_s + kSoundDelay_ms / 1000.0) * audio::kSampleRate_Hz;
  frameOfSample0_ = std::llround(frameNow - sampleNow);
  state_ = State::Playing;
}

double WebSpeaker::clockOfSample(double sample) const {
  return wave_.clockOfNextSample() +
         (sample - static_cast<double>(wave_.samplesRendered())) / samplesPerClock_;
}

WebSpeaker::Move WebSpeaker::followAudioClock(con::Clocks now) {
  const std::optional<page::AudioMoment> moment = page::audioMoment();
  if (!moment) return Move::None;
  const auto heardAt = static_cast<double>(
      con::clocksFromUs(std::llround((moment->heard_ms - clockStart_ms_) * 1000)));
  const double heardAfter =
      heardAt - clockOfSample(moment->frame - static_cast<double>(frameOfSample0_));
  if (!heardAfterKnown_) {
    if (referenceWindowEnd_ == 0) {
      referenceWindowEnd_ = now + kReferenceWindow;
      heardAfterAtStart_ = heardAfter;
    }
    heardAfterAtStart_ = std::min(heardAfterAtStart_, heardAfter);
    if (now < referenceWindowEnd_) return Move::None;
    heardAfterKnown_ = true;
    follower_.startWindow(now);
    return Move::None;
  }
  // Heard later than it should be: above 0, as the window's offsets are.
  const double offset =
      heardAfter - (heardAfterAtStart_ + static_cast<double>(delay_ - firstDelay_));
  if (!follower_.take(now, offset)) return Move::None;
  const audio::Timeline timeline =
      wave_.silent() ? audio::Timeline::Silent : audio::Timeline::Sounding;
  const audio::RateFollower::WindowEnd end = follower_.endWindow(now, timeline);
  if (end.shift != 0) {
    wave_.shiftBy(end.shift);
    ++figures_.moves;
  }
  if (timeline == audio::Timeline::Silent) delayInSilence_ = delay_;
  samplesPerClock_ = audio::kSamplesPerClock / (1 + end.correction);
  wave_.setSamplesPerClock(samplesPerClock_);
  ++figures_.windows;
  figures_.lastOffset_ms = end.envelope * 1000 / con::kPitHz;
  return end.shift != 0 ? Move::Moved : Move::None;
}

WebSpeaker::Figures WebSpeaker::figures() const {
  Figures f = figures_;
  f.outputRate = follower_.outputRate();
  f.delay_ms = static_cast<double>(delay_) * 1000 / con::kPitHz;
  return f;
}

con::Clocks WebSpeaker::renderUpTo(con::Clocks now) {
  if (state_ == State::Muted) return con::kNever;
  const Move move = state_ == State::Playing ? followAudioClock(now) : Move::None;
  const auto reach = static_cast<double>(now);
  std::vector<float> samples;
  for (;;) {
    // The samples whose every tap lies before `now`.
    const double room = (reach - wave_.clockOfNextSample()) * samplesPerClock_ -
                        audio::BandLimitedStep::kHalfTaps - 1;
    if (room < 1) break;
    auto count = std::min(audio::SquareWave::kMaxChunk, static_cast<std::size_t>(room));
    while (count > 0 && wave_.clockNeededFor(count) > reach) --count;
    if (count == 0) break;
    const std::int64_t first = wave_.samplesRendered();
    samples.resize(count);
    wave_.render(samples.data(), count);
    sounding_ = !silentChunk(samples);
    if (state_ == State::Playing && sounding_ && heard_ == audio::Sound::On) {
      const std::int64_t atFrame = first + frameOfSample0_;
      // Come too late to play at its time: it plays at once, and the delay
      // grows so that sound as late as this is in time from the next silence.
      // Not the buffers right after a move, which take the timeline on to
      // where the move put it: the first of them begins where the last buffer
      // before the move ended, late as that was.
      const double lateFrames = page::audioFrameNow() - static_cast<double>(atFrame);
      if (move == Move::None)
        delay_ =
            audio::grownDelay(firstDelay_, delayInSilence_, delay_, lateFrames / samplesPerClock_);
      page::playSound(samples.data(), count, first, atFrame);
    }
  }
  // A tone, or what the last one leaves ringing, still to be heard.
  if (state_ == State::Playing && (!wave_.silent() || sounding_)) return now + kRenderTurn;
  return con::kNever;
}

void WebSpeaker::toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t) {
  if (state_ == State::Muted) return;
  // The last moment to move the timeline before this tone: a program
  // resting long in a silence (a title waiting for its key) gave the
  // follower no moments since.
  if (state_ == State::Playing && wave_.silent()) followAudioClock(at);
  wave_.toneStarted(at, divisor);
}

void WebSpeaker::playerStopped(con::Clocks at) {
  if (state_ != State::Muted) wave_.playerStopped(at);
}

}  // namespace web
