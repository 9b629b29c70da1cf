// What a recording costs the game thread: the screen and state hash of a
// check, in text mode and in mode 7 (a check comes every 1000 operations and
// after each operation at which keys took effect).
#include <benchmark/benchmark.h>

#include "host/common/replay.h"
#include "host/headless/headless_host.h"

namespace {

void stateHash(benchmark::State& state, std::int16_t mode) {
  headless::HeadlessHost host;
  con::Console console(host, {"BENCH", false});
  host.attach(console);
  console.setScreenMode(mode);
  for (auto _ : state) benchmark::DoNotOptimize(common::stateHash(console));
}

void BM_StateHashText(benchmark::State& state) {
  stateHash(state, 0);
}
BENCHMARK(BM_StateHashText);

void BM_StateHashMode7(benchmark::State& state) {
  stateHash(state, 7);
}
BENCHMARK(BM_StateHashMode7);

}  // namespace
