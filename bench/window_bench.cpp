// What a window frame costs on the CPU: rendering the screen at scale 1, and
// the game thread's hand-over of a changed screen (compare, then copy).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "host/render/render.h"
#include "host/sdl/window_host.h"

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
    if (!sdlhost::sameScreen(s, last)) sdlhost::copyScreen(s, last);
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
  sdlhost::WindowHost host(
      100, true, [] {}, nullptr);
  con::Screen screen;
  for (auto _ : state) {
    host.screenChanged(screen);
    host.sleepUntil(host.now() + con::clocksFromMs(1), con::WaitReason::Key);
  }
}
BENCHMARK(BM_WindowHostShortSleep)->Unit(benchmark::kMicrosecond);

}  // namespace
