// What drawing in mode 7 costs per call, on a console run on the headless
// host: a sprite put (a face, 9 x 9), a short line (an ammunition bar, 5
// pixels upright, and a short slanted one), a face circle with its fill, a
// character drawn into its cell, and clearing the whole picture.
#include <benchmark/benchmark.h>

#include "host/headless/headless_host.h"

namespace {

struct Mode7 {
  headless::HeadlessHost host;
  con::Console console{host, {"BENCH   ", false}};
  Mode7() {
    host.attach(console);
    console.setScreenMode(7);
  }
};

void BM_PutBlock9x9(benchmark::State& state) {
  Mode7 m;
  m.console.drawCircle(10, 10, 4.5f, 4);
  m.console.floodFill(11, 11, 4);
  con::ImageBlock face(41, con::ElementWidth::Bits16);
  m.console.captureBlock(6, 6, 14, 14, face);
  m.console.clearScreen();
  for (auto _ : state) {
    m.console.putBlock(200, 100, face);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutBlock9x9);

void BM_Line5Pixels(benchmark::State& state) {
  Mode7 m;
  for (auto _ : state) {
    m.console.drawLine(100, 187, 100, 191, 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Line5Pixels);

void BM_Line5PixelsSlanted(benchmark::State& state) {
  Mode7 m;
  for (auto _ : state) {
    m.console.drawLine(100, 50, 104, 52, 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Line5PixelsSlanted);

void BM_FaceCircleAndFill(benchmark::State& state) {
  Mode7 m;
  std::int16_t colour = 1;
  for (auto _ : state) {
    // Each colour differs from the last, so that the fill paints every time.
    m.console.drawCircle(10, 10, 4.5f, colour);
    m.console.floodFill(11, 11, colour);
    colour = static_cast<std::int16_t>(colour % 14 + 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FaceCircleAndFill);

void BM_CharacterInMode7(benchmark::State& state) {
  Mode7 m;
  for (auto _ : state) {
    m.console.setCursor(23, 2);
    m.console.printString("7");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CharacterInMode7);

void BM_ClearScreenMode7(benchmark::State& state) {
  Mode7 m;
  for (auto _ : state) {
    m.console.clearScreen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearScreenMode7);

}  // namespace
