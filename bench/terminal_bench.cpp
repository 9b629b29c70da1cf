// What a terminal frame costs: the frame of a screen (the blinking applied)
// and the bytes of an update, the whole screen and a dodging game's step
// (a few glyphs, the shot and the score), with their sizes as counters.
#include <benchmark/benchmark.h>

#include "host/terminal/terminal_frame.h"

namespace {

con::Screen titleLikeScreen() {
  con::Screen s;
  for (int row = 1; row <= con::kTextRows; ++row)
    for (int column = 1; column <= con::kTextColumnsMax; ++column)
      s.cell(row, column) = {1, 0x74};  // red glyphs on light grey
  return s;
}

void BM_TerminalFrameOf(benchmark::State& state) {
  const con::Screen s = titleLikeScreen();
  for (auto _ : state) benchmark::DoNotOptimize(terminal::frameOf(s, {}));
}
BENCHMARK(BM_TerminalFrameOf)->Unit(benchmark::kMicrosecond);

void BM_TerminalWholeFrame(benchmark::State& state) {
  const terminal::Frame f = terminal::frameOf(titleLikeScreen(), {});
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = terminal::frameUpdate(nullptr, f, {});
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TerminalWholeFrame)->Unit(benchmark::kMicrosecond);

// A step of play: four glyphs move down two rows, the shot climbs, the
// score changes.
void BM_TerminalPlayStep(benchmark::State& state) {
  con::Screen before;
  for (int column = 1; column <= 80; ++column) before.cell(1, column) = {' ', 0x0F};
  con::Screen after = before;
  const int columns[] = {12, 30, 47, 66};
  for (int i = 0; i < 4; ++i) {
    before.cell(8, columns[i]) = {static_cast<std::uint8_t>(1 + i), 0x0F};
    after.cell(10, columns[i]) = {static_cast<std::uint8_t>(1 + i), 0x0F};
  }
  before.cell(18, 40) = {'|', 0x0F};
  after.cell(17, 40) = {'|', 0x0F};
  for (int column = 12; column <= 17; ++column) after.cell(4, column) = {'7', 0x0F};
  const terminal::Frame last = terminal::frameOf(before, {});
  const terminal::Frame next = terminal::frameOf(after, {});
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = terminal::frameUpdate(&last, next, {});
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TerminalPlayStep)->Unit(benchmark::kMicrosecond);

}  // namespace
