// The seam on the real clock: sleeping and waking, and the hand-over of the
// screen from the game thread to the main thread. The tests run the two sides
// on two threads, as the window and the terminal do.
#include "host/realtime/real_clock_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// How long a test waits for the other thread before it calls the behaviour
// broken: far beyond anything the host takes, so that only a fault reaches it.
constexpr auto kPatience = std::chrono::seconds(10);

// Asks `done` until it holds or `patience` has passed; whether it held.
template <typename Done>
bool within(std::chrono::steady_clock::duration patience, Done done) {
  const auto giveUpAt = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= giveUpAt) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

class RealClockHostThread : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Signals stay signals: a test run that is stopped from outside stops.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  }

  std::atomic<int> mainWakes{0};
  realtime::RealClockHost host{100, realtime::Sound::Muted, [this] { ++mainWakes; }, nullptr};
  con::Screen screen;
  con::Screen shown;
};

// One sleep, which nothing wakes, lasts until its deadline on the real clock:
// it neither returns early nor needs the caller to sleep again.
TEST_F(RealClockHostThread, SleepLastsUntilTheDeadlineOnTheRealClock) {
  host.screenChanged(screen, con::ScreenMoment::Resting);
  const con::Clocks deadline = host.now() + con::clocksFromMs(30);
  std::atomic<con::Clocks> returnedAt{-1};
  std::thread game([&] {
    host.sleepUntil(deadline, con::WaitReason::Pace);
    returnedAt = host.now();
  });
  const bool returned = within(kPatience, [&] { return returnedAt >= 0; });
  if (!returned) host.stopProgram();  // so that the thread can be joined
  game.join();
  ASSERT_TRUE(returned) << "the sleep did not end at its deadline";
  EXPECT_GE(returnedAt, deadline);
}

TEST_F(RealClockHostThread, AKeyEventWakesASleepWithoutDeadline) {
  host.screenChanged(screen, con::ScreenMoment::Resting);
  std::atomic<bool> woke{false}, stopped{false};
  std::thread game([&] {
    try {
      host.sleepUntil(con::kNever, con::WaitReason::Key);
      woke = true;
    } catch (const con::HostStop&) {
      stopped = true;
    }
  });
  // A wake that comes before the sleep begins is not kept (the console looks
  // at the key buffer before it sleeps), so wake until the game is awake.
  const bool awake = within(kPatience, [&] {
    host.wakeGame();
    return woke.load();
  });
  if (!awake) host.stopProgram();
  game.join();
  EXPECT_TRUE(awake) << "the key event did not end the sleep";
  EXPECT_FALSE(stopped);
}

TEST_F(RealClockHostThread, StoppingTheProgramEndsTheSleepingGame) {
  host.screenChanged(screen, con::ScreenMoment::Resting);
  std::atomic<bool> stopped{false};
  std::thread game([&] {
    try {
      host.sleepUntil(con::kNever, con::WaitReason::Key);
    } catch (const con::HostStop& stop) {
      stopped = stop.how == con::RunEnd::Closed;
    }
  });
  host.stopProgram();
  const bool ended = within(kPatience, [&] { return stopped.load(); });
  if (!ended) host.wakeGame();  // ends a sleep that stopProgram left running
  game.join();
  EXPECT_TRUE(ended) << "stopProgram did not stop the sleeping game";
  // Every later sleep stops as well, so the program's ending cannot wait.
  EXPECT_THROW(host.sleepUntil(host.now() + con::kPitHz, con::WaitReason::Prompt), con::HostStop);
}

TEST_F(RealClockHostThread, TheLastChangeBeforeALongSleepStillShows) {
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
  const bool handedOver = within(kPatience, [&] { return host.takeSnapshot(shown); });
  EXPECT_FALSE(returned);
  host.stopProgram();
  game.join();
  ASSERT_TRUE(handedOver) << "the sleeping game did not hand over its last change";
  EXPECT_EQ(shown.cell(1, 1).character, 'B');
}

TEST_F(RealClockHostThread, AnUnchangedScreenMakesNoFrame) {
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
TEST_F(RealClockHostThread, AFrameIsTakenWhereTheProgramRestsNotBetweenItsDrawings) {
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
  if (host.now() < restedAt + realtime::RealClockHost::kLongestDrawing) {
    EXPECT_FALSE(host.takeSnapshot(shown));
  }
  host.screenChanged(screen, ScreenMoment::Resting);  // the pass's wait
  ASSERT_TRUE(host.takeSnapshot(shown));
  EXPECT_EQ(shown.pixel(10, 10), 0);
  EXPECT_EQ(shown.pixel(13, 10), 4);
}

TEST_F(RealClockHostThread, AProgramThatDrawsWithoutRestingStillGetsFrames) {
  using con::ScreenMoment;
  screen.cell(1, 1).character = 'A';
  // The host reads its clock inside each call: the rest no earlier than
  // restedAt, the drawing no later than drawnBy.
  const con::Clocks restedAt = host.now();
  host.screenChanged(screen, ScreenMoment::Resting);
  ASSERT_TRUE(host.takeSnapshot(shown));
  // Drawing on and on: the screen is handed over once it has drawn for
  // longer than a frame without resting, and then at every request.
  for (int frame = 0; frame < 3; ++frame) {
    host.requestFrame();
    for (std::uint8_t n = 0;; ++n) {
      screen.cell(1, 1).character = n;
      host.screenChanged(screen, ScreenMoment::Drawing);
      const con::Clocks drawnBy = host.now();
      if (host.takeSnapshot(shown)) {
        EXPECT_GE(drawnBy, restedAt + realtime::RealClockHost::kLongestDrawing);
        EXPECT_EQ(shown.cell(1, 1).character, n);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // A rest starts the count again, and so does the end of a sleep: the
  // program's drawing after a long wait is not torn at its first operation.
  host.sleepUntil(host.now() + 2 * realtime::RealClockHost::kLongestDrawing, con::WaitReason::Pace);
  const con::Clocks wokeAt = host.now();
  host.requestFrame();
  screen.cell(1, 1).character = 'x';
  host.screenChanged(screen, ScreenMoment::Drawing);
  if (host.now() < wokeAt + realtime::RealClockHost::kLongestDrawing) {
    EXPECT_FALSE(host.takeSnapshot(shown));
  }
}

TEST_F(RealClockHostThread, TheEndHandsOverTheLastScreenWithTheCursorMark) {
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
  realtime::copyScreen(text, to);
  EXPECT_TRUE(realtime::sameScreen(text, to));
  EXPECT_EQ(to.cell(25, 80).character, 'Z');
  raster.mode = con::ScreenMode::Raster;
  raster.columns = 40;
  raster.pixel(319, 199) = 12;
  realtime::copyScreen(raster, to);
  EXPECT_TRUE(realtime::sameScreen(raster, to));
  EXPECT_EQ(to.pixel(319, 199), 12);
  raster.pixel(0, 0) = 1;
  EXPECT_FALSE(realtime::sameScreen(raster, to));
}

}  // namespace
