// measure-sound: renders the speaker's sound and measures it, and times the
// window's tone clock against the ideal tick timeline. Prints its figures;
// it is a measuring program, not a test.
//
//   measure-sound [--seconds N] [--skip-window] [--driver NAME]...
//
// --driver runs the window figures with SDL's audio driver NAME only ("own"
// for SDL's own choice, "none" for no device); it may be given again.
// Needs sox (for the exact reference) on the PATH. The window figures use the
// real tone clock thread and SDL audio output, once with the audio driver SDL
// picks, once with its dummy driver and once with no device at all.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "host/audio/square_wave.h"
#include "host/audio/wav_file.h"
#include "host/common/exit_status.h"
#include "host/headless/headless_host.h"
#include "host/realtime/real_clock_host.h"

namespace {

using con::Clocks;
using con::kPitHz;
using con::kToneTickClocks;
using Complex = std::complex<double>;

constexpr double kRate = audio::kSampleRate_Hz;
constexpr double kBandLow_Hz = 20;
constexpr double kBandHigh_Hz = 16000;

struct Change {
  Clocks at;
  std::uint16_t divisor;  // 0: stopped
};

std::vector<float> render(const std::vector<Change>& timeline, std::size_t samples) {
  audio::SquareWave wave(1.0);
  for (const Change& c : timeline) {
    if (c.divisor)
      wave.toneStarted(c.at, c.divisor);
    else
      wave.playerStopped(c.at);
  }
  std::vector<float> out(samples);
  for (std::size_t done = 0; done < samples; done += 1024)
    wave.render(out.data() + done, std::min<std::size_t>(1024, samples - done));
  return out;
}

void fft(std::vector<Complex>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * std::numbers::pi / double(len);
    const Complex step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      Complex w(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const Complex u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Power per bin of a Blackman-Harris windowed stretch.
std::vector<double> powerSpectrum(const std::vector<float>& s, std::size_t from, std::size_t n,
                                  bool window) {
  std::vector<Complex> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2 * std::numbers::pi * double(i) / double(n);
    const double w = window ? 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                                  0.01168 * std::cos(3 * x)
                            : 1;
    a[i] = (from + i < s.size() ? s[from + i] : 0.0f) * w;
  }
  fft(a);
  std::vector<double> p(n / 2);
  for (std::size_t i = 0; i < n / 2; ++i) p[i] = std::norm(a[i]);
  return p;
}

double db(double ratio) {
  return ratio > 0 ? 10 * std::log10(ratio) : -INFINITY;
}

// Alias energy in 20 Hz-16 kHz of a steady tone, relative to its fundamental:
// everything in band that is not one of the square wave's own harmonics.
void measureAlias(std::int16_t frequency) {
  const std::uint16_t divisor = static_cast<std::uint16_t>(1193180 / frequency);
  const double f0 = double(kPitHz) / divisor;
  const std::size_t n = 1 << 17;
  const std::vector<float> s = render({{0, divisor}}, n + 24000);
  const std::vector<double> p = powerSpectrum(s, 24000, n, true);
  const double binHz = kRate / double(n);
  const double lobe_Hz = 8 * binHz;  // the window's main lobe and then some
  double fundamental = 0, alias = 0, harmonics = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const double f = double(i) * binHz;
    if (f < kBandLow_Hz || f > kBandHigh_Hz) continue;
    const double k = std::round(f / f0);
    // Odd divisors make the halves unequal, so even harmonics are the tone's own too.
    const bool harmonic = k >= 1 && std::abs(f - k * f0) <= lobe_Hz;
    if (harmonic && k == 1)
      fundamental += p[i];
    else if (harmonic)
      harmonics += p[i];
    else
      alias += p[i];
  }
  std::printf(
      "  %5d Hz (divisor %5u, sounds at %8.2f Hz): alias %7.1f dB re fundamental"
      " (harmonics in band %6.1f dB)\n",
      frequency, unsigned{divisor}, f0, db(alias / fundamental), db(harmonics / fundamental));
}

void measureAboveTheBand() {
  for (const std::uint16_t divisor : {std::uint16_t{36}, std::uint16_t{18}}) {
    const std::size_t n = 1 << 16;
    const std::vector<float> s = render({{0, divisor}}, n + 4800);
    const std::vector<double> p = powerSpectrum(s, 4800, n, true);
    const std::vector<float> ref = render({{0, 2386}}, n + 4800);
    const std::vector<double> q = powerSpectrum(ref, 4800, n, true);
    double in = 0, fundamental = 0;
    const double binHz = kRate / double(n);
    for (std::size_t i = 0; i < p.size(); ++i) {
      const double f = double(i) * binHz;
      if (f >= kBandLow_Hz && f <= kBandHigh_Hz) in += p[i];
      if (std::abs(f - double(kPitHz) / 2386) < 8 * binHz) fundamental += q[i];
    }
    std::printf(
        "  divisor %2u (%s): in-band energy %s re a 500 Hz tone's fundamental\n", unsigned{divisor},
        divisor == 36 ? "a 32767 Hz request" : "frequency 0",
        in == 0 ? "none (-inf dB)" : (std::to_string(db(in / fundamental)) + " dB").c_str());
  }
}

// The torture sequence as the player makes it, on the virtual clock.
struct Recorder : con::SpeakerSink {
  std::vector<Change> timeline;
  void toneStarted(Clocks at, std::uint16_t divisor, std::uint16_t) override {
    timeline.push_back({at, divisor});
  }
  void playerStopped(Clocks at) override { timeline.push_back({at, 0}); }
};

std::vector<Change> tortureTimeline(Clocks& end) {
  headless::HeadlessHost host;
  con::Console console(host, {"MEASURE ", true});
  Recorder recorder;
  host.attach(console);
  host.addSpeakerListener(&recorder);
  console.sleepUntil(kPitHz / 20, con::WaitReason::Pace);
  for (int round = 0; round < 20; ++round) {
    for (int i = 1; i <= 14; ++i) console.tone(static_cast<std::int16_t>(100 * i), 0.025f);
    for (int i = 1; i <= 14; ++i) console.tone(static_cast<std::int16_t>(2500 / i), 0.03f);
    for (int i = 0; i < 10; ++i) {
      console.tone(9000, 0.1f);
      console.tone(500, 0.1f);
    }
  }
  console.tone(0, 0);
  console.sleepUntil(host.now() + kPitHz / 10, con::WaitReason::Pace);
  end = host.now();
  return recorder.timeline;
}

bool measureTorture(const std::string& dir) {
  Clocks end = 0;
  const std::vector<Change> timeline = tortureTimeline(end);
  const auto samples = static_cast<std::size_t>(std::ceil(double(end) * audio::kSamplesPerClock));
  std::vector<float> ours = render(timeline, samples);
  // The reference's level is rounded to an even 16-bit value; match it.
  const double scale =
      2 * std::lround(audio::kSquareLevel * 32767 / 2) / 32767.0 / audio::kSquareLevel;
  for (float& v : ours) v = static_cast<float>(v * scale);

  // The exact square wave, one sample per PIT clock, each the mean of the
  // level over its clock centred on it, so that an edge at clock c lies at c
  // (a plain sample would put it half a clock early).
  const std::string exact = dir + "/exact.wav", resampled = dir + "/resampled.wav";
  {
    std::string error;
    auto file = audio::createWavFile(exact, error);
    if (!file) {
      std::printf("  %s\n", error.c_str());
      return false;
    }
    audio::WavWriter wav(*file, static_cast<std::uint32_t>(kPitHz));
    const auto level = static_cast<std::int16_t>(2 * std::lround(audio::kSquareLevel * 32767 / 2));
    std::size_t next = 0;
    std::uint16_t divisor = 0;
    Clocks toneStart = 0;
    std::vector<std::int16_t> row;
    row.reserve(static_cast<std::size_t>(end));
    std::int16_t before = 0;
    for (Clocks c = 0; c < end; ++c) {
      while (next < timeline.size() && timeline[next].at <= c) {
        divisor =
            timeline[next].divisor < audio::kLowestAudibleDivisor ? 0 : timeline[next].divisor;
        toneStart = timeline[next].at;
        ++next;
      }
      std::int16_t v = 0;
      if (divisor)
        v = ((c - toneStart) % divisor) < (divisor + 1) / 2 ? level
                                                            : static_cast<std::int16_t>(-level);
      row.push_back(static_cast<std::int16_t>((before + v) / 2));
      before = v;
    }
    wav.write(row.data(), row.size());
    if (!wav.close()) {
      std::printf("  %s: %s\n", exact.c_str(), wav.error().c_str());
      return false;
    }
  }
  const std::string command = "sox -D '" + exact + "' -b 16 '" + resampled + "' rate -v 48000";
  if (std::system(command.c_str()) != 0) {
    std::printf("  sox failed: %s\n", command.c_str());
    return false;
  }
  std::vector<float> reference;
  std::uint32_t rate = 0;
  std::string error;
  if (!audio::readWav(resampled, reference, rate, error)) {
    std::printf("  %s\n", error.c_str());
    return false;
  }
  // The same DC blocker as ours, on the reference.
  double in1 = 0, out1 = 0;
  for (float& v : reference) {
    const double y = v - in1 + audio::kDcBlockerPole * out1;
    in1 = v;
    out1 = y;
    v = static_cast<float>(y);
  }
  std::size_t n = 1;
  while (n < samples) n <<= 1;
  std::vector<float> difference(samples);
  for (std::size_t i = 0; i < samples; ++i)
    difference[i] = ours[i] - (i < reference.size() ? reference[i] : 0.0f);
  const std::vector<double> ps = powerSpectrum(reference, 0, n, false);
  const std::vector<double> pd = powerSpectrum(difference, 0, n, false);
  double signal = 0, noise = 0, signalAll = 0, noiseAll = 0;
  for (std::size_t i = 0; i < ps.size(); ++i) {
    const double f = double(i) * kRate / double(n);
    signalAll += ps[i];
    noiseAll += pd[i];
    if (f < kBandLow_Hz || f > kBandHigh_Hz) continue;
    signal += ps[i];
    noise += pd[i];
  }
  std::printf(
      "  %zu tones over %.2f s: SNR %.1f dB in 20 Hz-16 kHz (%.1f dB over the whole band,"
      " where the two filters' transition bands differ)\n",
      timeline.size(), double(end) / kPitHz, -db(noise / signal), -db(noiseAll / signalAll));
  float peak = 0;
  for (float v : ours) peak = std::max(peak, std::abs(v));
  std::printf("  peak %.3f (%.1f dBFS) at volume 100\n", double(peak), 20 * std::log10(peak));
  return true;
}

// The synthesiser's cost: a minute of the busiest audible tone (the most
// edges per second) and of the torture mix, against real time.
void measureRenderSpeed() {
  for (const std::uint16_t divisor : {std::uint16_t{85}, std::uint16_t{2386}}) {
    const std::size_t samples = 60 * audio::kSampleRate_Hz;
    const auto begin = std::chrono::steady_clock::now();
    const std::vector<float> s = render({{0, divisor}}, samples);
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf(
        "  divisor %4u: 60 s of sound rendered in %.1f ms, %.0f times faster than real time\n",
        unsigned{divisor}, spent * 1000, 60 / spent);
  }
}

// --- The window's pacing ------------------------------------------------------

double ms(double clocks) {
  return clocks * 1000.0 / double(kPitHz);
}

void measureWindow(const char* label, const char* driver, double seconds) {
  if (driver)
    setenv("SDL_AUDIODRIVER", driver, 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  std::printf("  %s:\n", label);
  std::fflush(stdout);
  realtime::RealClockHost host(
      100, realtime::Sound::On, [] {}, nullptr);
  con::Console console(host, {"MEASURE ", true});
  host.attach(console);
  const realtime::ToneClock& clock = host.toneClock();
  const realtime::SdlAudioOutput& output = host.audio();

  // tone(500, 1) back to back: the second call returns on tick 32, when the
  // first has one tick left; the third at once (one queued, one tick left:
  // 1 | 1 < 2); from then on call n on tick 33 (n - 2) - 1.
  console.tone(500, 1);
  Clocks start = console.port().tones().nextTickAt() - kToneTickClocks;
  long base = 1;  // the call that started the player
  std::vector<double> error;
  long lateCalls = 0, restarts = 0;
  const auto calls = static_cast<long>(seconds * double(kPitHz) / (33.0 * kToneTickClocks));
  error.reserve(static_cast<std::size_t>(calls));
  for (long n = 2; n <= calls; ++n) {
    console.tone(n % 2 ? 500 : 3000, 1);
    const Clocks returned = host.now();
    const Clocks next = console.port().tones().nextTickAt();
    if ((next - start) % kToneTickClocks != 0) {
      // The game came so late that the queue ran dry: the player started
      // again on a new grid, from this call.
      ++restarts;
      start = next - kToneTickClocks;
      base = n;
      continue;
    }
    const long k = n - base + 1;  // this call's place since the player started
    const Clocks ideal = start + (33 * std::max(1L, k - 2) - 1) * kToneTickClocks;
    if (returned - ideal >= kToneTickClocks) ++lateCalls;
    error.push_back(double(returned - ideal));
  }
  console.tone(0, 0);
  // Drift: the median error of the last tenth of the run against the first
  // (medians, so that a stall of a loaded machine does not count as drift).
  const std::size_t tenth = std::max<std::size_t>(1, error.size() / 10);
  const auto medianOf = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double early = medianOf({error.begin(), error.begin() + static_cast<long>(tenth)});
  const double late = medianOf({error.end() - static_cast<long>(tenth), error.end()});
  std::vector<double> sorted = error;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) {
    return sorted[static_cast<std::size_t>(q * double(sorted.size() - 1))];
  };
  std::printf(
      "    %zu tone() returns over %.0f s against the ideal tick: median %.3f ms, 99th"
      " percentile %.3f ms, worst %.3f ms, earliest %.3f ms; drift (last tenth - first)"
      " %.4f ms\n",
      error.size(), seconds, ms(at(0.5)), ms(at(0.99)), ms(sorted.back()), ms(sorted.front()),
      ms(late - early));
  std::printf("    %ld returns a tick or more late, %ld restarts of the player after a stall\n",
              lateCalls, restarts);
  std::printf("    tone clock (%s priority): %lld ticks, worst lateness %.3f ms; woke late: %s\n",
              realtime::nameOf(clock.priority()), static_cast<long long>(clock.ticksRun()),
              ms(double(clock.latestTickLateness())), clock.tickLateness().text().c_str());
  const realtime::AudioFigures f = output.figures();
  if (!f.deviceOpen) {
    std::printf("    no audio device: silent, pacing as above\n");
    return;
  }
  std::printf(
      "    audio: %lld callbacks, device rate %.4f x 48 kHz, latency %.2f ms, offset of the "
      "samples sent from the"
      " ticks at most %.3f ms (%.3f ms their lower envelope over 0.2 s) once settled, %lld late"
      " events, %lld restarts, %lld silent moves to the device's pace,"
      " tone start to its first sample handed to SDL at most %.2f ms\n",
      static_cast<long long>(f.callbacks), f.deviceRate, ms(double(f.latency)),
      ms(double(f.worstOffset)), ms(double(f.worstEnvelopeOffset)),
      static_cast<long long>(f.lateEvents), static_cast<long long>(f.jumps),
      static_cast<long long>(f.reanchors), ms(double(f.worstStartDelay)));
  std::printf(
      "    audio callback (%s priority): %lld restarts that played sound late (at most %.1f ms),"
      " least event margin %.3f ms; late against the device's pace: %s\n",
      realtime::nameOf(output.callbackPriority()), static_cast<long long>(f.catchUps),
      ms(double(f.longestCatchUp)),
      f.leastEventMargin == con::kNever ? 0.0 : ms(double(f.leastEventMargin)),
      f.callbackLateness.text().c_str());
  host.detach();
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 30;
  bool window = true;
  std::vector<std::string> drivers;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
      if (!(seconds >= 1)) {
        std::fprintf(stderr, "measure-sound: --seconds wants a number of at least 1\n");
        return common::kExitBadInput;
      }
    } else if (a == "--skip-window") {
      window = false;
    } else if (a == "--driver" && i + 1 < argc) {
      drivers.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--seconds N] [--skip-window] [--driver NAME]...\n", argv[0]);
      return common::kExitBadInput;
    }
  }
  std::printf("Alias energy of steady tones at 48 kHz:\n");
  for (const int f : {150, 500, 3000, 9000, 14000}) measureAlias(static_cast<std::int16_t>(f));
  measureAboveTheBand();

  std::printf(
      "Torture sequence (one-tick tones in a loop, 9000/500 Hz every 3 ticks) against the"
      " exact square wave at 1193182 Hz resampled by sox:\n");
  const auto dir = std::filesystem::temp_directory_path() /
                   ("measure-sound-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  const bool tortureDone = measureTorture(dir.string());
  std::filesystem::remove_all(dir);

  std::printf("Rendering speed:\n");
  measureRenderSpeed();

  if (window) {
    std::printf("Window pacing (tone(500, 1) and tone(3000, 1) back to back):\n");
    if (drivers.empty()) drivers = {"own", "dummy", "disk", "none"};
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    for (const std::string& d : drivers) {
      if (d == "own")
        measureWindow("SDL's own choice of audio driver", nullptr, seconds);
      else if (d == "none")
        measureWindow("no audio device", "no-such-driver", seconds);
      else if (d == "disk")
        measureWindow("SDL's disk audio driver (writing SDL_DISKAUDIOFILE, /dev/null by default)",
                      "disk", seconds);
      else
        measureWindow(("SDL's " + d + " audio driver").c_str(), d.c_str(), seconds);
    }
  }
  return tortureDone ? 0 : 1;
}
