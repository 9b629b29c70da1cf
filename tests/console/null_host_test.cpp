// The null host: a console on it draws what a console on the headless host
// draws, and nothing it answers can stall or end a program.
#include "console/null_host.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "host/headless/headless_host.h"

namespace {

// The same drawing in both modes, each on a fresh console.
void drawSomething(con::Console& console) {
  console.setTextColour(14, 1);
  console.clearScreen();
  console.setCursor(3, 5);
  console.printString("NULL");
  console.setScreenMode(7);
  console.drawCircle(40, 40, 12.5f, 4);
  console.floodFill(40, 40, 4);
  console.setCursor(12, 8);
  console.printString("HOST");
}

TEST(NullHost, DrawsThePictureTheHeadlessHostDraws) {
  con::NullHost nullHost;
  con::Console onNull{nullHost, {"TEST    ", false}};
  headless::HeadlessHost headlessHost;
  con::Console onHeadless{headlessHost, {"TEST    ", false}};
  headlessHost.attach(onHeadless);
  drawSomething(onNull);
  drawSomething(onHeadless);
  EXPECT_EQ(onNull.screen().mode, con::ScreenMode::Raster);
  EXPECT_TRUE(onNull.screen().pixels == onHeadless.screen().pixels);
  EXPECT_TRUE(onNull.screen().cells == onHeadless.screen().cells);
}

TEST(NullHost, ASleepPassesAtOnceToItsDeadlineAndTheClockNeverGoesBack) {
  con::NullHost host;
  EXPECT_EQ(host.now(), 0);
  host.sleepUntil(con::clocksFromMs(250), con::WaitReason::Pace);
  ASSERT_EQ(host.now(), con::clocksFromMs(250));
  host.sleepUntil(con::clocksFromMs(100), con::WaitReason::Key);
  ASSERT_EQ(host.now(), con::clocksFromMs(250));
  // So a console's own sleep, which sleeps until the clock is there, returns.
  con::Console console{host, {"TEST    ", false}};
  console.sleepUntil(con::clocksFromMs(400), con::WaitReason::Pace);
  EXPECT_EQ(host.now(), con::clocksFromMs(400));
}

TEST(NullHost, NoOneIsAtTheKeyboardToAnswerAnErrorReport) {
  con::NullHost host;
  EXPECT_FALSE(host.consoleIsInteractive());
  EXPECT_EQ(host.passOverWaitTurns(con::clocksFromMs(10), 100), 0u);
}

}  // namespace
