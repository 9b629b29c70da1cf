// sound-check: plays a scripted run of tones through the window's sound (the
// real tone clock and SDL audio output, on the real clock) and checks a
// recording of what the device played against it.
//
//   sound-check play [--seconds N] [--back-to-back] LOG
//                                          plays the run (at least N seconds,
//                                          3 by default; --back-to-back: tones
//                                          with no silence between them, a
//                                          round of the games' tones before
//                                          and after), LOG gets every
//                                          speaker event: clock,divisor
//   sound-check analyse LOG RECORDING [RATE]
//                                          RECORDING a 48 kHz WAV of the
//                                          device's output; RATE the
//                                          device's samples against 48 kHz
//                                          of the host's clock, for a driver
//                                          with no clock of its own (SDL's
//                                          disk driver: about 1.056)
//
// analyse finds each audible tone of LOG in the recording by correlating it
// with the sound the timeline should make, and checks that every one is
// there, that all come at one fixed delay (within 1 ms) and that each tone
// long enough to count its waves sounds at its pitch (within 0.1 %). It
// prints its figures and exits with status 1 when a check fails;
// SOUND_CHECK_ALL=1 prints each tone's lag and match as well.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/audio/square_wave.h"
#include "host/audio/wav_file.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/tone_clock.h"
#include "tools/real_time_host.h"

namespace {

using con::Clocks;
using con::kPitHz;

constexpr double kRate = audio::kSampleRate_Hz;
// A tone is there when the recording matches it at least this well. Matched
// to the nearest sample, a 9 kHz tone may be off by up to a tenth of its wave,
// which alone lowers the match to about 0.8; a missing tone matches near 0.
constexpr double kFound = 0.7;

struct Change {
  Clocks at;
  std::uint16_t divisor;  // 0: stopped
};

// Passes the events on to the audio output and keeps them.
class Recorder : public con::SpeakerSink {
 public:
  explicit Recorder(con::SpeakerSink& next) : next_(next) {}
  void toneStarted(Clocks at, std::uint16_t divisor, std::uint16_t length) override {
    {
      std::lock_guard lock(mutex_);
      changes_.push_back({at, divisor});
    }
    next_.toneStarted(at, divisor, length);
  }
  void playerStopped(Clocks at) override {
    {
      std::lock_guard lock(mutex_);
      changes_.push_back({at, 0});
    }
    next_.playerStopped(at);
  }
  std::vector<Change> changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
  }

 private:
  con::SpeakerSink& next_;
  mutable std::mutex mutex_;
  std::vector<Change> changes_;
};

// One round of the games' kinds of tones: after a silence (the player starts
// at any moment against the device's callbacks), back to back, one-tick
// tones, and a tone cut short.
void playRound(con::Console& console, con::Host& host) {
  const auto rest = [&](int ms) {
    console.sleepUntil(host.now() + con::clocksFromMs(ms), con::WaitReason::Pace);
  };
  rest(300);
  console.tone(3000, 2);  // the dodging game's tone after its title key
  rest(400);
  for (int i = 0; i < 6; ++i) {
    console.tone(500, 0.1f);
    rest(37 + 13 * i);
  }
  console.tone(500, 1);
  console.tone(4000, 1);
  rest(200);
  for (const int y : {150, 120, 90, 60, 30})
    console.tone(static_cast<std::int16_t>(10000 / y), 0.03f);
  rest(150);
  for (const int x : {100, 140, 180}) console.tone(static_cast<std::int16_t>(50 * x), 0.2f);
  rest(250);
  for (int i = 0; i < 3; ++i) {
    console.tone(9000, 0.1f);
    console.tone(500, 0.1f);
  }
  rest(150);
  console.tone(1500, 2);
  rest(50);
  console.tone(440, 0);  // cut short
  rest(300);
}

// Tones back to back, never a silence between them: 500 and 3000 Hz a tick
// each in turn, the hardest case for keeping the samples at the ticks (the
// timeline can only be moved slowly while a tone sounds).
void playBackToBack(con::Console& console, con::Host& host, Clocks end) {
  for (int n = 0; host.now() < end; ++n) console.tone(n % 2 ? 500 : 3000, 1);
  console.tone(0, 0);
}

int play(double seconds, bool backToBack, const std::string& logPath) {
  tools::RealTimeHost host;
  sdlhost::AudioOutput output(100, false, [&] { return host.now(); });
  Recorder recorder(output);
  host.sink = &recorder;
  con::Console console(host, {"SOUNDCHECK ", true});
  sdlhost::ToneClock clock(
      console.tonePlayer(), [&] { return host.now(); }, [&] { host.wakeGame(); });
  host.clock = &clock;
  const Clocks end = host.now() + static_cast<Clocks>(seconds * double(kPitHz));
  if (backToBack) {
    playRound(console, host);  // a start like the games'
    playBackToBack(console, host, end);
    playRound(console, host);
  } else {
    do playRound(console, host);
    while (host.now() < end);
  }
  const sdlhost::AudioFigures f = output.figures();
  std::printf(
      "played %.1f s: %lld callbacks, device rate %.5f x 48 kHz, latency %.2f ms, %lld late"
      " events, %lld restarts, %lld silent moves to the device's pace\n",
      double(host.now()) / double(kPitHz), static_cast<long long>(f.callbacks), f.deviceRate,
      double(f.latency) * 1000 / double(kPitHz), static_cast<long long>(f.lateEvents),
      static_cast<long long>(f.jumps), static_cast<long long>(f.reanchors));
  std::ofstream log(logPath);
  for (const Change& c : recorder.changes()) log << c.at << ',' << c.divisor << '\n';
  log.close();
  if (!log || !f.deviceOpen) {
    std::fprintf(stderr, "sound-check: %s\n",
                 f.deviceOpen ? "cannot write the log" : "no audio device");
    return 1;
  }
  return 0;
}

std::vector<Change> readLog(const std::string& path) {
  std::vector<Change> changes;
  std::ifstream in(path);
  long long at = 0;
  unsigned divisor = 0;
  char comma = 0;
  while (in >> at >> comma >> divisor) changes.push_back({at, static_cast<std::uint16_t>(divisor)});
  return changes;
}

// What the timeline should sound like, from clock 0 at sample 0.
std::vector<float> expectedSound(const std::vector<Change>& changes, std::size_t samples,
                                 double rate) {
  audio::SquareWave wave(1.0, audio::kSamplesPerClock * rate);
  std::vector<float> out(samples);
  std::size_t next = 0;
  for (std::size_t done = 0; done < samples;) {
    const std::size_t n = std::min<std::size_t>(1024, samples - done);
    const double needed = wave.clockNeededFor(n);
    while (next < changes.size() && double(changes[next].at) < needed + 1) {
      if (changes[next].divisor)
        wave.toneStarted(changes[next].at, changes[next].divisor);
      else
        wave.playerStopped(changes[next].at);
      ++next;
    }
    wave.render(out.data() + done, n);
    done += n;
  }
  return out;
}

struct Found {
  double lag = 0;    // samples from the expected sound to the recording
  double match = 0;  // normalised correlation
};

// The lag in [from, to] at which `got` best matches `expected` over the
// given stretches.
struct Stretch {
  std::size_t begin, end;
};
Found bestLag(const std::vector<float>& expected, const std::vector<float>& got,
              const std::vector<Stretch>& stretches, long from, long to) {
  double energyE = 0;
  for (const Stretch& s : stretches)
    for (std::size_t i = s.begin; i < s.end; ++i) energyE += double(expected[i]) * expected[i];
  std::vector<double> score(static_cast<std::size_t>(to - from + 1), -1);
  Found best{0, -2};
  long bestAt = from;
  for (long lag = from; lag <= to; ++lag) {
    double dot = 0, energyG = 0;
    bool inside = true;
    for (const Stretch& s : stretches) {
      if (long(s.begin) + lag < 0 || long(s.end) + lag > long(got.size())) {
        inside = false;
        break;
      }
      for (std::size_t i = s.begin; i < s.end; ++i) {
        const double g = got[static_cast<std::size_t>(long(i) + lag)];
        dot += expected[i] * g;
        energyG += g * g;
      }
    }
    if (!inside) continue;
    const double m = energyE > 0 && energyG > 0 ? dot / std::sqrt(energyE * energyG) : 0;
    score[static_cast<std::size_t>(lag - from)] = m;
    if (m > best.match) {
      best = {double(lag), m};
      bestAt = lag;
    }
  }
  // A parabola through the peak and its neighbours places it within a sample.
  if (bestAt > from && bestAt < to) {
    const double a = score[static_cast<std::size_t>(bestAt - 1 - from)];
    const double b = score[static_cast<std::size_t>(bestAt - from)];
    const double c = score[static_cast<std::size_t>(bestAt + 1 - from)];
    const double d = a - 2 * b + c;
    if (d < 0) best.lag += 0.5 * (a - c) / d;
  }
  return best;
}

// The pitch of got[begin, end) from its rising zero crossings (each after the
// wave was well below zero, so that the last bits of a silence count none),
// or 0 when there are too few to tell a tenth of a percent.
double pitchOf(const std::vector<float>& got, std::size_t begin, std::size_t end,
               double expected_Hz) {
  std::vector<double> crossings;
  bool below = false;
  for (std::size_t i = begin + 1; i < end && i < got.size(); ++i) {
    if (got[i - 1] < -0.05f) below = true;
    if (below && got[i - 1] < 0 && got[i] >= 0) {
      crossings.push_back(double(i - 1) + got[i - 1] / (got[i - 1] - got[i]));
      below = false;
    }
  }
  // A crossing's place is good to a few hundredths of a sample: the span
  // must be long enough for that to stay under 0.02 % of it.
  if (crossings.size() < 3 || crossings.back() - crossings.front() < 0.005 * kRate ||
      expected_Hz * (crossings.back() - crossings.front()) / kRate < 10)
    return 0;
  return double(crossings.size() - 1) * kRate / (crossings.back() - crossings.front());
}

int analyse(const std::string& logPath, const std::string& recordingPath, double deviceRate) {
  const std::vector<Change> changes = readLog(logPath);
  std::vector<float> got;
  std::uint32_t rate = 0;
  std::string error;
  if (!audio::readWav(recordingPath, got, rate, error) || rate != audio::kSampleRate_Hz ||
      changes.empty()) {
    std::fprintf(stderr, "sound-check: %s\n",
                 error.empty() ? "a 48 kHz recording and a log with events needed" : error.c_str());
    return 1;
  }
  const auto sampleOf = [&](Clocks at) {
    return double(at) * audio::kSamplesPerClock * deviceRate;
  };
  const auto lastSample = static_cast<std::size_t>(sampleOf(changes.back().at)) + 4800;
  const std::vector<float> expected = expectedSound(changes, lastSample, deviceRate);

  // The delay, roughly: the first sound in the recording against the start of
  // one of the first forty tones after a silence (the first may be lost),
  // the one that finds the most of the sound after it.
  std::size_t firstHeard = 0;
  while (firstHeard < got.size() && std::abs(got[firstHeard]) < 0.05f) ++firstHeard;
  if (firstHeard == got.size()) {
    std::printf("FAIL: the recording is silent\n");
    return 1;
  }
  // The recording starts before the run, so no lag may put the run's first
  // tone before the recording's start: a run repeats its round of tones, and
  // a later round would match the first sound heard as well as the first.
  const auto firstTone = std::find_if(changes.begin(), changes.end(), [](const Change& c) {
    return c.divisor >= audio::kLowestAudibleDivisor;
  });
  const long leastLag = firstTone == changes.end() ? 0 : -long(sampleOf(firstTone->at));
  double roughLag = 0, roughMatch = -1;
  int candidates = 0;
  for (std::size_t i = 0; i < changes.size() && candidates < 40; ++i) {
    const bool afterSilence = i == 0 || changes[i - 1].divisor < audio::kLowestAudibleDivisor;
    if (changes[i].divisor < audio::kLowestAudibleDivisor || !afterSilence) continue;
    ++candidates;
    const auto from = static_cast<std::size_t>(sampleOf(changes[i].at));
    const long lag = long(firstHeard) - long(from);
    if (lag < leastLag) break;  // this tone and every later one
    const std::size_t to = std::min(expected.size(), from + static_cast<std::size_t>(kRate));
    const Found f = bestLag(expected, got, {{from > 96 ? from - 96 : 0, to}}, lag - 96, lag + 96);
    if (f.match > roughMatch) {
      roughMatch = f.match;
      roughLag = f.lag;
    }
  }
  // Each tone is looked for near where the one before it was found, so that
  // a run of alike tones (9000 and 500 Hz in turn) cannot be matched a
  // period away; a tone misplaced by more than that is not found.
  double lagNow = roughLag;
  constexpr long kFirstSearch = 960;  // 20 ms either way, for the first tone
  constexpr long kSearch = 192;       // 4 ms either way

  struct Tone {
    Clocks at;
    std::uint16_t divisor;
    Found found;
    double pitch_Hz;
    bool placeable;  // its start or its own waves have an edge to place it by
  };
  std::vector<Tone> tones;
  for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
    const Change& c = changes[i];
    if (c.divisor < audio::kLowestAudibleDivisor) continue;
    // The tone with a little of what comes before and after it, so that its
    // start and its end both place it.
    const auto begin = static_cast<std::size_t>(std::max(0.0, sampleOf(c.at) - 96));
    const auto end =
        std::min(expected.size(), static_cast<std::size_t>(sampleOf(changes[i + 1].at) + 96));
    const long search = tones.empty() ? kFirstSearch : kSearch;
    const long centre = std::lround(lagNow);
    // Placed by its start and its end, where it differs from what is around
    // it: over the whole of a long steady tone, a lag a few waves off would
    // match nearly as well.
    const std::size_t startAt = static_cast<std::size_t>(sampleOf(c.at));
    const std::size_t endAt = static_cast<std::size_t>(sampleOf(changes[i + 1].at));
    std::vector<Stretch> edges;
    if (endAt - startAt <= 2 * 96) {
      edges.push_back({begin, end});
    } else {
      edges.push_back({begin, startAt + 96});
      edges.push_back({endAt - 96, end});
    }
    const Found f = bestLag(expected, got, edges, centre - search, centre + search);
    const long lag = std::lround(f.lag);
    const double pitch =
        pitchOf(got, static_cast<std::size_t>(std::max(0L, long(begin) + 96 + 48 + lag)),
                static_cast<std::size_t>(std::max(0L, long(end) - 96 - 48 + lag)),
                double(kPitHz) / c.divisor);
    // A tone that starts high after another still high and ends before its
    // own first edge (the shooter's one-tick tones of the lowest pitches)
    // has nothing of its own to be placed by.
    const bool afterSilence = i == 0 || changes[i - 1].divisor < audio::kLowestAudibleDivisor;
    const bool ownEdge = changes[i + 1].at - c.at > (c.divisor + 1) / 2;
    tones.push_back({c.at, c.divisor, f, pitch, afterSilence || ownEdge});
    if (f.match >= kFound && tones.back().placeable) lagNow = f.lag;
    if (std::getenv("SOUND_CHECK_ALL"))
      std::printf("  %.4f s %.1f Hz lag %.3f ms match %.3f\n", double(c.at) / double(kPitHz),
                  double(kPitHz) / c.divisor, f.lag * 1000 / kRate, f.match);
  }
  // The device's own clock may differ from the host's by a little (it is
  // followed, and the recording counts its samples): the delay is the line
  // through the tones' lags, its slope that difference.
  double sumT = 0, sumL = 0, sumTT = 0, sumTL = 0, n = 0;
  for (const Tone& t : tones) {
    if (t.found.match < kFound || !t.placeable) continue;
    const double x = double(t.at) / double(kPitHz);
    sumT += x;
    sumL += t.found.lag;
    sumTT += x * x;
    sumTL += x * t.found.lag;
    ++n;
  }
  const double slope = n > 1 ? (n * sumTL - sumT * sumL) / (n * sumTT - sumT * sumT) : 0;
  const double intercept = n > 0 ? (sumL - slope * sumT) / n : 0;
  const auto delayAt = [&](Clocks at) { return intercept + slope * double(at) / double(kPitHz); };

  int missing = 0, misplaced = 0, offPitch = 0, pitched = 0;
  double worstLag_ms = 0, worstPitch = 0, lowestMatch = 1;
  for (const Tone& t : tones) {
    const double off_ms = (t.found.lag - delayAt(t.at)) * 1000 / kRate;
    const double wanted_Hz = double(kPitHz) / t.divisor / deviceRate;
    const double time_s = double(t.at) / double(kPitHz);
    lowestMatch = std::min(lowestMatch, t.found.match);
    if (t.found.match < kFound) {
      ++missing;
      std::printf("  missing: %.1f Hz at %.4f s (best match %.2f)\n", wanted_Hz, time_s,
                  t.found.match);
      continue;
    }
    if (!t.placeable) continue;
    worstLag_ms = std::max(worstLag_ms, std::abs(off_ms));
    if (std::abs(off_ms) > 1) {
      ++misplaced;
      std::printf("  misplaced: %.1f Hz at %.4f s, %+.3f ms from the delay\n", wanted_Hz, time_s,
                  off_ms);
    }
    if (t.pitch_Hz > 0) {
      ++pitched;
      const double pitchError = t.pitch_Hz / wanted_Hz - 1;
      worstPitch = std::max(worstPitch, std::abs(pitchError));
      if (std::abs(pitchError) > 0.001) {
        ++offPitch;
        std::printf("  off pitch: %.1f Hz at %.4f s sounds at %.2f Hz (%+.3f %%)\n", wanted_Hz,
                    time_s, t.pitch_Hz, 100 * pitchError);
      }
    }
  }
  std::printf(
      "%zu tones over %.1f s: the device's samples %+.1f ppm against the host's clock; every"
      " tone within %.3f ms of the one delay; pitch of %d tones within %.4f %%; lowest match"
      " %.3f\n",
      tones.size(), double(changes.back().at) / double(kPitHz), 1e6 * slope / kRate, worstLag_ms,
      pitched, 100 * worstPitch, lowestMatch);
  // Followed, the device's clock stretches every pitch by as much.
  const bool rateOk = std::abs(slope / kRate) <= 0.001;
  if (!rateOk)
    std::printf("  the timeline runs %+.3f %% off the host's clock\n", 100 * slope / kRate);
  const bool ok = missing == 0 && misplaced == 0 && offPitch == 0 && pitched > 0 && rateOk;
  std::printf("%s: %d missing, %d misplaced, %d off pitch\n", ok ? "PASS" : "FAIL", missing,
              misplaced, offPitch);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "play") {
    double seconds = 3;
    bool backToBack = false;
    std::size_t i = 1;
    for (; i + 1 < args.size(); ++i) {
      if (args[i] == "--seconds" && i + 2 < args.size()) {
        char* rest = nullptr;
        seconds = std::strtod(args[++i].c_str(), &rest);
        if (*rest != '\0' || !(seconds > 0 && seconds <= 86400)) break;
      } else if (args[i] == "--back-to-back") {
        backToBack = true;
      } else {
        break;
      }
    }
    if (i + 1 == args.size()) return play(seconds, backToBack, args[i]);
  }
  if (args.size() == 3 && args[0] == "analyse") return analyse(args[1], args[2], 1);
  if (args.size() == 4 && args[0] == "analyse")
    return analyse(args[1], args[2], std::atof(args[3].c_str()));
  std::fprintf(stderr,
               "usage: %s play [--seconds N] [--back-to-back] LOG | analyse LOG RECORDING [RATE]\n",
               argv[0]);
  return 2;
}
