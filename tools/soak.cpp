// Plays a game headless for hours of virtual time on random keys, checking
// after every screen change that the screen keeps its rules, and that the
// program ends only by its own rules: its end, or a break typed at a
// question. A program that ends is started again, as a player would, until
// the virtual time is used up.
//
//   soak GAME [--hours H] [--seed N] [--failed-script FILE]
//
// GAME is zentar or veldrak; H virtual hours (24 by default, a decimal
// number); N seeds the keys (1 by default), so a failing soak is repeated by
// giving the same seed. The keys: every key of the keyboard, tapped or held
// (so that it repeats), modifiers held around other keys, the locks toggled.
//
// Prints the runs, the screen changes checked, virtual seconds per wall
// second and the peak memory. Exit status 0: every rule held; 1: a rule
// broke (the message says which, in which run and at what virtual time, and
// the failing run's keys are written as a headless script to FILE,
// soak-failed.script by default, which `GAME --headless --script FILE`
// replays); 2: a bad command line.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <queue>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/key_names.h"
#include "host/headless/headless_host.h"
#include "veldrak/shooter.h"
#include "zentar/dodge.h"

namespace {

using con::Clocks;

constexpr int kExitBroken = 1;
constexpr int kExitUsage = 2;

// A broken rule: what broke, at the virtual time of the run it broke in.
struct Broken {
  std::string what;
};

// The rules every screen keeps. Text mode: 80 columns, the cursor on the
// grid (or pending at its right edge), and the picture, which only mode 7
// draws, untouched in a program that never left text mode. Mode 7: 40
// columns, every pixel a colour 0-15, and the cells, which only text mode
// writes, as they were when mode 7 began.
class ScreenRules {
 public:
  void check(const con::Screen& s) {
    if (s.cursorRow < 1 || s.cursorRow > con::kTextRows)
      throw Broken{"cursor row " + std::to_string(s.cursorRow)};
    if (s.cursorColumn < 1 || s.cursorColumn > s.columns + 1)
      throw Broken{"cursor column " + std::to_string(s.cursorColumn)};
    if (s.mode == con::ScreenMode::Text) {
      if (s.columns != con::kTextColumnsMax)
        throw Broken{"text mode with " + std::to_string(s.columns) + " columns"};
      inRaster_ = false;
      if (!beenInRaster_ && anyPixelBits(s, 0xFF)) throw Broken{"picture drawn in text mode"};
      return;
    }
    if (s.mode != con::ScreenMode::Raster || s.columns != 40)
      throw Broken{"mode " + std::to_string(static_cast<int>(s.mode)) + " with " +
                   std::to_string(s.columns) + " columns"};
    if (!inRaster_) {
      cellsAtRaster_ = s.cells;
      inRaster_ = beenInRaster_ = true;
    }
    if (anyPixelBits(s, 0xF0)) throw Broken{"a pixel outside colours 0-15"};
    if (s.cells != cellsAtRaster_) throw Broken{"a text cell written in mode 7"};
  }

 private:
  // Whether any pixel has one of `bits`, eight pixels at a time.
  static bool anyPixelBits(const con::Screen& s, std::uint8_t bits) {
    std::uint64_t all = 0;
    for (std::size_t i = 0; i < s.pixels.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, &s.pixels[i], sizeof w);
      all |= w;
    }
    return (all & (0x0101010101010101u * bits)) != 0;
  }

  bool inRaster_ = false;
  bool beenInRaster_ = false;
  decltype(con::Screen::cells) cellsAtRaster_{};
};

// Key events are timed in whole virtual milliseconds, as a script times
// them, so that the script of a failed run replays it exactly.
struct KeyEvent {
  std::int64_t ms;
  con::PcKey key;
  bool down;
};

// Random keys without end, in time order: taps, holds long enough to
// repeat, and keys held down across others (so Shift, Ctrl and Alt join
// them). Half the presses are of any key of the keyboard, each equally
// likely; the other half of the keys the game reads, so that it is played
// and not only typed at.
class RandomKeys {
 public:
  RandomKeys(std::uint64_t seed, std::vector<con::PcKey> gameKeys)
      : random_(seed), gameKeys_(std::move(gameKeys)) {}

  // The events up to `untilMs`, appended to `out`.
  void generate(std::int64_t untilMs, std::vector<KeyEvent>& out) {
    for (;;) {
      const std::int64_t nextRelease = releases_.empty() ? INT64_MAX : releases_.top().ms;
      const std::int64_t next = std::min(nextPress_, nextRelease);
      if (next > untilMs) return;
      if (nextRelease <= nextPress_) {
        out.push_back(releases_.top());
        releases_.pop();
        continue;
      }
      const auto keys = pick(2) == 0 ? std::span<const con::PcKey>(gameKeys_) : common::everyKey();
      const con::PcKey key = keys[pick(keys.size())];
      out.push_back({nextPress_, key, true});
      // Most keys are tapped; some are held past the repeat delay, up to
      // 4 s; a few stay down while several others are typed.
      const std::size_t kind = pick(20);
      const std::size_t heldFor_ms = kind < 14   ? 20 + pick(150)
                                     : kind < 18 ? 400 + pick(3600)
                                                 : 1000 + pick(9000);
      releases_.push({nextPress_ + static_cast<std::int64_t>(heldFor_ms), key, false});
      // Bursts of quick typing and pauses long enough for the games to play.
      nextPress_ += static_cast<std::int64_t>(pick(4) == 0 ? 500 + pick(5000) : 30 + pick(300));
    }
  }

 private:
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  struct Later {
    bool operator()(const KeyEvent& a, const KeyEvent& b) const { return a.ms > b.ms; }
  };

  std::mt19937_64 random_;
  std::vector<con::PcKey> gameKeys_;
  std::int64_t nextPress_ = 0;
  std::priority_queue<KeyEvent, std::vector<KeyEvent>, Later> releases_;
};

// A headless host whose script never runs dry: the keys come from the
// generator a few virtual seconds ahead of the clock. Every screen change is
// checked against the rules.
class SoakHost : public headless::HeadlessHost {
 public:
  SoakHost(RandomKeys& keys, std::int64_t start_ms) : keys_(keys), start_ms_(start_ms) {}

  void screenChanged(const con::Screen& screen, con::ScreenMoment) override {
    rules_.check(screen);
    ++checks;
  }
  void sleepUntil(Clocks deadline, con::WaitReason why) override {
    feed();
    HeadlessHost::sleepUntil(deadline, why);
  }
  void programStarting() override {
    feed();
    HeadlessHost::programStarting();
  }

  std::uint64_t checks = 0;
  // This run's keys, timed from its start.
  std::vector<KeyEvent> played;

 private:
  // How far ahead of the clock the keys are generated.
  static constexpr std::int64_t kAhead_ms = 5000;

  void feed() {
    const std::int64_t now_ms = con::msFromClocks(now());
    if (now_ms + kAhead_ms < fedUntil_ms_ && eventsLeft()) return;
    // The keys generated past the end of the run before are gone with it, so
    // a run may start in a pause: generate until a key comes.
    std::vector<KeyEvent> events;
    fedUntil_ms_ = std::max(fedUntil_ms_, now_ms + kAhead_ms);
    while (events.empty()) {
      fedUntil_ms_ += kAhead_ms;
      keys_.generate(start_ms_ + fedUntil_ms_, events);
    }
    for (KeyEvent e : events) {
      // Every event generated lies past the last horizon, so past now.
      e.ms -= start_ms_;
      common::TimedEvent event;
      event.at = std::max(con::clocksFromMs(e.ms), now());
      event.key = con::PcKeyEvent{e.key, e.down ? con::KeyAction::Press : con::KeyAction::Release,
                                  std::nullopt};
      addEvent(std::move(event));
      played.push_back(e);
    }
  }

  RandomKeys& keys_;
  std::int64_t start_ms_;  // the run's start in the soak's time
  std::int64_t fedUntil_ms_ = 0;
  ScreenRules rules_;
};

struct Game {
  std::string_view name;
  con::ProgramInfo (*info)();
  void (*body)(con::Console&);
  // The keys the game reads, by their script names: its moves, and the
  // answers to its questions.
  std::initializer_list<std::string_view> keys;
};

const Game kGames[] = {
    {"zentar",
     zentar::dodgingGameInfo,
     zentar::runDodgingGame,
     {"comma", "period", "lshift", "q", "f", "y", "enter"}},
    {"veldrak",
     veldrak::shooterInfo,
     veldrak::runShooter,
     {"kp8", "kp4", "kp6", "kp2", "ralt", "y", "n", "enter"}},
};

// Plain decimal numbers only: digits, and for a fraction a point and digits.
std::optional<double> decimal(const std::string& text, bool fraction) {
  bool digits = false, point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && fraction && !point && digits) {
      point = true;
      digits = false;
    } else {
      return std::nullopt;
    }
  }
  if (!digits || text.size() > 15) return std::nullopt;
  return std::stod(text);
}

[[noreturn]] void usage(const std::string& message) {
  std::fprintf(stderr,
               "soak: %s\nusage: soak zentar|veldrak [--hours H] [--seed N] "
               "[--failed-script FILE]\n",
               message.c_str());
  std::exit(kExitUsage);
}

void writeScript(const std::string& path, const std::vector<KeyEvent>& events) {
  std::ofstream out(path);
  out << "# keys of a failed soak run: replay with GAME --headless --script " << path << "\n";
  for (const KeyEvent& e : events) {
    out << e.ms << (e.down ? " down " : " up ") << common::nameOfKey(e.key).value_or("?") << "\n";
  }
  if (!out.flush())
    std::fprintf(stderr, "soak: %s: cannot write\n", path.c_str());
  else
    std::fprintf(stderr, "soak: the failed run's keys are in %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) usage("name the game");
  const Game* game = nullptr;
  for (const Game& g : kGames)
    if (args[0] == g.name) game = &g;
  if (!game) usage("no game '" + args[0] + "'");
  double hours = 24;
  std::uint64_t seed = 1;
  std::string failedScript = "soak-failed.script";
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) usage(args[i] + " needs a value");
    const std::string& value = args[i + 1];
    if (args[i] == "--hours") {
      const auto h = decimal(value, true);
      if (!h || *h <= 0 || *h > 24 * 365) usage("--hours takes a number of hours up to a year");
      hours = *h;
    } else if (args[i] == "--seed") {
      const auto s = decimal(value, false);
      if (!s) usage("--seed takes a whole number");
      seed = static_cast<std::uint64_t>(*s);
    } else if (args[i] == "--failed-script") {
      failedScript = value;
    } else {
      usage("unknown option " + args[i]);
    }
  }

  const auto total_ms = static_cast<std::int64_t>(std::ceil(hours * 3600 * 1000));
  std::vector<con::PcKey> gameKeys;
  for (const std::string_view name : game->keys) gameKeys.push_back(*common::keyFromName(name));
  RandomKeys keys(seed, std::move(gameKeys));
  // The soak's time: each run starts at the whole millisecond after the
  // one before ended, so that its keys keep whole-millisecond times.
  std::int64_t start_ms = 0;
  Clocks played = 0;  // virtual time the programs ran
  std::uint64_t runs = 0, checks = 0, breaks = 0;
  const auto wallStart = std::chrono::steady_clock::now();
  while (start_ms < total_ms) {
    ++runs;
    SoakHost host(keys, start_ms);
    host.setTimeLimit(con::clocksFromMs(total_ms - start_ms));
    con::Console console(host, game->info());
    host.attach(console);
    std::optional<con::RunTimeError> error;
    std::optional<std::string> broken;
    bool breakTyped = false;
    try {
      console.run([&](con::Console& c) {
        try {
          game->body(c);
        } catch (const con::RunTimeError& e) {
          error = e;
          throw;
        } catch (const con::BreakStop&) {
          breakTyped = true;
          throw;
        } catch (const Broken& b) {
          broken = b.what;
          c.endProgram();
        }
      });
    } catch (const Broken& b) {  // in the program's ending
      if (!broken) broken = b.what;
    }
    checks += host.checks;
    breaks += breakTyped ? 1 : 0;
    const Clocks ran = host.now();
    played += ran;
    std::optional<std::string> failure;
    if (broken) failure = "screen rule broken: " + *broken;
    if (error)
      failure = "run-time error " + std::to_string(error->number) + " in " +
                error->where.file_name() + ":" + std::to_string(error->where.line());
    if (host.stopReason() == con::RunEnd::Input) failure = "the run stopped waiting for input";
    if (failure) {
      std::fprintf(
          stderr, "soak: %s run %llu (seed %llu), %lld ms into the run, %lld s into the soak: %s\n",
          std::string(game->name).c_str(), static_cast<unsigned long long>(runs),
          static_cast<unsigned long long>(seed), static_cast<long long>(con::msFromClocks(ran)),
          static_cast<long long>((start_ms + con::msFromClocks(ran)) / 1000), failure->c_str());
      writeScript(failedScript, host.played);
      return kExitBroken;
    }
    if (host.stopReason() == con::RunEnd::TimeLimit) break;
    start_ms += con::msFromClocks(ran) + 1;
  }

  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double virtualSeconds = static_cast<double>(played) / con::kPitHz;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "%s: %.0f virtual s (%.2f h, seed %llu) in %.1f wall s: %.0f virtual s per wall s\n"
      "runs %llu (%llu ended by a break), screen changes checked %llu, peak memory %ld KB\n",
      std::string(game->name).c_str(), virtualSeconds, virtualSeconds / 3600,
      static_cast<unsigned long long>(seed), wall, virtualSeconds / wall,
      static_cast<unsigned long long>(runs), static_cast<unsigned long long>(breaks),
      static_cast<unsigned long long>(checks), usage.ru_maxrss);
  return 0;
}
