#include "tools/sound_check/play.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "host/realtime/real_clock_host.h"

namespace sound_check {

namespace {

using con::Clocks;
using con::kPitHz;

// console.tone()'s conversions: the divisor is 1193180 / frequency, the
// silent tone's divisor 18; a duration of u / 22 gives u + u / 2 tone ticks.
constexpr std::int32_t kDivisorDividend = 1193180;
constexpr std::uint16_t kSilentDivisor = 18;
constexpr int kLowestFrequency_Hz = 37;
constexpr float kUnitsPerDuration = 22;

void rest(con::Console& console, con::Host& host, int ms) {
  console.sleepUntil(host.now() + con::clocksFromMs(ms), con::WaitReason::Pace);
}

// One round of the games' kinds of tones: after a silence (the player starts
// at any moment against the device's callbacks), back to back, one-tick
// tones, and a tone cut short.
void playRound(con::Console& console, con::Host& host) {
  rest(console, host, 300);
  console.tone(3000, 2);  // the dodging game's tone after its title key
  rest(console, host, 400);
  for (int i = 0; i < 6; ++i) {
    console.tone(500, 0.1f);
    rest(console, host, 37 + 13 * i);
  }
  console.tone(500, 1);
  console.tone(4000, 1);
  rest(console, host, 200);
  for (const int y : {150, 120, 90, 60, 30})
    console.tone(static_cast<std::int16_t>(10000 / y), 0.03f);
  rest(console, host, 150);
  for (const int x : {100, 140, 180}) console.tone(static_cast<std::int16_t>(50 * x), 0.2f);
  rest(console, host, 250);
  for (int i = 0; i < 3; ++i) {
    console.tone(9000, 0.1f);
    console.tone(500, 0.1f);
  }
  rest(console, host, 150);
  console.tone(1500, 2);
  rest(console, host, 50);
  console.tone(440, 0);  // cut short
  rest(console, host, 300);
}

// Tones back to back, never a silence between them: 500 and 3000 Hz a tick
// each in turn, the hardest case for keeping the samples at the ticks (the
// timeline can only be moved slowly while a tone sounds).
void playBackToBack(con::Console& console, con::Host& host, Clocks end) {
  for (int n = 0; host.now() < end; ++n) console.tone(n % 2 ? 500 : 3000, 1);
  console.tone(0, 0);
}

struct Replayed {
  ToneCall call;
  std::int64_t tick;  // of the tone log
  bool afterSilence;  // the player had stopped: the call waits for its tick
};

// The tone log's events as the calls that make them. A start right after
// another follows it in the queue, as the game's did; one after a stop
// waits for its tick; a stop other than the queue running dry (a tone cut
// short) is a tone() of duration 0 at its tick.
std::vector<Replayed> callsOf(const std::vector<LoggedEvent>& events, const std::string& path) {
  std::vector<Replayed> calls;
  bool playing = false;
  std::int64_t endsAt = 0;
  for (const LoggedEvent& e : events) {
    const std::string where = path + ":" + std::to_string(e.line);
    if (e.divisor == 0) {
      if (playing && e.tick != endsAt) calls.push_back({{0, 0}, e.tick, true});
      playing = false;
      continue;
    }
    calls.push_back({toneCallFor(e.divisor, e.length, where), e.tick, !playing});
    playing = true;
    endsAt = e.tick + e.length;
  }
  return calls;
}

// Plays the calls once, the first one `lead` from now.
void playCalls(con::Console& console, con::Host& host, const std::vector<Replayed>& calls,
               Clocks lead) {
  const Clocks origin = host.now() + lead - calls.front().tick * con::kToneTickClocks;
  for (const Replayed& r : calls) {
    if (r.afterSilence)
      console.sleepUntil(origin + r.tick * con::kToneTickClocks, con::WaitReason::Pace);
    console.tone(r.call.frequency, r.call.duration);
  }
}

}  // namespace

ToneCall toneCallFor(std::uint16_t divisor, std::uint16_t length, const std::string& where) {
  ToneCall call{0, 0};
  if (divisor != kSilentDivisor) {
    const std::int32_t f = kDivisorDividend / divisor;
    if (f < kLowestFrequency_Hz || f > 32767 || kDivisorDividend / f != divisor)
      throw BadInput{where + ": divisor " + std::to_string(divisor) +
                     " is no frequency's that tone() takes"};
    call.frequency = static_cast<std::int16_t>(f);
  }
  const int guess = 2 * length / 3;
  for (int units = std::max(1, guess - 2); units <= guess + 2; ++units) {
    if (std::min(units + units / 2, 65535) != length) continue;
    call.duration = static_cast<float>(units) / kUnitsPerDuration;
    if (std::nearbyint(kUnitsPerDuration * call.duration) == static_cast<float>(units)) return call;
  }
  throw BadInput{where + ": length " + std::to_string(length) +
                 " is no duration's that tone() takes"};
}

int play(const PlayOptions& options) {
  std::vector<Replayed> calls;
  if (!options.toneLog.empty()) {
    calls = callsOf(readToneLog(options.toneLog), options.toneLog);
    if (calls.empty()) throw BadInput{options.toneLog + ": no tones"};
  }
  realtime::RealClockHost host(
      100, realtime::Sound::On, [] {}, nullptr);
  host.keepSpeakerLog();
  con::Console console(host, {"SOUNDCHECK ", true});
  host.attach(console);
  const Clocks end = host.now() + static_cast<Clocks>(options.seconds * double(kPitHz));
  if (!calls.empty()) {
    // Each round after a rest, as after the silence before a game's first
    // sound; the last ends with a rest for the sound to die away.
    do playCalls(console, host, calls, con::clocksFromMs(300));
    while (host.now() < end);
    rest(console, host, 300);
  } else if (options.backToBack) {
    playRound(console, host);  // a start like the games'
    playBackToBack(console, host, end);
    playRound(console, host);
  } else {
    do playRound(console, host);
    while (host.now() < end);
  }
  host.detach();
  const realtime::AudioFigures f = host.audio().figures();
  std::printf(
      "played %.1f s: %lld callbacks, device rate %.5f x 48 kHz, latency %.2f ms, %lld late"
      " events, %lld restarts, %lld silent moves to the device's pace\n",
      double(host.now()) / double(kPitHz), static_cast<long long>(f.callbacks), f.deviceRate,
      double(f.latency) * 1000 / double(kPitHz), static_cast<long long>(f.lateEvents),
      static_cast<long long>(f.jumps), static_cast<long long>(f.reanchors));
  std::string writeError;
  const bool written = host.writeSpeakerLog(options.log, writeError);
  if (!written || !f.deviceOpen) {
    std::fprintf(
        stderr, "sound-check: %s\n",
        f.deviceOpen ? (options.log + ": cannot write the log").c_str() : "no audio device");
    return 1;
  }
  return 0;
}

}  // namespace sound_check
