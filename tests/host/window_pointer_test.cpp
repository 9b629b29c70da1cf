// The mouse pointer over the window: hidden while the game runs, shown from
// each move of the mouse until it has been still 2 s, shown for good once the
// program has ended.
#include <gtest/gtest.h>

#include "host/sdl/pointer.h"

namespace {

using sdl::kPointerStillClocks;
using sdl::PointerVisibility;

constexpr con::Clocks ms(int n) {
  return con::clocksFromMs(n);
}

TEST(WindowPointer, HiddenUntilTheMouseMovesAndAgainAfterTwoStillSeconds) {
  PointerVisibility pointer;
  pointer.update(ms(10000));
  EXPECT_FALSE(pointer.shown());
  EXPECT_EQ(pointer.nextChangeAt(), con::kNever);  // nothing to wake up for

  pointer.moved(ms(10000));
  EXPECT_TRUE(pointer.shown());
  EXPECT_EQ(pointer.nextChangeAt(), ms(10000) + kPointerStillClocks);
  pointer.update(ms(10000) + kPointerStillClocks - 1);
  EXPECT_TRUE(pointer.shown());
  pointer.update(ms(10000) + kPointerStillClocks);
  EXPECT_FALSE(pointer.shown());
  EXPECT_EQ(pointer.nextChangeAt(), con::kNever);
}

TEST(WindowPointer, EachMoveStartsTheStillTimeAgain) {
  PointerVisibility pointer;
  pointer.moved(ms(0));
  pointer.moved(ms(1900));
  pointer.update(ms(2500));
  EXPECT_TRUE(pointer.shown());
  EXPECT_EQ(pointer.nextChangeAt(), ms(1900) + kPointerStillClocks);
  pointer.update(ms(1900) + kPointerStillClocks);
  EXPECT_FALSE(pointer.shown());
}

TEST(WindowPointer, ShownForGoodOnceTheProgramHasEnded) {
  PointerVisibility pointer;
  pointer.programEnded();  // without a move: the game is over
  EXPECT_TRUE(pointer.shown());
  EXPECT_EQ(pointer.nextChangeAt(), con::kNever);
  pointer.moved(ms(100));
  pointer.update(ms(100) + 10 * kPointerStillClocks);
  EXPECT_TRUE(pointer.shown());
}

}  // namespace
