// The shooter on its own game thread with the window's host, while this
// thread plays the input side and the presenter as the window's main thread
// does: key events into the console (trap captures and the key buffer) and
// snapshots of the screen. Run under the thread sanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "console/scan_codes.h"
#include "console/test_access.h"
#include "host/realtime/real_clock_host.h"
#include "veldrak/shooter.h"

namespace veldrak {
namespace {

TEST(ShooterThread, PlaysWhileTheInputSidePressesKeys) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  realtime::RealClockHost host(
      100, realtime::Sound::Muted, [] {}, nullptr);
  con::Console console(host, shooterInfo());
  host.attach(console);
  con::RunEnd ended = con::RunEnd::Input;
  std::thread game([&] { ended = console.run(runShooter); });

  const auto keyEvent = [&](con::PcKey key, con::KeyAction action) {
    con::testing::access(console).keyboard().keyEvent({key, action, std::nullopt});
    host.wakeGame();
  };
  const auto press = [&](con::PcKey key) {
    keyEvent(key, con::KeyAction::Press);
    keyEvent(key, con::KeyAction::Release);
  };
  con::Screen shown;
  int frames = 0;
  const auto present = [&] {
    if (host.takeSnapshot(shown)) ++frames;
    host.requestFrame();
  };

  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  present();
  press({con::scan::kSpace, false});  // the title's key
  const con::PcKey keys[] = {
      {con::scan::kLeft, false}, {con::scan::kAlt, true},    {con::scan::kUp, false},
      {con::scan::kA, false},    {con::scan::kRight, false}, {con::scan::kLeft, true},
      {con::scan::kDown, false}, {con::scan::kAlt, true},
  };
  for (int i = 0; i < 300; ++i) {
    press(keys[i % std::size(keys)]);
    present();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  // A held key repeating, as the typematic timer sends it.
  keyEvent({con::scan::kRight, false}, con::KeyAction::Press);
  for (int i = 0; i < 20; ++i) {
    keyEvent({con::scan::kRight, false}, con::KeyAction::Repeat);
    present();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  keyEvent({con::scan::kRight, false}, con::KeyAction::Release);
  host.stopProgram();
  game.join();
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(ended, con::RunEnd::Closed) << "the window closed";
  EXPECT_GT(frames, 10);
  EXPECT_EQ(shown.mode, con::ScreenMode::Raster);
}

}  // namespace
}  // namespace veldrak
