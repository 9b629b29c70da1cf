// The window's picture: letterboxed at 4:3, crisp, both modes in one window,
// the same whether our own scaling draws it into the window's framebuffer or
// SDL's renderer does; a frame changes only what changed; and the rules of
// the end screen and the blinking. Drawn with SDL's off-screen video driver
// (and its software renderer), read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/render/sharp_scale.h"
#include "host/sdl/presenter.h"

namespace {

TEST(WindowLetterbox, LargestFourByThreeCentred) {
  const struct {
    int w, h;
    SDL_Rect box;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},  {1000, 720, {20, 0, 960, 720}},
      {960, 800, {0, 40, 960, 720}}, {1921, 1080, {240, 0, 1440, 1080}},
      {641, 481, {0, 0, 640, 480}},  {3, 2, {1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    const SDL_Rect r = sdl::letterbox(c.w, c.h);
    EXPECT_EQ(r.w * 3, r.h * 4) << c.w << "x" << c.h;
    EXPECT_EQ(r.x, c.box.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.box.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.box.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.box.h) << c.w << "x" << c.h;
  }
}

class WindowPresenter : public testing::TestWithParam<sdl::PresentPath> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    std::string error;
    presenter = sdl::Presenter::open("test", GetParam(), error);
    ASSERT_TRUE(presenter) << error;
    ASSERT_EQ(presenter->path(), GetParam());
    window = SDL_GetWindowFromID(presenter->windowId());
  }
  void TearDown() override {
    presenter.reset();
    SDL_Quit();
  }
  // Presents `image` in a window of w x h and reads the output back.
  std::vector<std::uint32_t> show(const render::Image& image, int w, int h) {
    SDL_SetWindowSize(window, w, h);
    presenter->windowChanged();  // as the window's resize event says
    presenter->present(image);
    return presenter->shown(outW, outH);
  }
  std::uint32_t at(const std::vector<std::uint32_t>& out, int x, int y) const {
    return out[static_cast<std::size_t>(y * outW + x)];
  }

  std::unique_ptr<sdl::Presenter> presenter;
  SDL_Window* window = nullptr;
  int outW = 0, outH = 0;
};

INSTANTIATE_TEST_SUITE_P(Paths, WindowPresenter,
                         testing::Values(sdl::PresentPath::WindowSurface,
                                         sdl::PresentPath::Renderer),
                         [](const testing::TestParamInfo<sdl::PresentPath>& p) {
                           return p.param == sdl::PresentPath::WindowSurface ? "WindowSurface"
                                                                             : "Renderer";
                         });

// Left half blue, right half yellow: a picture whose middle shows the scaling.
render::Image halves(int w, int h) {
  render::Image image{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.rgb[static_cast<std::size_t>(y * w + x)] = x < w / 2 ? 0x0000AA : 0xFFFF55;
  return image;
}

TEST_P(WindowPresenter, BothModesFillTheLetterboxInOneWindow) {
  const std::uint32_t id = presenter->windowId();
  for (const render::Image& image : {halves(720, 400), halves(320, 200), halves(720, 400)}) {
    const auto out = show(image, 1000, 720);  // 20 px bars left and right
    ASSERT_EQ(outW, 1000);
    ASSERT_EQ(outH, 720);
    for (int y : {0, 360, 719}) {
      EXPECT_EQ(at(out, 0, y), 0u);
      EXPECT_EQ(at(out, 19, y), 0u);
      EXPECT_EQ(at(out, 980, y), 0u);
      EXPECT_EQ(at(out, 999, y), 0u);
      EXPECT_EQ(at(out, 22, y), 0x0000AAu) << image.width << " y " << y;
      EXPECT_EQ(at(out, 977, y), 0xFFFF55u) << image.width << " y " << y;
    }
    // The edge between the halves is sharp: at most two blended columns.
    int blended = 0;
    for (int x = 20; x < 980; ++x) {
      const std::uint32_t p = at(out, x, 360);
      if (p != 0x0000AAu && p != 0xFFFF55u) ++blended;
    }
    EXPECT_LE(blended, 2) << image.width;
    EXPECT_EQ(presenter->windowId(), id);
  }
}

TEST_P(WindowPresenter, EveryRowOfAStripedPictureKeepsItsWeight) {
  // Mode 7 rows alternating white and black. In a 960 x 720 picture every
  // source row covers 3.6 output rows; each output row must show about the
  // share of white its span covers. Nearest-neighbour rows (3, 4, 4, 3, ...)
  // miss by up to half a row where a boundary falls inside an output row.
  render::Image image{320, 200, std::vector<std::uint32_t>(320 * 200)};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      image.rgb[static_cast<std::size_t>(y * 320 + x)] = (y % 2 == 0) ? 0xFFFFFF : 0x000000;
  const auto out = show(image, 960, 720);
  ASSERT_EQ(outH, 720);
  constexpr double kRowsPerSourceRow = 720.0 / 200.0;
  double worst = 0;
  for (int y = 0; y < 720; ++y) {
    // The white share of [y, y + 1) in source rows.
    const double from = y / kRowsPerSourceRow, to = (y + 1) / kRowsPerSourceRow;
    double white = 0;
    for (int r = static_cast<int>(from); r < to; ++r)
      if (r % 2 == 0) white += std::min<double>(to, r + 1) - std::max<double>(from, r);
    const double expected = white / (to - from);
    worst = std::max(worst, std::abs((at(out, 480, y) & 0xFF) / 255.0 - expected));
  }
  EXPECT_LT(worst, 0.3);
}

// A screen with blinking cells and a cursor, presented as the window loop
// does: each frame shows what the kept picture says changed.
TEST_P(WindowPresenter, ABlinkPhaseChangesOnlyTheBlinkingCellsPixels) {
  con::Screen screen;
  for (int column = 1; column <= 80; ++column) screen.cell(1, column) = {'=', 0x1F};
  screen.cell(5, 10) = {'A', 0x8E};   // blinking yellow on black
  screen.cell(5, 60) = {0xDB, 0xCA};  // a blinking block, green on red
  screen.cell(20, 3) = {'Z', 0xF0};   // blinking black on grey
  screen.cell(12, 12) = {'q', 0x07};
  screen.cursorRow = 12;
  screen.cursorColumn = 12;
  screen.cursorShape = con::CursorShape::Underline;
  SDL_SetWindowSize(window, 1280, 960);
  presenter->windowChanged();
  render::Picture picture;
  const render::DisplayPhase on = render::kAllShown, blinkOff = render::kBlinkingHidden,
                             cursorOff = render::kAllHidden;
  presenter->present(picture.image(), picture.update(screen, on));
  const auto before = presenter->shown(outW, outH);
  ASSERT_EQ(outW, 1280);

  // The window pixels a cell's picture pixels reach, at this size.
  const render::SharpScale scale(720, 400, {0, 0, 1280, 960});
  auto cellReach = [&](int row, int column) {
    return scale.reach({(column - 1) * 9, (row - 1) * 16, 9, 16});
  };
  auto within = [](const render::Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
  };
  struct Phase {
    const char* what;
    render::DisplayPhase phase;
    std::vector<std::pair<int, int>> cells;  // the cells whose pixels change
  };
  const Phase phases[] = {
      {"the characters blink off", blinkOff, {{5, 10}, {5, 60}, {20, 3}}},
      {"the cursor mark goes off", cursorOff, {{12, 12}}},
      {"both come back", on, {{5, 10}, {5, 60}, {20, 3}, {12, 12}}},
  };
  auto last = before;
  for (const Phase& p : phases) {
    presenter->present(picture.image(), picture.update(screen, p.phase));
    const auto now = presenter->shown(outW, outH);
    std::vector<int> changedIn(p.cells.size(), 0);
    for (int y = 0; y < outH; ++y)
      for (int x = 0; x < outW; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * outW + x);
        if (now[i] == last[i]) continue;
        bool inACell = false;
        for (std::size_t c = 0; c < p.cells.size(); ++c)
          if (within(cellReach(p.cells[c].first, p.cells[c].second), x, y)) {
            inACell = true;
            ++changedIn[c];
          }
        ASSERT_TRUE(inACell) << p.what << ": window pixel " << x << "," << y << " changed";
      }
    for (std::size_t c = 0; c < p.cells.size(); ++c)
      EXPECT_GT(changedIn[c], 0) << p.what << ": cell " << p.cells[c].first << ","
                                 << p.cells[c].second << " did not change";
    // What the frame shows is what drawing the whole picture anew shows.
    presenter->windowChanged();
    presenter->present(render::renderScreen(screen, p.phase));
    EXPECT_TRUE(presenter->shown(outW, outH) == now) << p.what;
    last = now;
  }
  // Back in the first phase, the window shows the first frame again.
  EXPECT_TRUE(last == before);
}

}  // namespace
