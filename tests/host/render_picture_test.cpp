// The picture kept from frame to frame: each update redraws only what looks
// different, says where, and always ends up as the whole picture drawn anew.
#include <gtest/gtest.h>

#include <random>

#include "host/render/render.h"

namespace render {
// Drives one kept picture through a series of screen states and compares the areas each update
// returns, and the pixels it leaves, with a full render of the same screen. Fixed steps pin down
// the exact areas for text and for mode 7, while random rounds check only that the areas cover
// every change. The picture carries over from one update to the next, so the order of the updates
// matters. This printer lets a failed comparison show areas as width x height + x + y, and has to
// be in the namespace of `Rect` for the test library to find it.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}
}  // namespace render

namespace {

using render::DisplayPhase;
using render::Rect;

// 80 columns of 9 and 25 rows of 16 make the 720 x 400 text picture.
constexpr int kCellW = 9;
constexpr int kCellH = 16;

// Rows and columns count from 1 and both end columns are included: row 3, columns 10 to 30, is x
// 81, y 32, 189 wide, 16 high.
Rect cellSpan(int row, int firstColumn, int lastColumn) {
  return {(firstColumn - 1) * kCellW, (row - 1) * kCellH, (lastColumn - firstColumn + 1) * kCellW,
          kCellH};
}

bool inside(const std::vector<Rect>& rects, int x, int y) {
  for (const Rect& r : rects)
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  return false;
}

// After every update the picture is what a fresh render shows, and every
// pixel that changed lies in an area the update named.
void expectUpdate(render::Picture& picture, const con::Screen& screen, DisplayPhase phase,
                  const char* what) {
  // A copy, because the update below changes the picture's own image.
  const render::Image before = picture.image();
  const std::vector<Rect> changed = picture.update(screen, phase);
  const render::Image fresh = render::renderScreen(screen, phase);
  const render::Image& now = picture.image();
  ASSERT_EQ(now.width, fresh.width) << what;
  ASSERT_EQ(now.height, fresh.height) << what;
  // Compared inside ASSERT_TRUE so that a failure does not print the pixel vectors.
  ASSERT_TRUE(now.rgb == fresh.rgb) << what;
  // After a mode switch the two images differ in size and cannot be compared pixel by pixel, so
  // the one area must be the whole new picture.
  if (before.width != now.width) {
    ASSERT_EQ(changed, (std::vector<Rect>{{0, 0, now.width, now.height}})) << what;
    return;
  }
  for (int y = 0; y < now.height; ++y)
    for (int x = 0; x < now.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * now.width + x);
      // Checked one way only: an area may also hold pixels that stayed the same.
      if (before.rgb[i] != now.rgb[i]) {
        ASSERT_TRUE(inside(changed, x, y)) << what << " " << x << "," << y;
      }
    }
}

TEST(RenderPicture, RedrawsOnlyWhatLooksDifferent) {
  con::Screen screen;
  screen.cell(3, 10) = {'A', 0x8E};  // blinking
  screen.cell(3, 30) = {'B', 0x9C};  // blinking
  screen.cell(7, 5) = {'C', 0x07};
  screen.cursorRow = 12;
  screen.cursorColumn = 40;
  screen.cursorShape = con::CursorShape::Underline;
  render::Picture picture;
  const DisplayPhase allOn = render::kAllShown;
  ASSERT_EQ(picture.update(screen, allOn), (std::vector<Rect>{{0, 0, 720, 400}}));

  struct Step {
    const char* what;
    void (*change)(con::Screen&);
    DisplayPhase phase;
    std::vector<Rect> redrawn;
  };
  // Each step starts from the screen and picture the one before it left, so moving or removing one
  // changes what the later ones expect.
  const Step steps[] = {
      {"nothing new", [](con::Screen&) {}, allOn, {}},
      {"the blink phase turns: the blinking cells of row 3, first to last",
       [](con::Screen&) {},
       render::kBlinkingHidden,
       {cellSpan(3, 10, 30)}},
      {"the cursor phase turns: the cursor's cell",
       [](con::Screen&) {},
       render::kAllHidden,
       {cellSpan(12, 40, 40)}},
      {"a cell changes",
       [](con::Screen& s) { s.cell(7, 5).character = 'D'; },
       render::kAllHidden,
       {cellSpan(7, 5, 5)}},
      {"the same character written again",
       [](con::Screen& s) { s.cell(7, 5).character = 'D'; },
       render::kAllHidden,
       {}},
      {"the cursor moves while its mark is off: nothing shows",
       [](con::Screen& s) { s.cursorColumn = 41; },
       render::kAllHidden,
       {}},
      {"the mark comes back on at its new place",
       [](con::Screen&) {},
       render::kBlinkingHidden,
       {cellSpan(12, 41, 41)}},
      {"the cursor moves down: the cell it left and the one it reached",
       [](con::Screen& s) { s.cursorRow = 13; },
       render::kBlinkingHidden,
       {cellSpan(12, 41, 41), cellSpan(13, 41, 41)}},
      {"the program ends: the underline replaces a hidden cursor",
       [](con::Screen& s) {
         s.cursorShape = con::CursorShape::Hidden;
         // The mark was already showing at row 13, column 41, and stays there, so the same pixels
         // come out and no area is due.
         s.programEnded = true;
       },
       render::kBlinkingHidden,
       {}},
  };
  for (const Step& step : steps) {
    step.change(screen);
    EXPECT_EQ(picture.update(screen, step.phase), step.redrawn) << step.what;
    EXPECT_TRUE(picture.image().rgb == render::renderScreen(screen, step.phase).rgb) << step.what;
  }
}

TEST(RenderPicture, ModeSevenRedrawsTheChangedRowsAsOneAreaEach) {
  con::Screen screen;
  screen.mode = con::ScreenMode::Raster;
  screen.columns = 40;
  render::Picture picture;
  ASSERT_EQ(picture.update(screen, {}), (std::vector<Rect>{{0, 0, 320, 200}}));
  // A sprite over rows 10-12, a dot on row 14, a pixel set to what it was.
  for (int y = 10; y <= 12; ++y)
    for (int x = 100 + y; x < 110 + y; ++x) screen.pixel(x, y) = 14;
  screen.pixel(300, 14) = 4;
  screen.pixel(0, 20) = 0;
  // Row 10 changes x 110 to 119 and row 12 changes x 112 to 121, so the joined area is 12 wide.
  // Unchanged row 13 keeps the dot on row 14 apart.
  EXPECT_EQ(picture.update(screen, {}), (std::vector<Rect>{{110, 10, 12, 3}, {300, 14, 1, 1}}));
  EXPECT_TRUE(picture.update(screen, render::kAllHidden).empty()) << "mode 7 does not blink";
}

// Random changes of every kind, the mode switched now and then: the picture
// kept always equals the picture drawn anew, and the areas named cover all
// that changed.
TEST(RenderPicture, RandomChangesAlwaysEndAsAFreshRender) {
  // A fixed seed gives the same rounds on every run, so a reported round number can be reached
  // again.
  std::mt19937 random(11);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  con::Screen screen;
  render::Picture picture;
  DisplayPhase phase;
  for (int round = 0; round < 300; ++round) {
    // Values 4 to 7 fall to the default, so about half the rounds change content.
    switch (pick(8)) {
      case 0:
        phase.blinkOn = !phase.blinkOn;
        break;
      case 1:
        phase.cursorOn = !phase.cursorOn;
        break;
      case 2:
        screen.cursorRow = 1 + pick(26);  // 26: past the last row, held there
        screen.cursorColumn = 1 + pick(81);
        screen.cursorShape = static_cast<con::CursorShape>(pick(3));
        break;
      case 3:
        if (pick(10) == 0) {
          const bool raster = screen.mode == con::ScreenMode::Raster;
          screen.mode = raster ? con::ScreenMode::Text : con::ScreenMode::Raster;
          // The column count has to change together with the mode.
          screen.columns = raster ? 80 : 40;
        }
        break;
      default:
        for (int n = pick(40); n > 0; --n) {
          // Cells and pixels are both changed whatever the mode, so a later switch meets content
          // that changed while it was not on show.
          screen.cells[static_cast<std::size_t>(pick(2000))] = {
              static_cast<std::uint8_t>(pick(256)), static_cast<std::uint8_t>(pick(256))};
          screen.pixels[static_cast<std::size_t>(pick(64000))] =
              static_cast<std::uint8_t>(pick(16));
        }
        break;
    }
    expectUpdate(picture, screen, phase, ("round " + std::to_string(round)).c_str());
    // A failed ASSERT leaves only the helper, so the loop has to stop itself here.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
