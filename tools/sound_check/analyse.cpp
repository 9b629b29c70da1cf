#include "tools/sound_check/analyse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/audio/square_wave.h"
#include "host/audio/wav_file.h"
#include "tools/sound_check/timeline.h"

namespace sound_check {

namespace {

using con::Clocks;
using con::kPitHz;

constexpr double kRate = audio::kSampleRate_Hz;
// A change is there when the recording matches the wave around it at least
// this well (a missing tone matches near 0).
constexpr double kFound = 0.7;
// A change's window: a little of what comes before it (the edge's own
// ringing) and what follows, up to 2 ms (less for a high tone), never past
// the next change.
constexpr long kBefore = 24;
constexpr long kAfter = 96;
// The lags searched: for the first change, 20 ms either way of the first
// sound heard; then 4 ms either way of the change before it, so that a run
// of alike tones (9000 and 500 Hz in turn) cannot be matched a period away.
constexpr long kFirstSearch = 960;
constexpr long kSearch = 192;
// Against the one delay: a change is judged within 1.5 ms of it, and looked
// for 50 ms either way when it is not there.
constexpr long kNear = 72;
constexpr long kWide = 2400;
constexpr double kLateness_ms = 1;
constexpr double kPitchTolerance = 0.001;
constexpr double kEdgeTolerance_ms = 0.02;
// Stray sound: the recording less the wave, louder than -40 dBFS, at least
// 1 ms from every edge of the wave (where the wave is smooth, so that the
// recording's edges a few samples off the line do not count).
constexpr double kStray = 0.01;
constexpr long kQuietMargin = 48;
constexpr long kStrayGap = 240;  // stray samples closer than 5 ms are one sound
// A level below this is the last of a tone's DC dying away: nothing to hear.
constexpr double kHeard = 0.02;

double dBFS(double level) {
  return level > 0 ? 20 * std::log10(level) : -999;
}

// An edge of the square wave: where the level changes, in the timeline's
// samples (clock 0 at sample 0), with the change it belongs to.
struct Edge {
  double position;
  std::size_t change;
};

// The square wave's edges, by its own rules: a tone starts high at its start
// (a step only if the level was not high already), is high for (d + 1) / 2
// clocks and low for d / 2, and a change replaces it at its start.
std::vector<Edge> edgesOf(const std::vector<Change>& changes, double samplesPerClock,
                          Clocks until) {
  std::vector<Edge> edges;
  int level = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Change& c = changes[i];
    const Clocks end = i + 1 < changes.size() ? changes[i + 1].at : until;
    const auto add = [&](Clocks at, int to) {
      if (to != level) edges.push_back({double(at) * samplesPerClock, i});
      level = to;
    };
    if (c.divisor < audio::kLowestAudibleDivisor) {
      add(c.at, 0);
      continue;
    }
    add(c.at, 1);
    bool high = true;
    for (Clocks at = c.at + (c.divisor + 1) / 2; at < end;
         at += high ? (c.divisor + 1) / 2 : c.divisor / 2) {
      high = !high;
      add(at, high ? 1 : -1);
    }
  }
  return edges;
}

struct Found {
  double lag = 0;     // samples from the wave to the recording
  double match = -2;  // normalised correlation; -2: no lag fitted
};

// The normalised correlation of wave[begin, end) with the recording at
// each lag in [from, to] (-2 where the recording does not reach).
std::vector<double> scores(const std::vector<float>& wave, const std::vector<float>& got,
                           std::size_t begin, std::size_t end, long from, long to) {
  double energyE = 0;
  for (std::size_t i = begin; i < end; ++i) energyE += double(wave[i]) * wave[i];
  std::vector<double> score(static_cast<std::size_t>(to - from + 1), -2);
  for (long lag = from; lag <= to; ++lag) {
    if (long(begin) + lag < 0 || long(end) + lag > long(got.size())) continue;
    double dot = 0, energyG = 0;
    const float* g = got.data() + long(begin) + lag;
    for (std::size_t i = begin; i < end; ++i, ++g) {
      dot += double(wave[i]) * *g;
      energyG += double(*g) * *g;
    }
    score[static_cast<std::size_t>(lag - from)] =
        energyE > 0 && energyG > 0 ? dot / std::sqrt(energyE * energyG) : 0;
  }
  return score;
}

// The peak of scores at index k, placed within a sample by a parabola
// through it and its neighbours, with the match the parabola reaches there
// (matched to the nearest sample only, a high tone would match one lag
// better than another by where its edges fall between the samples).
Found peakAt(const std::vector<double>& score, std::size_t k, long from) {
  Found f{double(long(k) + from), score[k]};
  if (k > 0 && k + 1 < score.size() && score[k - 1] > -2 && score[k + 1] > -2) {
    const double a = score[k - 1], b = score[k], c = score[k + 1];
    const double d = a - 2 * b + c;
    if (d < 0) {
      f.lag += 0.5 * (a - c) / d;
      f.match = std::min(1.0, b - (a - c) * (a - c) / (8 * d));
    }
  }
  return f;
}

// The best peak of score[first, last), by the match its parabola reaches
// (a high tone's peaks a wave apart are near alike to the nearest sample).
Found bestPeak(const std::vector<double>& score, std::size_t first, std::size_t last, long from) {
  Found best;
  for (std::size_t k = first; k < last; ++k) {
    if (score[k] <= -2 || (k > 0 && score[k - 1] > score[k]) ||
        (k + 1 < score.size() && score[k + 1] > score[k]))
      continue;
    const Found f = peakAt(score, k, from);
    if (f.match > best.match) best = f;
  }
  return best;
}

Found bestLag(const std::vector<float>& wave, const std::vector<float>& got, std::size_t begin,
              std::size_t end, long from, long to) {
  const std::vector<double> score = scores(wave, got, begin, end, from, to);
  return bestPeak(score, 0, score.size(), from);
}

// Where an edge at `position` of the wave is in the recording, as a lag
// near `lag`: the differences of the two around it matched, to a fraction
// of a sample.
double edgeLag(const std::vector<float>& wave, const std::vector<float>& got, double position,
               double lag) {
  constexpr long kReach = 12, kSlack = 4;
  const long centre = std::lround(position), guess = std::lround(lag);
  std::vector<double> score(2 * kSlack + 1, -2);
  for (long k = -kSlack; k <= kSlack; ++k) {
    double dot = 0;
    for (long i = centre - kReach; i <= centre + kReach; ++i) {
      const long j = i + guess + k;
      if (i < 1 || j < 1 || i >= long(wave.size()) || j >= long(got.size())) return lag;
      dot += (double(wave[i]) - wave[i - 1]) * (double(got[j]) - got[j - 1]);
    }
    score[static_cast<std::size_t>(k + kSlack)] = dot;
  }
  // The differences' sign follows the edge's: the best is the largest dot.
  const auto k =
      static_cast<std::size_t>(std::max_element(score.begin(), score.end()) - score.begin());
  return peakAt(score, k, guess - kSlack).lag;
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

// The highest level between the samples as well (the wave the samples
// stand for, four times finer, by a windowed sinc), and on them.
struct Peak {
  double sample = 0;
  double truePeak = 0;
};
Peak peakOf(const std::vector<float>& x) {
  Peak p;
  for (const float v : x) p.sample = std::max(p.sample, double(std::abs(v)));
  p.truePeak = p.sample;
  constexpr long kHalf = 16;
  constexpr int kPhases = 4;
  // kernel[phase][k]: sample n + k's part of the wave at n + phase / 4.
  static const auto kernel = [] {
    std::array<std::array<double, 2 * kHalf>, kPhases> w{};
    for (int phase = 1; phase < kPhases; ++phase)
      for (long k = -kHalf + 1; k <= kHalf; ++k) {
        const double d = double(k) - double(phase) / kPhases;
        const double window = std::cos(std::numbers::pi * d / (2 * kHalf + 2));
        w[static_cast<std::size_t>(phase)][static_cast<std::size_t>(k + kHalf - 1)] =
            std::sin(std::numbers::pi * d) / (std::numbers::pi * d) * window * window;
      }
    return w;
  }();
  for (long n = kHalf + 1; n + kHalf + 1 < long(x.size()); ++n) {
    // The wave rises above its samples only beside a peak of theirs.
    const float here = std::abs(x[n]);
    if (here < 0.7 * p.sample || here < std::abs(x[n - 1]) || here < std::abs(x[n + 1])) continue;
    for (const long from : {n - 1, n})
      for (int phase = 1; phase < kPhases; ++phase) {
        double v = 0;
        for (long k = -kHalf + 1; k <= kHalf; ++k)
          v += x[from + k] *
               kernel[static_cast<std::size_t>(phase)][static_cast<std::size_t>(k + kHalf - 1)];
        p.truePeak = std::max(p.truePeak, std::abs(v));
      }
  }
  return p;
}

enum class Verdict { Skipped, Placed, Held, Late, Early, OffShape, Missing };

struct Judged {
  std::size_t change;
  double position;         // in the wave's samples
  std::size_t begin, end;  // its window in the wave
  bool placeable;          // an edge of its own in the window
  Found found;             // where the tracking found it
  Verdict verdict = Verdict::Skipped;
  double lag = 0;     // where it was judged to be
  double offset = 0;  // samples from the one delay
  double match = 0;   // at that lag
};

}  // namespace

int analyse(const std::string& logPath, const std::string& recordingPath, double deviceRate) {
  const std::vector<Change> changes = readLog(logPath);
  std::vector<float> got;
  std::uint32_t rate = 0;
  std::string error;
  if (!audio::readWav(recordingPath, got, rate, error)) throw BadInput{error};
  if (rate != audio::kSampleRate_Hz)
    throw BadInput{recordingPath + ": " + std::to_string(rate) + " Hz, not 48000 Hz"};
  const double samplesPerClock = audio::kSamplesPerClock * deviceRate;
  const auto sampleOf = [&](Clocks at) { return double(at) * samplesPerClock; };
  const auto timeOf = [&](Clocks at) { return double(at) / double(kPitHz); };

  const Peak gotPeak = peakOf(got);
  std::printf("recording: %.1f s, peak %.1f dBFS (between the samples %.1f dBFS)\n",
              double(got.size()) / kRate, dBFS(gotPeak.sample), dBFS(gotPeak.truePeak));

  // The wave over the whole run and as far past it as the recording may go.
  const auto firstTone = std::find_if(changes.begin(), changes.end(), [](const Change& c) {
    return c.divisor >= audio::kLowestAudibleDivisor;
  });
  const double firstToneAt = firstTone == changes.end() ? 0 : sampleOf(firstTone->at);
  const std::size_t length = std::max(static_cast<std::size_t>(sampleOf(changes.back().at)),
                                      got.size() + static_cast<std::size_t>(firstToneAt)) +
                             4800;
  const std::vector<float> wave = soundOf(changes, length, samplesPerClock);
  const std::vector<Edge> edges =
      edgesOf(changes, samplesPerClock, static_cast<Clocks>(double(length) / samplesPerClock));

  // Of a high tone, four of its waves: a start matched a wave late differs
  // from the wave only where the sound begins, which must not be lost among
  // the waves after it.
  const auto afterOf = [&](std::uint16_t divisor) {
    if (divisor < audio::kLowestAudibleDivisor) return kAfter;
    return std::clamp(std::lround(4 * divisor * samplesPerClock) + 16, 24L, kAfter);
  };
  // Each change's window and whether an edge of its own places it.
  std::vector<Judged> judged;
  {
    std::size_t e = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const double p = sampleOf(changes[i].at);
      const double next = i + 1 < changes.size() ? sampleOf(changes[i + 1].at) : double(length);
      const double previous = i > 0 ? sampleOf(changes[i - 1].at) : -1e9;
      const long whole = std::lround(p);
      const auto begin = static_cast<std::size_t>(
          std::clamp(std::max(whole - kBefore, long(previous) + 8), 0L, std::max(0L, whole - 8)));
      const auto end = static_cast<std::size_t>(
          std::clamp(std::min(double(whole + afterOf(changes[i].divisor)), next), double(whole + 8),
                     double(length)));
      bool placeable = false;
      while (e < edges.size() && edges[e].change < i) ++e;
      for (std::size_t k = e; k < edges.size() && edges[k].change == i; ++k)
        if (edges[k].position <= double(end) - 4) placeable = true;
      double energy = 0;
      for (std::size_t n = begin; n < end; ++n) energy += double(wave[n]) * wave[n];
      const bool heard = std::sqrt(energy / double(end - begin)) >= kHeard;
      if (!placeable && !heard) continue;
      judged.push_back({i, p, begin, end, placeable, {}});
    }
  }
  if (judged.empty()) {
    std::printf("FAIL: the log has nothing to hear\n");
    return 1;
  }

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
  const long leastLag = -long(firstToneAt);
  double roughLag = 0, roughMatch = -2;
  int candidates = 0;
  for (std::size_t i = 0; i < changes.size() && candidates < 40; ++i) {
    const bool afterSilence = i == 0 || changes[i - 1].divisor < audio::kLowestAudibleDivisor;
    if (changes[i].divisor < audio::kLowestAudibleDivisor || !afterSilence) continue;
    ++candidates;
    const auto from = static_cast<std::size_t>(sampleOf(changes[i].at));
    const long lag = long(firstHeard) - long(from);
    if (lag < leastLag) break;  // this tone and every later one
    // A second of it, as far as the recording goes.
    const long reach = long(got.size()) - lag - 96 - long(from);
    if (reach < 96) continue;
    const std::size_t to =
        std::min({wave.size(), from + static_cast<std::size_t>(kRate), from + std::size_t(reach)});
    const Found f = bestLag(wave, got, from > 96 ? from - 96 : 0, to, lag - 96, lag + 96);
    if (f.match > roughMatch) {
      roughMatch = f.match;
      roughLag = f.lag;
    }
  }

  // Each change placed by its edges near where the one before it was found.
  double lagNow = roughLag;
  bool first = true;
  for (Judged& j : judged) {
    if (!j.placeable) continue;
    const long search = first ? kFirstSearch : kSearch;
    const long centre = std::lround(lagNow);
    j.found = bestLag(wave, got, j.begin, j.end, centre - search, centre + search);
    if (j.found.match >= kFound) {
      lagNow = j.found.lag;
      first = false;
    }
  }

  // The one delay: the line through the lags of the changes found, its slope
  // the device's clock against the host's (it is followed, and the recording
  // counts its samples). Fitted to the most changes that agree within 1 ms
  // about one slope, then to those within 0.5 ms of the line, so that
  // changes out of place do not move it.
  struct Point {
    double t, lag;
  };
  std::vector<Point> points;
  for (const Judged& j : judged)
    if (j.placeable && j.found.match >= kFound)
      points.push_back({timeOf(changes[j.change].at), j.found.lag});
  double slope = 0, intercept = roughLag;
  const auto fit = [&](const std::vector<Point>& ps) {
    double sumT = 0, sumL = 0, sumTT = 0, sumTL = 0, n = 0;
    for (const Point& p : ps) {
      sumT += p.t;
      sumL += p.lag;
      sumTT += p.t * p.t;
      sumTL += p.t * p.lag;
      ++n;
    }
    if (n == 0) return;
    const double spread = n * sumTT - sumT * sumT;
    slope = n > 1 && spread > 1e-9 * n * n ? (n * sumTL - sumT * sumL) / spread : 0;
    intercept = (sumL - slope * sumT) / n;
  };
  const auto delayAt = [&](double t) { return intercept + slope * t; };
  if (!points.empty()) {
    // The slope (the device's rate within 0.1 % of the host's clock) whose
    // 1 ms about it holds lags from the most tenths of a second of the run
    // (and of those, the most lags; and of those, the slope nearest 0): a
    // sound out of place, however many changes it has, does not tilt the
    // line. Slopes a step apart move the lags at the ends of the run by
    // 0.2 ms against each other.
    double earliest = points.front().t, latest = earliest;
    for (const Point& p : points)
      earliest = std::min(earliest, p.t), latest = std::max(latest, p.t);
    constexpr double kSteepest = 0.001 * kRate;  // samples a second
    const double step = std::max(0.1e-6 * kRate, 9.6 / std::max(latest - earliest, 1e-3));
    constexpr double kBin = 4.8;  // 0.1 ms: ten bins in a row are the 1 ms
    std::vector<std::size_t> tenthOf;
    for (const Point& p : points)
      tenthOf.push_back(static_cast<std::size_t>((p.t - earliest) * 10));
    const std::size_t tenths =
        tenthOf.empty() ? 1 : *std::max_element(tenthOf.begin(), tenthOf.end()) + 1;
    std::pair<std::size_t, std::size_t> best{0, 0};  // tenths, lags
    double bestLow = 0;
    std::vector<std::size_t> binOf(points.size()), starts, order(points.size()), seen;
    for (int k = 0; double(k / 2) * step <= kSteepest; ++k) {
      const double candidate = (k % 2 ? -1 : 1) * double((k + 1) / 2) * step;
      double low = 1e300, high = -1e300;
      for (const Point& p : points) {
        low = std::min(low, p.lag - candidate * p.t);
        high = std::max(high, p.lag - candidate * p.t);
      }
      // The points by their bin.
      const auto bins = static_cast<std::size_t>((high - low) / kBin) + 1;
      starts.assign(bins + 1, 0);
      for (std::size_t i = 0; i < points.size(); ++i) {
        binOf[i] = static_cast<std::size_t>((points[i].lag - candidate * points[i].t - low) / kBin);
        ++starts[binOf[i] + 1];
      }
      for (std::size_t b = 0; b < bins; ++b) starts[b + 1] += starts[b];
      {
        std::vector<std::size_t> fill(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < points.size(); ++i) order[fill[binOf[i]]++] = i;
      }
      seen.assign(tenths, 0);
      std::size_t distinct = 0, lags = 0;
      for (std::size_t b = 0; b < bins; ++b) {
        for (std::size_t n = starts[b]; n < starts[b + 1]; ++n) {
          if (seen[tenthOf[order[n]]]++ == 0) ++distinct;
          ++lags;
        }
        if (b >= 10) {
          for (std::size_t n = starts[b - 10]; n < starts[b - 9]; ++n) {
            if (--seen[tenthOf[order[n]]] == 0) --distinct;
            --lags;
          }
        }
        if (std::pair(distinct, lags) > best) {
          best = {distinct, lags};
          slope = candidate;
          bestLow = low + double(b + 1) * kBin - 10 * kBin;
        }
      }
    }
    std::vector<Point> inliers;
    const double firstSlope = slope;
    for (const Point& p : points) {
      const double rest = p.lag - firstSlope * p.t;
      if (rest >= bestLow - 1e-9 && rest <= bestLow + 48 + 1e-9) inliers.push_back(p);
    }
    fit(inliers);
    for (int round = 0; round < 3; ++round) {
      inliers.clear();
      for (const Point& p : points)
        if (std::abs(p.lag - delayAt(p.t)) <= 24) inliers.push_back(p);
      fit(inliers);
    }
  }

  // The level of the recording against the wave, from the changes found.
  double dotRE = 0, dotEE = 0;
  for (const Judged& j : judged) {
    if (!j.placeable || j.found.match < kFound) continue;
    const long lag = std::lround(j.found.lag);
    for (std::size_t n = j.begin; n < j.end; ++n) {
      dotRE += double(wave[n]) * got[static_cast<std::size_t>(long(n) + lag)];
      dotEE += double(wave[n]) * wave[n];
    }
  }
  // (Only roughly: to the nearest sample, the edges match less than they
  // are loud. The held levels and silences below tell it exactly.)
  double gain = dotEE > 0 ? dotRE / dotEE : 1;

  // Where the isolated edges of a change's window are against a lag: the
  // farthest from it, in ms. A neighbour's tone that looks alike at a lag
  // does not have its edges where this change's wave puts them.
  const auto isolated = [&](std::size_t m) {
    const double at = edges[m].position;
    return (m == 0 || at - edges[m - 1].position > 20) &&
           (m + 1 == edges.size() || edges[m + 1].position - at > 20);
  };
  const auto edgesOff_ms = [&](const Judged& j, double lag) {
    double worst = 0;
    const auto from = std::lower_bound(edges.begin(), edges.end(), double(j.begin),
                                       [](const Edge& a, double at) { return a.position < at; });
    for (auto m = static_cast<std::size_t>(from - edges.begin());
         m < edges.size() && edges[m].position <= double(j.end) - 4; ++m) {
      if (edges[m].change != j.change || !isolated(m)) continue;
      const double off = (edgeLag(wave, got, edges[m].position, lag) - lag) * 1000 / kRate;
      if (std::abs(off) > std::abs(worst)) worst = off;
    }
    return worst;
  };
  const auto onTime = [&](double offset) {
    return std::abs(offset) * 1000 / kRate <= kLateness_ms;
  };

  // Each change against the one delay. A change with no edge of its own:
  // its level held where it should be. One with edges: its wave matched
  // within 1 ms of the delay with its edges where the wave puts them, and
  // nowhere else within 50 ms clearly better (a neighbour's tone may match a
  // one-tick tone's single edge near the delay while the tone itself is
  // late). A change not placed so is looked for among the other lags, at a
  // place that is no other change's: found there, it is late or early;
  // otherwise it is off its shape (matched at the delay, an edge off), or
  // missing.
  std::vector<std::vector<Found>> elsewhere(judged.size());
  for (std::size_t k = 0; k < judged.size(); ++k) {
    Judged& j = judged[k];
    const double line = delayAt(timeOf(changes[j.change].at));
    const long centre = std::lround(line);
    j.lag = line;
    if (!j.placeable) continue;  // below
    const std::vector<double> s = scores(wave, got, j.begin, j.end, centre - kWide, centre + kWide);
    // At the delay.
    const Found atDelay = bestPeak(s, kWide - kNear, kWide + kNear + 1, centre - kWide);
    j.match = atDelay.match;
    j.lag = atDelay.lag;
    j.offset = atDelay.lag - line;
    const bool there = atDelay.match >= kFound && onTime(j.offset);
    const bool inShape = there && std::abs(edgesOff_ms(j, atDelay.lag)) <= kEdgeTolerance_ms;
    // Everywhere else, best first.
    std::vector<Found>& others = elsewhere[k];
    for (std::size_t m = 1; m + 1 < s.size(); ++m) {
      if (s[m] < kFound - 0.2 || s[m] < s[m - 1] || s[m] <= s[m + 1]) continue;
      const Found f = peakAt(s, m, centre - kWide);
      if (f.match < kFound || onTime(f.lag - line)) continue;
      if (std::abs(edgesOff_ms(j, f.lag)) <= kEdgeTolerance_ms) others.push_back(f);
    }
    if (inShape) others.push_back(atDelay);
    std::stable_sort(others.begin(), others.end(),
                     [](const Found& a, const Found& b) { return a.match > b.match; });
    constexpr double kClearlyBetter = 0.05;
    if (inShape && others.front().match <= atDelay.match + kClearlyBetter) {
      j.verdict = Verdict::Placed;
      others.clear();
    } else {
      j.verdict = there ? Verdict::OffShape : Verdict::Missing;  // unless found elsewhere, below
    }
  }
  std::vector<double> taken;  // where the changes at the delay are in the recording
  for (const Judged& j : judged)
    if (j.verdict == Verdict::Placed) taken.push_back(j.position + j.lag);
  std::sort(taken.begin(), taken.end());
  const auto isTaken = [&](double at) {
    const auto it = std::lower_bound(taken.begin(), taken.end(), at - 24);
    return it != taken.end() && *it <= at + 24;
  };
  for (std::size_t k = 0; k < judged.size(); ++k) {
    Judged& j = judged[k];
    const double line = delayAt(timeOf(changes[j.change].at));
    for (const Found& f : elsewhere[k]) {
      if (isTaken(j.position + f.lag)) continue;
      j.lag = f.lag;
      j.match = f.match;
      j.offset = f.lag - line;
      j.verdict = onTime(j.offset) ? Verdict::Placed
                  : j.offset > 0   ? Verdict::Late
                                   : Verdict::Early;
      break;
    }
  }
  // A held level where the edges before it in its sound put it (every sound
  // begins with an edge, its step from silence): at the delay, or as late
  // or early as the last change found out of place.
  {
    double lagOff = 0;  // of the last change with edges, from the delay
    for (Judged& j : judged) {
      const double line = delayAt(timeOf(changes[j.change].at));
      if (j.placeable) {
        lagOff = j.verdict == Verdict::Late || j.verdict == Verdict::Early ? j.offset : 0;
        continue;
      }
      // The level after the change's own edge (there is none in the wave,
      // but a neighbour gone missing leaves one in the recording).
      const std::size_t from = j.end - j.begin > 24 + 32 ? j.begin + 24 + 16 : j.begin;
      const long at = std::lround(line + lagOff);
      j.lag = line + lagOff;
      j.offset = lagOff;
      j.match = scores(wave, got, from, j.end, at, at)[0];
      j.verdict = j.match >= kFound ? Verdict::Held : Verdict::Missing;
    }
  }

  const auto nameOf = [&](const Judged& j) {
    char text[96];
    const Change& c = changes[j.change];
    if (c.divisor >= audio::kLowestAudibleDivisor)
      std::snprintf(text, sizeof text, "%.1f Hz at %.4f s", double(kPitHz) / c.divisor / deviceRate,
                    timeOf(c.at));
    else
      std::snprintf(text, sizeof text, "the speaker off at %.4f s", timeOf(c.at));
    return std::string(text);
  };

  // The verdicts, the tones' pitches and the short tones' edges.
  int missing = 0, late = 0, early = 0, offPitch = 0, pitched = 0, placed = 0, held = 0;
  int edgesChecked = 0, offEdges = 0;
  double worstLag_ms = 0, worstPitch = 0, worstEdge_ms = 0, lowestMatch = 1;
  int tones = 0;
  const bool all = std::getenv("SOUND_CHECK_ALL") != nullptr;
  std::size_t e = 0;
  for (std::size_t k = 0; k < judged.size(); ++k) {
    const Judged& j = judged[k];
    const Change& c = changes[j.change];
    const double offset_ms = j.offset * 1000 / kRate;
    if (all)
      std::printf("  %s: %s lag %.3f ms (%+.3f) match %.3f\n", nameOf(j).c_str(),
                  j.placeable ? "edges" : "level", j.lag * 1000 / kRate, offset_ms, j.match);
    if (c.divisor >= audio::kLowestAudibleDivisor) ++tones;
    switch (j.verdict) {
      case Verdict::Missing:
        ++missing;
        if (j.match <= -2)
          std::printf("  missing: %s (outside the recording)\n", nameOf(j).c_str());
        else
          std::printf("  missing: %s (best match %.2f at the delay)\n", nameOf(j).c_str(), j.match);
        continue;
      case Verdict::Late:
      case Verdict::Early:
        ++(j.verdict == Verdict::Late ? late : early);
        std::printf("  %s: %s, %.3f ms %s the one delay\n",
                    j.verdict == Verdict::Late ? "late" : "early", nameOf(j).c_str(),
                    std::abs(offset_ms), j.verdict == Verdict::Late ? "after" : "before");
        continue;
      case Verdict::OffShape:
        ++offEdges;
        std::printf("  off pitch: %s has an edge %+.3f ms from where the wave puts it\n",
                    nameOf(j).c_str(), edgesOff_ms(j, j.lag));
        continue;
      case Verdict::Held:
        ++held;
        break;
      case Verdict::Placed:
        ++placed;
        lowestMatch = std::min(lowestMatch, j.match);
        worstLag_ms = std::max(worstLag_ms, std::abs(offset_ms));
        break;
      case Verdict::Skipped:
        continue;
    }
    if (c.divisor < audio::kLowestAudibleDivisor) continue;
    // The tone to the next change.
    const double next =
        j.change + 1 < changes.size() ? sampleOf(changes[j.change + 1].at) : double(length);
    const long lag = std::lround(j.lag);
    const double wanted_Hz = double(kPitHz) / c.divisor / deviceRate;
    const double pitch =
        pitchOf(got, static_cast<std::size_t>(std::max(0L, long(j.position) + 48 + lag)),
                static_cast<std::size_t>(std::max(0L, long(next) - 48 + lag)), wanted_Hz);
    if (pitch > 0) {
      ++pitched;
      const double pitchError = pitch / wanted_Hz - 1;
      worstPitch = std::max(worstPitch, std::abs(pitchError));
      if (std::abs(pitchError) > kPitchTolerance) {
        ++offPitch;
        std::printf("  off pitch: %s sounds at %.2f Hz (%+.3f %%)\n", nameOf(j).c_str(), pitch,
                    100 * pitchError);
      }
      continue;
    }
    if (j.verdict != Verdict::Placed) continue;
    // Too short to count its waves: each of its edges where the wave puts
    // it, against where its start placed the tone.
    while (e < edges.size() && edges[e].change < j.change) ++e;
    double worstHere = 0;
    for (std::size_t m = e; m < edges.size() && edges[m].change == j.change; ++m) {
      if (!isolated(m)) continue;
      const double off_ms = (edgeLag(wave, got, edges[m].position, j.lag) - j.lag) * 1000 / kRate;
      ++edgesChecked;
      worstEdge_ms = std::max(worstEdge_ms, std::abs(off_ms));
      if (std::abs(off_ms) > std::abs(worstHere)) worstHere = off_ms;
    }
    if (std::abs(worstHere) > kEdgeTolerance_ms) {
      ++offEdges;
      std::printf("  off pitch: %s has an edge %+.3f ms from where the wave puts it\n",
                  nameOf(j).c_str(), worstHere);
    }
  }

  // Stray sound: the recording less the wave at the delay and level, where
  // the wave is at least 1 ms from any edge (silent, or holding a level),
  // and not where a change was found out of place or missing.
  // > 0: within the margin of an edge (as differences, then summed up; a
  // sample lies within the margins of at most a hundred edges).
  std::vector<std::int16_t> near(length + 1, 0);
  const auto mark = [&](double from, double to) {
    const long a = std::clamp(long(std::floor(from)), 0L, long(length));
    const long b = std::clamp(long(std::ceil(to)) + 1, 0L, long(length));
    if (a < b) ++near[static_cast<std::size_t>(a)], --near[static_cast<std::size_t>(b)];
  };
  for (const Edge& edge : edges) mark(edge.position - kQuietMargin, edge.position + kQuietMargin);
  for (const Judged& j : judged) {
    const bool outOfPlace = j.verdict == Verdict::Late || j.verdict == Verdict::Early ||
                            (j.verdict == Verdict::Held && !onTime(j.offset));
    if (j.verdict != Verdict::Missing && !outOfPlace) continue;
    const double next =
        j.change + 1 < changes.size() ? sampleOf(changes[j.change + 1].at) : double(length);
    mark(j.position + std::min(0.0, j.offset) - kQuietMargin,
         next + std::max(0.0, j.offset) + kQuietMargin);
  }
  for (std::size_t n = 1; n <= length; ++n) near[n] += near[n - 1];
  struct Stray {
    long from, to;
    double peak;
    double waveLevel;
  };
  const double delay0 = delayAt(0), perSample = slope / (samplesPerClock * double(kPitHz));
  // The wave at the recording's sample n, without the level, when it is at
  // least the margin from every edge there.
  const auto quietWaveAt = [&](long n, double& value) {
    // The wave's sample this one of the recording stands for.
    const double u = (double(n) - delay0) / (1 + perSample);
    value = 0;
    if (u < 0 || u + 1 >= double(length)) return true;
    const auto i = static_cast<std::size_t>(u);
    if (near[i] > 0 || near[i + 1] > 0) return false;
    const double w = u - double(i);
    value = (1 - w) * wave[i] + w * wave[i + 1];
    return true;
  };
  // The level, from the held levels (where the wave is smooth, its lag
  // matters little), unless there are too few of them; a stray sound there
  // does not count.
  {
    double re = 0, ee = 0;
    long count = 0;
    for (long n = 0; n < long(got.size()); ++n) {
      double w = 0;
      if (!quietWaveAt(n, w) || std::abs(w) < kHeard) continue;
      const double g = got[static_cast<std::size_t>(n)];
      if (std::abs(g - gain * w) > 0.05) continue;
      re += g * w;
      ee += w * w;
      ++count;
    }
    if (count >= 480) gain = re / ee;
  }
  std::vector<Stray> strays;
  double quiet = 0, worstQuiet = 0;
  long worstQuietAt = 0;
  for (long n = 0; n < long(got.size()); ++n) {
    double w = 0;
    if (!quietWaveAt(n, w)) continue;
    const double expected = gain * w;
    ++quiet;
    const double r = std::abs(double(got[static_cast<std::size_t>(n)]) - expected);
    if (r > worstQuiet) worstQuiet = r, worstQuietAt = n;
    if (r <= kStray) continue;
    if (!strays.empty() && n - strays.back().to <= kStrayGap) {
      Stray& s = strays.back();
      s.to = n;
      if (r > s.peak) s.peak = r, s.waveLevel = expected;
    } else {
      strays.push_back({n, n, r, expected});
    }
  }
  constexpr std::size_t kStraysShown = 20;
  for (std::size_t k = 0; k < strays.size() && k < kStraysShown; ++k) {
    const Stray& s = strays[k];
    const double runTime_s =
        (double(s.from) - delay0) / (1 + perSample) / samplesPerClock / double(kPitHz);
    std::printf(
        "  stray: sound at %.4f s (%.4f s into the recording) for %.2f ms, peak %.1f dBFS,"
        " where the timeline %s\n",
        runTime_s, double(s.from) / kRate, double(s.to - s.from + 1) * 1000 / kRate, dBFS(s.peak),
        std::abs(s.waveLevel) < kHeard ? "is silent" : "holds a level");
  }
  if (strays.size() > kStraysShown)
    std::printf("  ... and %zu stray sounds more\n", strays.size() - kStraysShown);

  const Peak wavePeak = peakOf(wave);
  const double run_s = timeOf(changes.back().at);
  std::printf(
      "%d tones over %.1f s: %d changes placed by their edges, %d held levels; the device's samples"
      " %+.1f ppm against the host's clock; every change within %.3f ms of the one delay (%.3f ms);"
      " pitch of %d tones within %.4f %%; %d edges of shorter tones within %.4f ms of their wave;"
      " lowest match %.3f\n",
      tones, run_s, placed, held, 1e6 * slope / kRate, worstLag_ms, delay0 * 1000 / kRate, pitched,
      100 * worstPitch, edgesChecked, worstEdge_ms, lowestMatch);
  std::printf(
      "level %+.2f dB against the wave (whose peak is %.1f dBFS, %.1f between the samples); between"
      " the edges (%.1f s) the recording is within %.1f dBFS of the wave (the most %.4f s into"
      " the recording)\n",
      20 * std::log10(std::max(gain, 1e-9)), dBFS(wavePeak.sample), dBFS(wavePeak.truePeak),
      quiet / kRate, dBFS(worstQuiet), double(worstQuietAt) / kRate);
  // Followed, the device's clock stretches every pitch by as much.
  const bool rateOk = std::abs(slope / kRate) <= 0.001;
  if (!rateOk)
    std::printf("  the timeline runs %+.3f %% off the host's clock\n", 100 * slope / kRate);
  if (placed == 0) std::printf("  no change of the timeline is in the recording\n");
  const int stray = static_cast<int>(strays.size());
  const bool ok = missing == 0 && late == 0 && early == 0 && offPitch == 0 && offEdges == 0 &&
                  stray == 0 && placed > 0 && rateOk;
  std::printf("%s: %d missing, %d late, %d early, %d off pitch, %d stray\n", ok ? "PASS" : "FAIL",
              missing, late, early, offPitch + offEdges, stray);
  return ok ? 0 : 1;
}

}  // namespace sound_check
