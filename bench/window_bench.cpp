// What a window frame costs on the CPU, stage by stage: the picture kept
// between frames (render::Picture), the scaling to the window
// (render::SharpScale), the game thread's hand-over of a changed screen, and
// with a display ($DISPLAY, e.g. Xvfb) each stage of a present on each path:
// our scaling into the window's framebuffer and SDL's renderer (OpenGL or
// software) with its upload, pre-scale, filtered scale and present.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/realtime/real_clock_host.h"
#include "host/render/render.h"
#include "host/render/sharp_scale.h"

namespace {

con::Screen textScreen() {
  con::Screen s;
  for (int row = 1; row <= con::kTextRows; ++row)
    for (int column = 1; column <= con::kTextColumnsMax; ++column)
      s.cell(row, column) = {static_cast<std::uint8_t>(row * 7 + column), 0x47};
  s.cell(12, 40).attribute = 0xCE;  // one blinking cell
  s.cursorShape = con::CursorShape::Underline;
  return s;
}

con::Screen rasterScreen() {
  con::Screen s;
  s.mode = con::ScreenMode::Raster;
  s.columns = 40;
  for (int y = 0; y < con::kRasterHeight; ++y)
    for (int x = 0; x < con::kRasterWidth; ++x)
      s.pixel(x, y) = static_cast<std::uint8_t>((x ^ y) & 15);
  return s;
}

// A step of the dodging game: the four glyphs move down two rows, the shot
// climbs, the score line changes (about a dozen cells on seven rows).
void dodgeStep(con::Screen& s, int step) {
  const std::uint8_t glyph = static_cast<std::uint8_t>(1 + step % 2);
  for (int g = 0; g < 4; ++g) {
    const int column = 20 + g * 9, row = 3 + (step * 2 + g) % 18;
    s.cell(row, column).character = ' ';
    s.cell(row + 2, column).character = glyph;
  }
  s.cell(22 - step % 20, 40).character = '|';
  for (int column = 9; column <= 14; ++column)
    s.cell(1, column).character = static_cast<std::uint8_t>('0' + (step + column) % 10);
}

void BM_RenderTextMode(benchmark::State& state) {
  const con::Screen s = textScreen();
  for (auto _ : state) benchmark::DoNotOptimize(render::renderScreen(s, {false, true}));
}
BENCHMARK(BM_RenderTextMode)->Unit(benchmark::kMicrosecond);

void BM_RenderMode7(benchmark::State& state) {
  const con::Screen s = rasterScreen();
  for (auto _ : state) benchmark::DoNotOptimize(render::renderScreen(s));
}
BENCHMARK(BM_RenderMode7)->Unit(benchmark::kMicrosecond);

// The picture kept between frames, brought up to the next frame.
void BM_PictureUpdate_DodgeStep(benchmark::State& state) {
  con::Screen s = textScreen();
  render::Picture picture;
  picture.update(s, {});
  int step = 0;
  for (auto _ : state) {
    dodgeStep(s, ++step);
    benchmark::DoNotOptimize(picture.update(s, {}));
  }
}
BENCHMARK(BM_PictureUpdate_DodgeStep)->Unit(benchmark::kMicrosecond);

void BM_PictureUpdate_BlinkPhase(benchmark::State& state) {
  const con::Screen s = textScreen();
  render::Picture picture;
  bool on = true;
  for (auto _ : state) {
    on = !on;
    benchmark::DoNotOptimize(picture.update(s, {on, on}));
  }
}
BENCHMARK(BM_PictureUpdate_BlinkPhase)->Unit(benchmark::kMicrosecond);

// Mode 7: a 16 x 16 sprite moving one pixel a frame, or every pixel new.
void BM_PictureUpdate_Mode7(benchmark::State& state) {
  con::Screen s = rasterScreen();
  render::Picture picture;
  picture.update(s, {});
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    if (state.range(0) == 0) {
      for (int y = 90; y < 106; ++y)
        for (int x = 0; x < 17; ++x) s.pixel((frame + x) % 300, y) = x == 0 ? 0 : 14;
    } else {
      for (auto& p : s.pixels) p = static_cast<std::uint8_t>((p + 1) & 15);
    }
    benchmark::DoNotOptimize(picture.update(s, {}));
  }
}
BENCHMARK(BM_PictureUpdate_Mode7)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"whole"})
    ->Unit(benchmark::kMicrosecond);

// The scaling to the window: the whole picture, one text cell, a mode 7
// sprite; at the window's first size (1280 x 960 on a 1600 x 1200 screen)
// and in fullscreen there (1600 x 1200).
void BM_SharpScale(benchmark::State& state) {
  const bool text = state.range(0) == 0;
  const int outW = static_cast<int>(state.range(1)), outH = outW * 3 / 4;
  const render::Image picture = render::renderScreen(text ? textScreen() : rasterScreen());
  render::SharpScale scale(picture.width, picture.height, {0, 0, outW, outH});
  std::vector<std::uint32_t> out(static_cast<std::size_t>(outW * outH));
  const render::Rect area = state.range(2) == 0 ? render::Rect{0, 0, picture.width, picture.height}
                            : text              ? render::Rect{9 * 40, 16 * 12, 9, 16}
                                                : render::Rect{100, 90, 17, 16};
  for (auto _ : state) benchmark::DoNotOptimize(scale.scale(picture, area, out.data(), outW));
}
BENCHMARK(BM_SharpScale)
    ->ArgsProduct({{0, 7}, {1280, 1600}, {0, 1}})
    ->ArgNames({"mode", "width", "part"})
    ->Unit(benchmark::kMicrosecond);

// The hand-over when the main thread wants a frame: a changed screen is
// compared with the last one and copied.
void BM_HandOverChangedScreen(benchmark::State& state) {
  const con::Screen s = state.range(0) == 7 ? rasterScreen() : textScreen();
  con::Screen last = s;
  for (auto _ : state) {
    if (state.range(0) == 7)
      last.pixels[0] ^= 1;
    else
      last.cells[0].character ^= 1;
    if (!realtime::sameScreen(s, last)) realtime::copyScreen(s, last);
    benchmark::DoNotOptimize(last);
  }
}
BENCHMARK(BM_HandOverChangedScreen)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// What one of the game's short sleeps costs the CPU (the title's key wait
// sleeps 1 ms at a time): the CPU column is the figure, the time column ~1 ms.
void BM_WindowHostShortSleep(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  realtime::RealClockHost host(
      100, realtime::Sound::Muted, [] {}, nullptr);
  con::Screen screen;
  for (auto _ : state) {
    host.screenChanged(screen, con::ScreenMoment::Resting);
    host.sleepUntil(host.now() + con::clocksFromMs(1), con::WaitReason::Key);
  }
}
BENCHMARK(BM_WindowHostShortSleep)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// --- The stages of a present in a real window ------------------------------
// Each stage is timed alone, with the pictures the earlier stages left; on
// OpenGL every stage ends with glFinish, so that its time is its own and not
// the next stage's (OpenGL works behind the calls).

enum Stage : int { Upload, PreScale, FilteredScale, Present, SurfaceStep, SurfaceWhole };
enum Path : int { OpenGl, Software, Surface };

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* source = nullptr;
  SDL_Texture* scaled = nullptr;
  void (*finish)() = nullptr;
  std::string error;

  Window(Path path, int w, int h, int pictureW, int pictureH) {
    if (!std::getenv("DISPLAY")) {
      error = "needs a display (DISPLAY)";
      return;
    }
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    if (path == Software) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (path == OpenGl) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    window = SDL_CreateWindow("bench", 0, 0, w, h, 0);
    if (!window) {
      error = SDL_GetError();
      return;
    }
    if (path == Surface) return;
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
      error = SDL_GetError();
      return;
    }
    if (path == OpenGl) finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    const int sx = (w + pictureW - 1) / pictureW, sy = (h + pictureH - 1) / pictureH;
    source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               pictureW, pictureH);
    scaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                               pictureW * sx, pictureH * sy);
    SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(scaled, SDL_ScaleModeLinear);
  }
  ~Window() {
    if (scaled) SDL_DestroyTexture(scaled);
    if (source) SDL_DestroyTexture(source);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void done() {
    if (renderer) SDL_RenderFlush(renderer);
    if (finish) finish();
  }
};

void BM_PresentStage(benchmark::State& state) {
  const auto path = static_cast<Path>(state.range(0));
  const auto stage = static_cast<Stage>(state.range(1));
  const int w = static_cast<int>(state.range(2)), h = w * 3 / 4;
  if ((path == Surface) != (stage >= SurfaceStep)) {
    state.SkipWithError("not a stage of this path");
    return;
  }
  con::Screen screen = textScreen();
  render::Picture picture;
  picture.update(screen, {});
  const render::Image& image = picture.image();
  Window win(path, w, h, image.width, image.height);
  if (!win.error.empty()) {
    state.SkipWithError(win.error.c_str());
    return;
  }
  const SDL_Rect dest = {0, 0, w, h};
  std::optional<render::SharpScale> scale;
  SDL_Surface* surface = nullptr;
  if (path == Surface) {
    surface = SDL_GetWindowSurface(win.window);
    if (!surface || surface->format->BytesPerPixel != 4) {
      state.SkipWithError("no 32-bit window surface");
      return;
    }
    scale.emplace(image.width, image.height, render::Rect{0, 0, w, h});
  } else {
    SDL_UpdateTexture(win.source, nullptr, image.rgb.data(), image.width * 4);
    SDL_SetRenderTarget(win.renderer, win.scaled);
    SDL_RenderCopy(win.renderer, win.source, nullptr, nullptr);
    SDL_SetRenderTarget(win.renderer, nullptr);
    SDL_RenderCopy(win.renderer, win.scaled, nullptr, &dest);
    win.done();
  }
  int step = 0;
  std::vector<SDL_Rect> rects;
  for (auto _ : state) {
    switch (stage) {
      case Upload:
        SDL_UpdateTexture(win.source, nullptr, image.rgb.data(), image.width * 4);
        break;
      case PreScale:
        SDL_SetRenderTarget(win.renderer, win.scaled);
        SDL_RenderCopy(win.renderer, win.source, nullptr, nullptr);
        SDL_SetRenderTarget(win.renderer, nullptr);
        break;
      case FilteredScale:
        SDL_RenderCopy(win.renderer, win.scaled, nullptr, &dest);
        break;
      case Present:
        SDL_RenderPresent(win.renderer);
        break;
      case SurfaceStep: {
        // A whole frame of a play step: the picture, the scaling of what
        // changed, and sending it.
        dodgeStep(screen, ++step);
        rects.clear();
        for (const render::Rect& area : picture.update(screen, {})) {
          const render::Rect r = scale->scale(
              image, area, static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4);
          rects.push_back({r.x, r.y, r.w, r.h});
        }
        SDL_UpdateWindowSurfaceRects(win.window, rects.data(), static_cast<int>(rects.size()));
        break;
      }
      case SurfaceWhole:
        scale->scale(image, {0, 0, image.width, image.height},
                     static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4);
        SDL_UpdateWindowSurface(win.window);
        break;
    }
    win.done();
  }
}
BENCHMARK(BM_PresentStage)
    ->ArgsProduct({{OpenGl, Software}, {Upload, PreScale, FilteredScale, Present}, {1280, 1600}})
    ->ArgsProduct({{Surface}, {SurfaceStep, SurfaceWhole}, {1280, 1600}})
    ->ArgNames({"path", "stage", "width"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
