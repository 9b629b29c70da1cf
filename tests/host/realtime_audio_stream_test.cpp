// The window's sound stream on a device of the test's own, on a clock of the
// test's own: a device that stalls (a sound server holding its samples back,
// a machine too busy to call back) loses no tone and cuts none. What was not
// sent yet plays whole, late; the timeline is back at its one delay after.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "host/audio/square_wave.h"
#include "host/realtime/audio_stream.h"

namespace {

using con::Clocks;
using con::kPitHz;
using realtime::AudioStream;

constexpr std::size_t kCallback = 768;
constexpr double kRate = audio::kSampleRate_Hz;
// One callback, a millisecond of taps and 6 ms: as the window has it.
constexpr Clocks kLatency = static_cast<Clocks>((816.0 / kRate + 0.006) * kPitHz);
constexpr std::uint16_t kDivisor = 1193180 / 3000;                // 3005.5 Hz
constexpr double kTone_s = 66.0 * con::kToneTickClocks / kPitHz;  // the first tone: 113 ms

Clocks at(double s) {
  return static_cast<Clocks>(std::llround(s * static_cast<double>(kPitHz)));
}

// A device with a real clock: a callback every 768 samples, each at its
// exact time, except while it stalls (it takes no samples then and goes on
// after). The samples it played, and the time each played at.
class Device {
 public:
  struct Tone {
    double from_s, to_s;
    std::uint16_t divisor;
  };

  // Tones given to the stream as the player would, each event at its time:
  // a tone that another starts at the end of has no stop of its own.
  explicit Device(const std::vector<Tone>& tones) {
    for (std::size_t i = 0; i < tones.size(); ++i) {
      events_.push_back({at(tones[i].from_s), tones[i].divisor});
      if (i + 1 == tones.size() || at(tones[i + 1].from_s) != at(tones[i].to_s))
        events_.push_back({at(tones[i].to_s), 0});
    }
  }

  // The player writes each event this long after its time (a tone clock
  // that wakes late).
  void writeLate(double s) { writeLate_ = at(s); }

  // The device takes nothing from `from_s` for `length_s`.
  void stall(double from_s, double length_s) { stalls_.push_back({from_s, length_s}); }

  // The device's own clock runs `ratio` times as fast as the host's: it
  // takes that many more samples a second.
  void runsFast(double ratio) { rate_ = kRate * ratio; }

  void runUntil(double end_s) {
    while (nextCallback_s_ < end_s) {
      for (const auto& [from, length] : stalls_)
        if (nextCallback_s_ >= from && nextCallback_s_ < from + length) {
          nextCallback_s_ += length;
          shift_s_ += length;
        }
      // The player's events up to the callback's moment come first.
      const Clocks calledAt = at(nextCallback_s_);
      while (next_ < events_.size() && events_[next_].at + writeLate_ <= calledAt) {
        now_ = events_[next_].at + writeLate_;
        if (events_[next_].divisor)
          stream_.toneStarted(events_[next_].at, events_[next_].divisor, 1);
        else
          stream_.playerStopped(events_[next_].at);
        ++next_;
      }
      now_ = calledAt;
      const std::size_t first = samples_.size();
      samples_.resize(first + kCallback);
      stream_.fill(samples_.data() + first, kCallback);
      playedAt_.resize(samples_.size(), 0);
      for (std::size_t i = first; i < samples_.size(); ++i)
        playedAt_[i] = kFirstCallback_s + static_cast<double>(i) / rate_ + shift_s_;
      nextCallback_s_ += kCallback / rate_;
    }
  }

  // The stretches where the device played sound: gaps under 2 ms inside,
  // none of the device's own (a stall ends one).
  struct Heard {
    double from_s, to_s;  // the device's time
    double pitch_Hz;
    std::size_t first, end;  // its samples
  };
  std::vector<Heard> heard() const {
    std::vector<Heard> out;
    const float loud = 0.05f;
    const auto gap = static_cast<std::size_t>(kRate / 500);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
      if (std::abs(samples_[i]) <= loud) continue;
      std::size_t end = i, quietFor = 0;
      for (std::size_t k = i + 1; k < samples_.size() && quietFor < gap; ++k) {
        if (playedAt_[k] - playedAt_[k - 1] > 1.5 / kRate) break;
        if (std::abs(samples_[k]) > loud) {
          end = k;
          quietFor = 0;
        } else {
          ++quietFor;
        }
      }
      out.push_back({playedAt_[i], playedAt_[end] + 1 / kRate, pitchOf(i, end + 1), i, end + 1});
      i = end;
    }
    return out;
  }

  // The pitch of samples [first, end) from their rising zero crossings,
  // their first and last millisecond left out.
  double pitchOf(std::size_t first, std::size_t end) const {
    std::vector<double> crossings;
    for (std::size_t k = first + 48; k + 48 < end; ++k)
      if (samples_[k - 1] < 0 && samples_[k] >= 0)
        crossings.push_back(static_cast<double>(k - 1) +
                            samples_[k - 1] / (samples_[k - 1] - samples_[k]));
    return crossings.size() > 2 ? static_cast<double>(crossings.size() - 1) * kRate /
                                      (crossings.back() - crossings[0])
                                : 0;
  }

  realtime::AudioFigures figures() const { return stream_.figures(); }

 private:
  struct Event {
    Clocks at;
    std::uint16_t divisor;
  };
  Clocks now_ = 0;
  AudioStream stream_{1.0, realtime::Sound::On, [this] { return now_; }, kLatency};
  std::vector<Event> events_;
  std::size_t next_ = 0;
  Clocks writeLate_ = 0;
  std::vector<std::pair<double, double>> stalls_;
  // A device with no buffer of its own: what a callback renders plays at once.
  static constexpr double kFirstCallback_s = 0.01;
  double nextCallback_s_ = kFirstCallback_s;
  double shift_s_ = 0;   // the device's time lost to stalls so far
  double rate_ = kRate;  // samples the device takes a second
  std::vector<float> samples_;
  std::vector<double> playedAt_;
};

constexpr double kPitch_Hz = static_cast<double>(kPitHz) / kDivisor;

TEST(AudioStreamStall, AToneQueuedWhileTheDeviceStallsPlaysWholeLateAndTheDelayComesBack) {
  // As a sound server started with the game does: it holds the samples back
  // two seconds, and the first tone falls in that time.
  Device device({{0.5, 0.5 + kTone_s, kDivisor},
                 {1.5, 1.5 + kTone_s, kDivisor},
                 {4.0, 4.0 + kTone_s, kDivisor}});
  device.stall(1.0, 2.0);
  device.runUntil(5);
  const auto heard = device.heard();
  ASSERT_EQ(heard.size(), 3u);
  const double delay = heard[0].from_s - 0.5;
  EXPECT_NEAR(delay, static_cast<double>(kLatency) / kPitHz, 0.001);
  // The tone of the stall: whole and at its pitch, as late as the stall made it.
  EXPECT_NEAR(heard[1].to_s - heard[1].from_s, kTone_s, 0.0005);
  EXPECT_NEAR(heard[1].pitch_Hz, kPitch_Hz, kPitch_Hz * 0.0005);
  EXPECT_GT(heard[1].from_s - 1.5, delay + 1.4);
  // The next tone after the silence: at the one delay again.
  EXPECT_NEAR(heard[2].from_s - 4.0, delay, 0.0002);
  EXPECT_NEAR(heard[2].to_s - heard[2].from_s, kTone_s, 0.0005);
  const auto f = device.figures();
  EXPECT_EQ(f.jumps, 1);
  EXPECT_EQ(f.catchUps, 1);
  EXPECT_EQ(f.lateEvents, 0);
}

TEST(AudioStreamStall, ATonePlayingWhenTheDeviceStallsIsNotCut) {
  // A tone of 0.4 s; the device stalls a quarter second into it.
  Device device({{0.5, 0.9, kDivisor}, {2.0, 2.0 + kTone_s, kDivisor}});
  device.stall(0.5 + 0.25 + static_cast<double>(kLatency) / kPitHz, 0.3);
  device.runUntil(3);
  const auto heard = device.heard();
  ASSERT_EQ(heard.size(), 3u);  // the tone in two parts, the stall between
  const double delay = heard[0].from_s - 0.5;
  EXPECT_NEAR((heard[0].to_s - heard[0].from_s) + (heard[1].to_s - heard[1].from_s), 0.4, 0.001);
  EXPECT_NEAR(heard[1].pitch_Hz, kPitch_Hz, kPitch_Hz * 0.0005);
  EXPECT_NEAR(heard[2].from_s - 2.0, delay, 0.0002);
}

TEST(AudioStreamStall, AStallInASilenceRestartsAtTheOneDelay) {
  Device device({{0.5, 0.5 + kTone_s, kDivisor}, {3.05, 3.05 + kTone_s, kDivisor}});
  device.stall(1.0, 2.0);
  device.runUntil(4);
  const auto heard = device.heard();
  ASSERT_EQ(heard.size(), 2u);
  // Placed by the restart alone (no window has ended since): within the
  // band-limited step's half length.
  EXPECT_NEAR(heard[1].from_s - 3.05, heard[0].from_s - 0.5, 0.0005);
  EXPECT_EQ(device.figures().catchUps, 0);
}

TEST(AudioStreamStall, TonesBackToBackFromAStallAllPlayInTheirOrder) {
  // Tones back to back, 3000 and 500 Hz in turn, starting in a stall of a
  // second and going on past it: each is heard whole in its place, the
  // stretch of them as long as they are.
  std::vector<Device::Tone> tones;
  const double length_s = 20.0 * con::kToneTickClocks / kPitHz;
  const std::uint16_t low = 1193180 / 500;
  for (int i = 0; i < 40; ++i)
    tones.push_back({1.2 + length_s * i, 1.2 + length_s * (i + 1), i % 2 ? low : kDivisor});
  Device device(tones);
  device.stall(1.0, 1.0);
  device.runUntil(4);
  const auto heard = device.heard();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NEAR(heard[0].to_s - heard[0].from_s, 40 * length_s, 0.001);
  const double perTone = static_cast<double>(heard[0].end - heard[0].first) / 40;
  for (int i = 0; i < 40; ++i) {
    const auto from = heard[0].first + static_cast<std::size_t>(perTone * i);
    const double want_Hz = static_cast<double>(kPitHz) / (i % 2 ? low : kDivisor);
    EXPECT_NEAR(device.pitchOf(from, from + static_cast<std::size_t>(perTone)), want_Hz,
                want_Hz * 0.002)
        << i;
  }
  EXPECT_EQ(device.figures().lateEvents, 0);
}

TEST(AudioStreamStall, SoundFarBehindIsLeftOutBeyondTheLongestCatchUp) {
  // A device gone for ten seconds: what it would have played in the first
  // six is too old to be worth hearing; the rest plays, and the delay comes
  // back.
  Device device({{1.5, 1.5 + kTone_s, kDivisor},
                 {9.0, 9.0 + kTone_s, kDivisor},
                 {14.0, 14.0 + kTone_s, kDivisor}});
  device.stall(1.0, 10.0);
  device.runUntil(15);
  const auto heard = device.heard();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(heard[0].to_s - heard[0].from_s, kTone_s, 0.0005);
  EXPECT_NEAR(heard[1].from_s - 14.0, static_cast<double>(kLatency) / kPitHz, 0.001);
}

TEST(AudioStreamLateTicks, EventsThatComeLateGrowTheDelayOnceAndTheTonesAfterAreWhole) {
  // Every event comes 30 ms after its time, later than the 23 ms delay:
  // the first tone's samples were sent before it came; after it the delay
  // covers them, and every tone is whole, at one delay again.
  Device device({{1.0, 1.0 + kTone_s, kDivisor},
                 {2.0, 2.0 + kTone_s, kDivisor},
                 {3.0, 3.0 + kTone_s, kDivisor},
                 {3.5, 3.5 + kTone_s, kDivisor}});
  device.writeLate(0.030);
  device.runUntil(4);
  const auto heard = device.heard();
  ASSERT_EQ(heard.size(), 4u);
  const auto f = device.figures();
  EXPECT_GT(f.lateEvents, 0);
  const double latency_s = static_cast<double>(f.latency) / kPitHz;
  EXPECT_GT(latency_s, 0.030);
  EXPECT_LT(latency_s, static_cast<double>(kLatency) / kPitHz + 0.030 + 0.003);
  for (std::size_t i = 1; i < heard.size(); ++i) {
    EXPECT_NEAR(heard[i].to_s - heard[i].from_s, kTone_s, 0.0005) << i;
    EXPECT_NEAR(heard[i].pitch_Hz, kPitch_Hz, kPitch_Hz * 0.0005) << i;
  }
  EXPECT_NEAR(heard[2].from_s - 3.0, heard[1].from_s - 2.0, 0.0002);
  EXPECT_NEAR(heard[3].from_s - 3.5, heard[1].from_s - 2.0, 0.0002);
  EXPECT_NEAR(heard[1].from_s - 2.0, latency_s, 0.0005);
}

// A device whose clock is off the host's: the stream learns its rate, and
// tones keep their one delay and their pitch on the host's clock. A crystal
// or a sound server off by parts per ten thousand is followed slowly; SDL's
// clockless drivers, some percent off, closely.
TEST(AudioStreamDeviceRate, ADeviceOffTheHostsClockIsLearnedAndTheTonesKeepTheirDelay) {
  struct Case {
    double ratio;
    // How much of the device's rate is learned after 40 s, at least: the
    // slow correction learns only while tones sound (silences move the
    // timeline outright instead), half of the time here.
    double learnedAtLeast;
  };
  for (const Case c : {Case{1.0003, 0.2}, Case{0.9997, 0.2}, Case{1.05, 0.95}}) {
    std::vector<Device::Tone> tones;
    for (int i = 0; i < 40; ++i) tones.push_back({1.0 + i, 1.0 + i + 0.5, kDivisor});
    Device device(tones);
    device.runsFast(c.ratio);
    device.runUntil(41);
    const auto f = device.figures();
    const double learned = (f.deviceRate - 1) / (c.ratio - 1);
    EXPECT_GT(learned, c.learnedAtLeast) << c.ratio;
    EXPECT_LT(learned, 1.05) << c.ratio;
    const auto heard = device.heard();
    ASSERT_EQ(heard.size(), tones.size()) << c.ratio;
    // Once learned: on time to a fraction of a millisecond, at their pitch
    // heard on the device's clock.
    for (std::size_t i = 20; i < heard.size(); ++i) {
      EXPECT_NEAR(heard[i].from_s - tones[i].from_s, heard[20].from_s - tones[20].from_s, 0.0005)
          << c.ratio << " " << i;
      EXPECT_NEAR(heard[i].pitch_Hz * c.ratio, kPitch_Hz, kPitch_Hz * 0.0005)
          << c.ratio << " " << i;
    }
  }
}

TEST(AudioStreamLateTicks, EventsInTimeLeaveTheDelayAsItIs) {
  Device device({{1.0, 1.0 + kTone_s, kDivisor}, {2.0, 2.0 + kTone_s, kDivisor}});
  device.writeLate(0.004);  // within the delay's margin
  device.runUntil(3);
  ASSERT_EQ(device.heard().size(), 2u);
  EXPECT_EQ(device.figures().latency, kLatency);
  EXPECT_EQ(device.figures().lateEvents, 0);
}

}  // namespace

namespace {

// The stream's three sides at once: the player's events from one thread,
// the device's callbacks from another, the figures and the mute key from a
// third. Every event reaches the samples, in order, and what they share
// stays consistent (the thread sanitizer checks the rest).
TEST(AudioStreamThread, EventsCallbacksAndFiguresFromThreadsOfTheirOwn) {
  std::atomic<Clocks> now{0};
  AudioStream stream(
      1.0, realtime::Sound::On, [&] { return now.load(); }, kLatency);
  constexpr int kCallbacks = 400;
  const auto perCallback = static_cast<Clocks>(kCallback * kPitHz / audio::kSampleRate_Hz);
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<float> out(kCallback);
    for (int i = 0; i < kCallbacks; ++i) {
      now += perCallback;
      stream.fill(out.data(), out.size());
      if (i % 50 == 0) stream.delayGrew();
    }
    done = true;
  });
  std::thread player([&] {
    // A tone a tick, each written before the samples reach it.
    Clocks at = kLatency;
    while (!done) {
      const Clocks due = now.load() + kLatency / 2;
      for (; at < due; at += con::kToneTickClocks)
        stream.toneStarted(at, static_cast<std::uint16_t>(400 + (at / 2048) % 50), 1);
      std::this_thread::yield();
    }
    stream.playerStopped(at);
  });
  std::int64_t seen = 0;
  while (!done) {
    const auto f = stream.figures();
    EXPECT_GE(f.callbacks, seen);
    seen = f.callbacks;
    stream.setMuted(!stream.muted());
  }
  device.join();
  player.join();
  EXPECT_EQ(stream.figures().callbacks, kCallbacks);
}

}  // namespace
