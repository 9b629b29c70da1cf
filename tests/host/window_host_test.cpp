// The window host's side of the seam: the real clock, sleeping and waking,
// and the hand-over of the screen from the game thread to the main thread.
// The tests run the two sides on two threads, as the window does.
#include "host/sdl/window_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
  host.screenChanged(screen, con::ScreenMoment::Resting);
  while (host.now() < deadline) host.sleepUntil(deadline, con::WaitReason::Pace);
  EXPECT_GE(host.now(), deadline);
  EXPECT_GE(host.now(), start);
}

TEST_F(WindowHostThread, AKeyEventWakesASleepWithoutDeadline) {
  host.screenChanged(screen, con::ScreenMoment::Resting);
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
  host.screenChanged(screen, con::ScreenMoment::Resting);
  std::atomic<bool> stopped{false};
  std::thread game([&] {
    try {
      host.sleepUntil(con::kNever, con::WaitReason::Key);
    } catch (const con::HostStop& stop) {
      stopped = stop.how == con::RunEnd::Closed;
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
  host.screenChanged(screen,
                     con::ScreenMoment::Resting);  // the first frame is wanted from the start
  ASSERT_TRUE(host.takeSnapshot(shown));
  EXPECT_EQ(shown.cell(1, 1).character, 'A');

  // The game draws again before the main thread has presented: not copied yet.
  screen.cell(1, 1).character = 'B';
  host.screenChanged(screen, con::ScreenMoment::Drawing);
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
  host.screenChanged(screen, con::ScreenMoment::Resting);
  ASSERT_TRUE(host.takeSnapshot(shown));
  const int wakes = mainWakes;
  host.requestFrame();
  host.screenChanged(screen, con::ScreenMoment::Resting);  // reported before a sleep, nothing drawn
  EXPECT_FALSE(host.takeSnapshot(shown));
  EXPECT_EQ(mainWakes, wakes);
  // The request still stands for the next real change.
  screen.cell(2, 2).attribute = 0x1F;
  host.screenChanged(screen, con::ScreenMoment::Resting);
  ASSERT_TRUE(host.takeSnapshot(shown));
  EXPECT_EQ(shown.cell(2, 2).attribute, 0x1F);
}

// The shooter erases a face and draws it again a few steps later, with no
// rest between: a frame taken between the two would lack the face.
TEST_F(WindowHostThread, AFrameIsTakenWhereTheProgramRestsNotBetweenItsDrawings) {
  using con::ScreenMoment;
  screen.mode = con::ScreenMode::Raster;
  screen.pixel(10, 10) = 4;  // the face
  host.screenChanged(screen, ScreenMoment::Resting);
  const con::Clocks restedAt = host.now();
  ASSERT_TRUE(host.takeSnapshot(shown));
  host.requestFrame();
  screen.pixel(10, 10) = 0;  // erased
  host.screenChanged(screen, ScreenMoment::Drawing);
  screen.pixel(13, 10) = 4;  // drawn again, moved
  host.screenChanged(screen, ScreenMoment::Drawing);
  // (Unless this thread stood still for a whole frame meanwhile.)
  if (host.now() < restedAt + sdlhost::WindowHost::kLongestDrawing) {
    EXPECT_FALSE(host.takeSnapshot(shown));
  }
  host.screenChanged(screen, ScreenMoment::Resting);  // the pass's wait
  ASSERT_TRUE(host.takeSnapshot(shown));
  EXPECT_EQ(shown.pixel(10, 10), 0);
  EXPECT_EQ(shown.pixel(13, 10), 4);
}

TEST_F(WindowHostThread, AProgramThatDrawsWithoutRestingStillGetsFrames) {
  using con::ScreenMoment;
  screen.cell(1, 1).character = 'A';
  host.screenChanged(screen, ScreenMoment::Resting);
  const con::Clocks restedAt = host.now();
  ASSERT_TRUE(host.takeSnapshot(shown));
  // Drawing on and on: the screen is handed over once it has drawn for
  // longer than a frame without resting, and then at every request.
  for (int frame = 0; frame < 3; ++frame) {
    host.requestFrame();
    for (std::uint8_t n = 0;; ++n) {
      screen.cell(1, 1).character = n;
      const con::Clocks drawnAt = host.now();
      host.screenChanged(screen, ScreenMoment::Drawing);
      if (host.takeSnapshot(shown)) {
        EXPECT_GE(drawnAt, restedAt + sdlhost::WindowHost::kLongestDrawing);
        EXPECT_EQ(shown.cell(1, 1).character, n);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // A rest starts the count again, and so does the end of a sleep: the
  // program's drawing after a long wait is not torn at its first operation.
  host.sleepUntil(host.now() + 2 * sdlhost::WindowHost::kLongestDrawing, con::WaitReason::Pace);
  const con::Clocks wokeAt = host.now();
  host.requestFrame();
  screen.cell(1, 1).character = 'x';
  host.screenChanged(screen, ScreenMoment::Drawing);
  if (host.now() < wokeAt + sdlhost::WindowHost::kLongestDrawing) {
    EXPECT_FALSE(host.takeSnapshot(shown));
  }
}

TEST_F(WindowHostThread, TheEndHandsOverTheLastScreenWithTheCursorMark) {
  screen.cell(1, 1).character = 'A';
  host.screenChanged(screen, con::ScreenMoment::Resting);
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
