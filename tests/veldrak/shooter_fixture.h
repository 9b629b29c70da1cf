// A shooter on a headless console, for running its routines one at a time on
// a state the test sets up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/scan_codes.h"
#include "host/headless/headless_host.h"
#include "tests/support/headless_console.h"
#include "veldrak/steps.h"

namespace veldrak::testing {

using test_support::divisorOf;
using test_support::HeardTone;
using test_support::ToneRecorder;

// The headless host, with a way to press a key in the middle of the game's
// work, as the window's input thread can: at the nth change of the screen
// from now (a putBlock, a line), the key is pressed and captured or typed
// then and there.
class MidStepHost : public headless::HeadlessHost {
 public:
  void pressAtChange(int n, con::PcKey key) { pending_.push_back({changes_ + n, key}); }
  // Called at every change of the screen, before a key pressed there.
  std::function<void()> onChange;
  void screenChanged(const con::Screen&, con::ScreenMoment) override {
    ++changes_;
    if (onChange) onChange();
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->at == changes_) {
        keyEventNow({it->key, con::KeyAction::Press, std::nullopt});
        keyEventNow({it->key, con::KeyAction::Release, std::nullopt});
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  struct Press {
    long at;
    con::PcKey key;
  };
  long changes_ = 0;
  std::vector<Press> pending_;
};

inline constexpr con::PcKey kKeypadUp{con::scan::kUp, false};
inline constexpr con::PcKey kKeypadLeft{con::scan::kLeft, false};
inline constexpr con::PcKey kKeypadRight{con::scan::kRight, false};
inline constexpr con::PcKey kKeypadDown{con::scan::kDown, false};
inline constexpr con::PcKey kRightAlt{con::scan::kAlt, true};

class ShooterFixture : public ::testing::Test {
 protected:
  ShooterFixture() {
    host.attach(console);
    host.addSpeakerListener(&tones);
  }

  // A game as resetGame and buildSprites leave it, on a cleared screen.
  void newGame() {
    resetGame(run);
    buildSprites(run);
    console.clearScreen();
  }

  // A game with the ship drawn at (x, y) and the traps armed.
  void shipAt(int x, int y) {
    newGame();
    game.playerX = static_cast<std::int16_t>(x);
    game.playerY = static_cast<std::int16_t>(y);
    console.putBlock(game.playerX, game.playerY, game.shipImage);
    armTraps();
  }
  // The three faces drawn at their places.
  void facesAt(int redX, int redY, int greenX, int greenY, int blueX, int blueY) {
    game.redX = static_cast<std::int16_t>(redX);
    game.redY = static_cast<std::int16_t>(redY);
    game.greenX = static_cast<std::int16_t>(greenX);
    game.greenY = static_cast<std::int16_t>(greenY);
    game.blueX = static_cast<std::int16_t>(blueX);
    game.blueY = static_cast<std::int16_t>(blueY);
    console.putBlock(game.redX, game.redY, game.redFaceImage);
    console.putBlock(game.greenX, game.greenY, game.greenFaceImage);
    console.putBlock(game.blueX, game.blueY, game.blueFaceImage);
  }

  // The five traps as startLife arms them, with the handlers the main loop
  // attaches.
  void armTraps() {
    console.defineTrapKey(kFireSlot, con::trapBinding(con::shift::kExtended, con::scan::kAlt));
    for (const std::int16_t slot : {kLeftSlot, kRightSlot, kUpSlot, kDownSlot, kFireSlot})
      console.enableTrap(slot);
    console.setTrapHandler(kLeftSlot, [this] { onLeftKey(run); });
    console.setTrapHandler(kRightSlot, [this] { onRightKey(run); });
    console.setTrapHandler(kUpSlot, [this] { onUpKey(run); });
    console.setTrapHandler(kDownSlot, [this] { onDownKey(run); });
    console.setTrapHandler(kFireSlot, [this] { onFireKey(run); });
  }

  // A press and release of a key, now; a trapped key waits for a dispatch point.
  void press(con::PcKey key) {
    host.keyEventNow({key, con::KeyAction::Press, std::nullopt});
    host.keyEventNow({key, con::KeyAction::Release, std::nullopt});
  }

  // A press of `key` that is served at the nth dispatch point from now (the
  // first is 1): a trap of the test's own runs at the dispatch points before
  // it, each time pressing its own key again, and at the one before the nth
  // presses `key` instead, so that the key is captured between two steps.
  void pressAtDispatchPoint(int n, con::PcKey key) {
    if (n <= 1) {
      press(key);
      return;
    }
    console.defineTrapKey(kPresserSlot, con::trapBinding(0, kPresserKey.scanCode));
    presserRunsLeft_ = n - 1;
    console.setTrapHandler(kPresserSlot,
                           [this, key] { press(--presserRunsLeft_ == 0 ? key : kPresserKey); });
    console.enableTrap(kPresserSlot);
    press(kPresserKey);
  }

  // Lets the tone player play out what was queued.
  void drainTones() { console.sleepUntil(host.now() + 10 * con::kPitHz, con::WaitReason::Pace); }

  std::uint8_t pixel(int x, int y) const { return console.screen().pixel(x, y); }

  // Pixels of colour `colour` in the rectangle of w x h at (x, y).
  int count(int x, int y, int w, int h, int colour) const {
    int n = 0;
    for (int row = y; row < y + h; ++row)
      for (int column = x; column < x + w; ++column) n += pixel(column, row) == colour;
    return n;
  }
  // Whether the rectangle is all colour 0.
  bool blank(int x, int y, int w, int h) const { return count(x, y, w, h, 0) == w * h; }

  // Whether the block's image stands at (x, y) on an otherwise black area.
  bool shows(const con::ImageBlock& block, int x, int y) const {
    for (int row = 0; row < block.height(); ++row)
      for (int column = 0; column < block.width(); ++column)
        if (pixel(x + column, y + row) != block.pixels()[row * block.width() + column])
          return false;
    return true;
  }

  // The run-time error `routine` stops with, or 0 when it returns or jumps.
  int errorOf(const std::function<void()>& routine) {
    try {
      routine();
    } catch (const con::RunTimeError& e) {
      return e.number;
    } catch (const PassEnded&) {
    } catch (const LifeEnded&) {
    }
    return 0;
  }

  // The slot and key of pressAtDispatchPoint's own trap: T, bound with no
  // shift, which the game never binds.
  static constexpr std::int16_t kPresserSlot = 17;
  static constexpr con::PcKey kPresserKey{20, false};
  int presserRunsLeft_ = 0;

  MidStepHost host;
  con::Console console{host, shooterInfo()};
  ToneRecorder tones;
  Game game{console};
  StepRunner run{game};
};

}  // namespace veldrak::testing
