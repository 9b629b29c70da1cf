// The window host's side of the seam: the real clock, sleeping and waking,
// and the hand-over of the screen from the game thread to the main thread.
// The tests run the two sides on two threads, as the window does.
#include "host/sdl/window_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

class WindowHostThread : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Signals stay signals: a test run that is stopped from outside stops.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  }

  std::atomic<int> mainWakes{0};
  sdlhost::WindowHost host{100, true, [this] { ++mainWakes; }, nullptr};
  con::Screen screen;
  con::Screen shown;
};

TEST_F(WindowHostThread, SleepLastsUntilTheDeadlineOnTheRealClock) {
  const con::Clocks start = host.now();
  const con::Clocks deadline = start + con::clocksFromMs(30);
  host.screenChanged(screen);
  while (host.now() < deadline) host.sleepUntil(deadline, con::WaitReason::Pace);
  EXPECT_GE(host.now(), deadline);
  EXPECT_GE(host.now(), start);
}

TEST_F(WindowHostThread, AKeyEventWakesASleepWithoutDeadline) {
  host.screenChanged(screen);
  std::atomic<bool> woke{false};
  std::thread game([&] {
    host.sleepUntil(con::kNever, con::WaitReason::Key);
    woke = true;
  });
  // A wake that comes before the sleep begins is not kept (the console looks
  // at the key buffer before it sleeps), so wake until the game is awake.
  while (!woke) {
    host.wakeGame();
    std::this_thread::yield();
  }
  game.join();
}

TEST_F(WindowHostThread, ClosingTheWindowStopsTheSleepingGame) {
  host.screenChanged(screen);
  std::atomic<bool> stopped{false};
  std::thread game([&] {
    try {
      host.sleepUntil(con::kNever, con::WaitReason::Key);
    } catch (const con::HostStop& stop) {
      stopped = stop.reason == con::HostStopReason::WindowClosed;
    }
  });
  host.closeWindow();
  game.join();
  EXPECT_TRUE(stopped);
  // Every later sleep stops as well, so the program's ending cannot wait.
  EXPECT_THROW(host.sleepUntil(host.now() + con::kPitHz, con::WaitReason::Prompt), con::HostStop);
}

TEST_F(WindowHostThread, TheLastChangeBeforeALongSleepStillShows) {
  screen.cell(1, 1).character = 'A';
  host.screenChanged(screen);  // the first frame is wanted from the start
  ASSERT_TRUE(host.takeSnapshot(shown));
  EXPECT_EQ(shown.cell(1, 1).character, 'A');

  // The game draws again before the main thread has presented: not copied yet.
  screen.cell(1, 1).character = 'B';
  host.screenChanged(screen);
  EXPECT_FALSE(host.takeSnapshot(shown));

  // Then it sleeps for a key; the main thread presents and asks for the next
  // frame, and the sleeping game hands over 'B' without waking for good.
  std::atomic<bool> returned{false};
  std::thread game([&] {
    try {
      host.sleepUntil(con::kNever, con::WaitReason::Key);
    } catch (const con::HostStop&) {
    }
    returned = true;
  });
  host.requestFrame();
  while (!host.takeSnapshot(shown)) std::this_thread::yield();
  EXPECT_EQ(shown.cell(1, 1).character, 'B');
  EXPECT_FALSE(returned);
  host.closeWindow();
  game.join();
}

TEST_F(WindowHostThread, AnUnchangedScreenMakesNoFrame) {
  screen.cell(1, 1).character = 'A';
  host.screenChanged(screen);
  ASSERT_TRUE(host.takeSnapshot(shown));
  const int wakes = mainWakes;
  host.requestFrame();
  host.screenChanged(screen);  // reported before a sleep, nothing drawn
  EXPECT_FALSE(host.takeSnapshot(shown));
  EXPECT_EQ(mainWakes, wakes);
  // The request still stands for the next real change.
  screen.cell(2, 2).attribute = 0x1F;
  host.screenChanged(screen);
  ASSERT_TRUE(host.takeSnapshot(shown));
  EXPECT_EQ(shown.cell(2, 2).attribute, 0x1F);
}

TEST_F(WindowHostThread, TheEndHandsOverTheLastScreenWithTheCursorMark) {
  screen.cell(1, 1).character = 'A';
  host.screenChanged(screen);
  ASSERT_TRUE(host.takeSnapshot(shown));
  EXPECT_FALSE(host.programHasEnded());
  screen.cell(13, 1).character = 'X';
  screen.cursorRow = 13;
  std::thread game([&] { host.programEnded(screen); });
  game.join();
  EXPECT_TRUE(host.programHasEnded());
  ASSERT_TRUE(host.takeSnapshot(shown));
  EXPECT_TRUE(shown.programEnded);
  EXPECT_EQ(shown.cursorRow, 13);
  EXPECT_EQ(shown.cell(13, 1).character, 'X');
}

TEST(WindowScreenCopy, CopiesWhatTheModeShows) {
  con::Screen text, raster, to;
  text.cell(25, 80) = {'Z', 0x4E};
  text.cursorShape = con::CursorShape::LowerHalf;
  sdlhost::copyScreen(text, to);
  EXPECT_TRUE(sdlhost::sameScreen(text, to));
  EXPECT_EQ(to.cell(25, 80).character, 'Z');
  raster.mode = con::ScreenMode::Raster;
  raster.columns = 40;
  raster.pixel(319, 199) = 12;
  sdlhost::copyScreen(raster, to);
  EXPECT_TRUE(sdlhost::sameScreen(raster, to));
  EXPECT_EQ(to.pixel(319, 199), 12);
  raster.pixel(0, 0) = 1;
  EXPECT_FALSE(sdlhost::sameScreen(raster, to));
}

}  // namespace
