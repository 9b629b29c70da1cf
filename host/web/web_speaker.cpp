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
// Below this a buffer is silence (a third of the WAV's least step): it is
// rendered, to keep the time, but not scheduled.
constexpr float kSilence = 1e-5F;

bool silentChunk(const std::vector<float>& samples) {
  return std::all_of(samples.begin(), samples.end(),
                     [](float s) { return std::fabs(s) < kSilence; });
}

}  // namespace

WebSpeaker::WebSpeaker(PageSound sound, int volume, audio::Sound heard)
    : state_(sound == PageSound::Muted ? State::Muted : State::Waiting),
      heard_(heard),
      wave_(audio::gainOf(volume, audio::Sound::On)) {}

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

con::Clocks WebSpeaker::renderUpTo(con::Clocks now) {
  if (state_ == State::Muted) return con::kNever;
  const auto reach = static_cast<double>(now);
  std::vector<float> samples;
  for (;;) {
    // The samples whose every tap lies before `now`.
    const double room = (reach - wave_.clockOfNextSample()) * audio::kSamplesPerClock -
                        audio::BandLimitedStep::kHalfTaps - 1;
    if (room < 1) break;
    auto count = std::min(audio::SquareWave::kMaxChunk, static_cast<std::size_t>(room));
    while (count > 0 && wave_.clockNeededFor(count) > reach) --count;
    if (count == 0) break;
    const std::int64_t first = wave_.samplesRendered();
    samples.resize(count);
    wave_.render(samples.data(), count);
    sounding_ = !silentChunk(samples);
    if (state_ == State::Playing && sounding_ && heard_ == audio::Sound::On)
      page::playSound(samples.data(), count, first, first + frameOfSample0_);
  }
  // A tone, or what the last one leaves ringing, still to be heard.
  if (state_ == State::Playing && (!wave_.silent() || sounding_)) return now + kRenderTurn;
  return con::kNever;
}

void WebSpeaker::toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t) {
  if (state_ != State::Muted) wave_.toneStarted(at, divisor);
}

void WebSpeaker::playerStopped(con::Clocks at) {
  if (state_ != State::Muted) wave_.playerStopped(at);
}

}  // namespace web
