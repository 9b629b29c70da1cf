// A dodging game on a headless console, for running its sections one at a
// time on a state the test sets up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "zentar/dodge.h"

namespace zentar::testing {

struct HeardTone {
  std::uint16_t divisor;
  std::uint16_t toneTicks;
  bool operator==(const HeardTone&) const = default;
};

// The pitch divisor the speaker gets for a frequency.
constexpr std::uint16_t divisorOf(int frequency_hz) {
  return static_cast<std::uint16_t>(1193180 / frequency_hz);
}

inline void PrintTo(const HeardTone& t, std::ostream* os) {
  *os << "{divisor " << t.divisor << ", " << t.toneTicks << " tone ticks}";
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

class DodgeFixture : public ::testing::Test {
 protected:
  DodgeFixture() {
    host.attach(console);
    host.addSpeakerListener(&tones);
  }

  // A life in progress: the ship at 30 (cells 30-34), the shot on its climb,
  // and the glyphs far to the right of the ship.
  void midLife() {
    s.shipColumn = 30;
    s.score = 0;
    s.lives = 3;
    s.glyphRow = 6;
    s.shotRow = 15;
    s.shotReady = 0;
    s.glyphColumn1 = 60;
    s.glyphColumn2 = 61;
    s.glyphColumn3 = 62;
    s.glyphColumn4 = 63;
  }

  // Lets the tone player play out what was queued.
  void drainTones() { console.sleepUntil(host.now() + 10 * con::kPitHz, con::WaitReason::Pace); }

  void typeKey(std::uint8_t character, std::uint8_t scanCode) {
    ASSERT_TRUE(console.keyBuffer().push({character, scanCode}));
  }

  std::string rowText(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c) {
      text += static_cast<char>(console.screen().cell(row, c).character);
    }
    return text;
  }

  hl::HeadlessHost host;
  con::Console console{host, dodgingGameInfo()};
  ToneRecorder tones;
  DodgeState s;
};

}  // namespace zentar::testing
