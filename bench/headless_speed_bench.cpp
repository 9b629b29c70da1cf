// How fast a whole game runs headless: the program from its start to its own
// end on the headless host's virtual clock, in this process, as `--headless
// --script` runs it without output files. The counters: `times_real_time`,
// the virtual seconds played per CPU second of this thread (as a plain
// number: 20k is twenty thousand times real time); `virtual_s`, the length of
// one game; `operations`, the console operations it made (every dispatch
// point is one), which is what a game's time goes on.
//
// The shooter's games: one written here, a player who fires every 150 ms and
// sweeps the ship left and right under the faces until the fourth ship is
// lost, with "n", Enter and a space typed early into the key buffer (the
// question takes the first two, GAME OVER the space); the fixture
// every-key.script (every key during play, two games and the end); and the
// fixture game-over.script (a game left alone, "n" at the question). The
// dodging game plays its game left alone, "N" typed during the final alarm.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "host/common/script.h"
#include "host/headless/headless_host.h"
#include "veldrak/shooter.h"
#include "zentar/dodge.h"

namespace {

// A played shooter game, as script lines.
std::string shooterPlayedScript() {
  std::string s = "100 down space\n102 up space\n";
  constexpr int kPresses = 4000;  // 600 s of keys, far more than the game lasts
  for (int i = 0; i < kPresses; ++i) {
    const int t = 300 + 150 * i;
    const char* move = (i / 20) % 2 == 0 ? "kp4" : "kp6";
    s += std::to_string(t) + " down ralt\n" + std::to_string(t + 2) + " up ralt\n";
    s += std::to_string(t + 50) + " down " + move + "\n";
    s += std::to_string(t + 52) + " up " + move + "\n";
    if (i == 6) s += std::to_string(t + 60) + " type n\\n \n";
  }
  return s;
}

// The dodging game left alone from the title's key to its last step, "N" and
// Enter typed during the final alarm: the question takes them at once, and
// the closing screen ends the program.
constexpr const char* kDodgeLeftAloneScript = "100 press space\n19800 type N\\n\n";

using Program = void (*)(con::Console&);

// One run: how many virtual seconds it played, and whether the program ended
// by itself (not waiting for input, nor at the time limit).
struct RunResult {
  double virtualSeconds = 0;
  std::uint64_t operations = 0;
  bool endedByProgram = false;
};

RunResult runOnce(const common::Script& script, Program program, const con::ProgramInfo& info) {
  headless::HeadlessHost host;
  con::Console console(host, info);
  host.attach(console);
  host.play(script, {});
  host.setTimeLimit(3600 * con::kPitHz);
  console.run(program);
  return {static_cast<double>(host.now()) / static_cast<double>(con::kPitHz),
          console.operationCount(), !host.stopReason().has_value()};
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void wholeGame(benchmark::State& state, const common::Script& script, Program program,
               const con::ProgramInfo& info) {
  double virtualSeconds = 0;
  RunResult last;
  const double cpuBegan = threadCpuSeconds();
  for (auto _ : state) {
    last = runOnce(script, program, info);
    virtualSeconds += last.virtualSeconds;
  }
  const double cpuSeconds = threadCpuSeconds() - cpuBegan;
  if (!last.endedByProgram) state.SkipWithError("the game did not end by itself");
  state.counters["virtual_s"] = last.virtualSeconds;
  state.counters["operations"] = static_cast<double>(last.operations);
  state.counters["times_real_time"] = virtualSeconds / cpuSeconds;
}

void BM_ShooterWholeGamePlayed(benchmark::State& state) {
  static const common::Script script = common::parseScript(shooterPlayedScript(), "played");
  wholeGame(state, script, veldrak::runShooter, veldrak::shooterInfo());
}
BENCHMARK(BM_ShooterWholeGamePlayed)->Unit(benchmark::kMillisecond);

void BM_ShooterEveryKeyFixture(benchmark::State& state) {
  static const common::Script script =
      common::loadScript(std::string(FIXTURES_DIR) + "/veldrak/every-key.script");
  wholeGame(state, script, veldrak::runShooter, veldrak::shooterInfo());
}
BENCHMARK(BM_ShooterEveryKeyFixture)->Unit(benchmark::kMillisecond);

void BM_ShooterGameOverFixture(benchmark::State& state) {
  static const common::Script script =
      common::loadScript(std::string(FIXTURES_DIR) + "/veldrak/game-over.script");
  wholeGame(state, script, veldrak::runShooter, veldrak::shooterInfo());
}
BENCHMARK(BM_ShooterGameOverFixture)->Unit(benchmark::kMillisecond);

void BM_DodgeWholeGameLeftAlone(benchmark::State& state) {
  static const common::Script script = common::parseScript(kDodgeLeftAloneScript, "left alone");
  wholeGame(state, script, zentar::runDodgingGame, zentar::dodgingGameInfo());
}
BENCHMARK(BM_DodgeWholeGameLeftAlone)->Unit(benchmark::kMillisecond);

}  // namespace
