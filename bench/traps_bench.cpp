// The key traps' costs: dispatchTraps at a dispatch point with nothing
// captured (the shooter pays it before every step), a press offered to the
// slots, and a whole press-to-handler round, also through the inbox.
#include <benchmark/benchmark.h>

#include "console/scan_codes.h"
#include "console/test_access.h"
#include "host/headless/headless_host.h"

namespace {

constexpr con::PcKey kKeypadLeft{con::scan::kLeft, false};
constexpr con::PcKey kLetterA{con::scan::kA, false};

// The shooter's traps: 11-14 and the Right Alt binding in slot 15, armed and
// handled.
struct ShooterTraps {
  ShooterTraps() {
    host.attach(console);
    console.defineTrapKey(con::trap::kFirstUserSlot,
                          con::trapBinding(con::shift::kExtended, con::scan::kAlt));
    using namespace con::trap;
    for (int slot : {kCursorUp, kCursorLeft, kCursorRight, kCursorDown, kFirstUserSlot}) {
      console.setTrapHandler(static_cast<std::int16_t>(slot), [this] { ++runs; });
      console.enableTrap(static_cast<std::int16_t>(slot));
    }
  }
  headless::HeadlessHost host;
  con::Console console{host, {"VELDRAK ", false}};
  std::int64_t runs = 0;
};

// As in a pass, another operation comes between runs of dispatch points
// (here every 256th), so the dispatch points never make a wait loop.
void BM_DispatchTrapsNothingCaptured(benchmark::State& state) {
  ShooterTraps t;
  std::uint8_t sinceOperation = 0;
  for (auto _ : state) {
    t.console.dispatchTraps();
    if (++sinceOperation == 0) benchmark::DoNotOptimize(t.console.nextRandom());
    benchmark::ClobberMemory();
  }
  if (t.runs != 0) state.SkipWithError("a handler ran");
}
BENCHMARK(BM_DispatchTrapsNothingCaptured);

// The input side's work for a captured press: one predefined slot.
void BM_CaptureKeypadArrow(benchmark::State& state) {
  ShooterTraps t;
  for (auto _ : state)
    benchmark::DoNotOptimize(con::testing::access(t.console).traps().capture(0, kKeypadLeft));
}
BENCHMARK(BM_CaptureKeypadArrow);

// The longest look: a key no slot takes, past all 11 user slots.
void BM_CaptureMiss(benchmark::State& state) {
  ShooterTraps t;
  for (auto _ : state)
    benchmark::DoNotOptimize(con::testing::access(t.console).traps().capture(0, kLetterA));
}
BENCHMARK(BM_CaptureMiss);

// The whole road of a press: keyEvent captures it, the next dispatch point
// polls, queues and runs the handler.
void BM_PressToHandler(benchmark::State& state) {
  ShooterTraps t;
  for (auto _ : state) {
    con::testing::access(t.console).keyboard().keyEvent({kKeypadLeft, con::KeyAction::Press, {}});
    t.console.dispatchTraps();
  }
  if (t.runs != static_cast<std::int64_t>(state.iterations())) state.SkipWithError("runs lost");
}
BENCHMARK(BM_PressToHandler);

// The window's road: the input side posts the press to the console's inbox,
// the next dispatch point takes it in (its intake), captures it and runs the
// handler.
void BM_PostedPressToHandler(benchmark::State& state) {
  ShooterTraps t;
  for (auto _ : state) {
    t.console.port().postKey({kKeypadLeft, con::KeyAction::Press, {}, false});
    t.console.dispatchTraps();
    t.console.dispatchTraps();
  }
  if (t.runs != static_cast<std::int64_t>(state.iterations())) state.SkipWithError("runs lost");
}
BENCHMARK(BM_PostedPressToHandler);

// The shooter re-attaches its five handlers on every pass.
void BM_SetTrapHandler(benchmark::State& state) {
  ShooterTraps t;
  for (auto _ : state) t.console.setTrapHandler(con::trap::kCursorLeft, [&t] { ++t.runs; });
}
BENCHMARK(BM_SetTrapHandler);

}  // namespace
