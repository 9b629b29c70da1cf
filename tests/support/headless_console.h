// A console on the headless host, for tests that run console operations or a
// game's routines directly, without a program around them: attached to its
// host, with every tone it starts recorded.
#pragma once

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "host/headless/headless_host.h"

namespace test_support {

struct HeardTone {
  std::uint16_t divisor;
  std::uint16_t toneTicks;
  bool operator==(const HeardTone&) const = default;
};

inline void PrintTo(const HeardTone& t, std::ostream* os) {
  *os << "{divisor " << t.divisor << ", " << t.toneTicks << " tone ticks}";
}

// The pitch divisor the speaker gets for a frequency.
constexpr std::uint16_t divisorOf(int frequency_hz) {
  return static_cast<std::uint16_t>(1193180 / frequency_hz);
}

// Every tone the speaker starts.
class ToneRecorder : public con::SpeakerSink {
 public:
  void toneStarted(con::Clocks, std::uint16_t divisor, std::uint16_t length) override {
    heard.push_back({divisor, length});
  }
  void playerStopped(con::Clocks) override {}
  std::vector<HeardTone> heard;
};

class HeadlessConsole {
 public:
  explicit HeadlessConsole(con::ProgramInfo info = {"TEST    ", false})
      : console(host, std::move(info)) {
    host.attach(console);
    host.addSpeakerListener(&tones);
  }
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  const con::Screen& screen() const { return console.screen(); }
  // Lets the tone player play out what was queued (ten virtual seconds).
  void drainTones() { console.sleepUntil(host.now() + 10 * con::kPitHz, con::WaitReason::Pace); }

  headless::HeadlessHost host;
  con::Console console;
  ToneRecorder tones;
};

}  // namespace test_support
