// The blinking of the text mode and the end screen, as the window and the
// terminal show them: the phase at each moment, which screens blink, and
// which end screens stay on show.
#include <gtest/gtest.h>

#include "host/render/blinking.h"
#include "host/render/end_screen.h"

namespace {

TEST(EndScreen, StaysOnlyWhenItShowsSomething) {
  con::Screen blank;
  EXPECT_FALSE(render::screenShowsSomething(blank));
  blank.cursorRow = 13;  // a cursor alone is nothing to keep
  EXPECT_FALSE(render::screenShowsSomething(blank));

  const struct {
    const char* what;
    con::TextCell cell;
    bool shows;
  } cases[] = {
      {"a letter", {'A', 0x07}, true},
      {"a coloured blank", {' ', 0x10}, true},
      {"a blank in grey", {' ', 0x07}, false},
      {"character 0", {0, 0x07}, false},
      {"character 255", {255, 0x0F}, false},
      {"black on black", {'A', 0x00}, false},
      {"blue on blue: the background shows", {'A', 0x11}, true},
      {"a blinking letter", {'A', 0x87}, true},
  };
  for (const auto& c : cases) {
    con::Screen s;
    s.cell(20, 5) = c.cell;
    EXPECT_EQ(render::screenShowsSomething(s), c.shows) << c.what;
  }
  con::Screen raster;
  raster.mode = con::ScreenMode::Raster;
  EXPECT_FALSE(render::screenShowsSomething(raster));
  raster.pixel(100, 100) = 4;
  EXPECT_TRUE(render::screenShowsSomething(raster));
}

TEST(Blinking, CursorTwiceAsFastAsCharacters) {
  EXPECT_EQ(render::kBlinkPhaseClocks, 2 * render::kCursorPhaseClocks);
  EXPECT_TRUE(render::displayPhaseAt(0).blinkOn);
  EXPECT_TRUE(render::displayPhaseAt(0).cursorOn);
  const auto c = render::kCursorPhaseClocks;
  EXPECT_FALSE(render::displayPhaseAt(c).cursorOn);
  EXPECT_TRUE(render::displayPhaseAt(c).blinkOn);
  EXPECT_FALSE(render::displayPhaseAt(2 * c).blinkOn);
  EXPECT_TRUE(render::displayPhaseAt(2 * c).cursorOn);
}

TEST(Blinking, OnlyTextWithBlinkingCellsOrTheCursorMarkBlinks) {
  con::Screen plain;
  plain.cursorShape = con::CursorShape::Hidden;
  EXPECT_FALSE(render::anyBlinking(plain));
  EXPECT_FALSE(render::cursorMarkShown(plain));
  con::Screen blinking = plain;
  blinking.cell(25, 80).attribute = 0x87;
  EXPECT_TRUE(render::anyBlinking(blinking));
  con::Screen cursor = plain;
  cursor.cursorShape = con::CursorShape::Underline;
  EXPECT_TRUE(render::cursorMarkShown(cursor));
  con::Screen ended = plain;  // the end screen shows the cursor mark, hidden or not
  ended.programEnded = true;
  EXPECT_TRUE(render::cursorMarkShown(ended));
  con::Screen raster = cursor;  // mode 7 has neither
  raster.mode = con::ScreenMode::Raster;
  raster.cells[0].attribute = 0x87;
  raster.programEnded = true;
  EXPECT_FALSE(render::anyBlinking(raster));
  EXPECT_FALSE(render::cursorMarkShown(raster));
}

}  // namespace
