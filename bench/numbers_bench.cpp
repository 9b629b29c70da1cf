// The number rules' costs: printNumber's formatting of a score (an integer)
// and of the dodging game's singles, a draw of the generator, roundToInt.
#include <benchmark/benchmark.h>

#include "console/number_format.h"
#include "console/numbers.h"

namespace {

void BM_FormatInteger(benchmark::State& state) {
  std::int32_t score = 123450;
  for (auto _ : state) {
    benchmark::DoNotOptimize(con::formatNumber(score));
    score += 25;
  }
}
BENCHMARK(BM_FormatInteger);

// A single's exact decimal value grows with its binary exponent: a score-
// sized whole number, a fraction, and the smallest denormal as the worst case.
void BM_FormatSingle(benchmark::State& state) {
  const float values[] = {12345.0f, 0.7055475f, 1.401298e-45f};
  const float value = values[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(con::formatNumber(value));
}
BENCHMARK(BM_FormatSingle)->Arg(0)->Arg(1)->Arg(2);

void BM_NextRandom(benchmark::State& state) {
  con::RandomGenerator random;
  for (auto _ : state) benchmark::DoNotOptimize(random.next());
}
BENCHMARK(BM_NextRandom);

void BM_RoundToInt(benchmark::State& state) {
  con::Real x = 312.5L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(con::roundToInt(x));
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_RoundToInt);

}  // namespace
