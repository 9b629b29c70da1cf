// A dodging game on a headless console, for running its sections one at a
// time on a state the test sets up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/test_access.h"
#include "host/headless/headless_host.h"
#include "tests/support/headless_console.h"
#include "zentar/dodge.h"

namespace zentar::testing {

using test_support::divisorOf;
using test_support::HeardTone;
using test_support::ToneRecorder;

class DodgeFixture : public ::testing::Test {
 protected:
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
  void drainTones() { bench.drainTones(); }

  void typeKey(std::uint8_t character, std::uint8_t scanCode) {
    ASSERT_TRUE(con::testing::access(console).keyBuffer().push({character, scanCode}));
  }

  std::string rowText(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c) {
      text += static_cast<char>(console.screen().cell(row, c).character);
    }
    return text;
  }

  test_support::HeadlessConsole bench{dodgingGameInfo()};
  headless::HeadlessHost& host = bench.host;
  con::Console& console = bench.console;
  ToneRecorder& tones = bench.tones;
  DodgeState s;
};

}  // namespace zentar::testing
