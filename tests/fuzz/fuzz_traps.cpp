// The trap table fed any sequence of its operations and of key events, with
// handlers that run such sequences in turn (and so nest, re-arm their own
// slots, detach each other). Whatever happens:
// - the queue never holds a slot twice, and holds only slots that are
//   Armed, pending and have a handler;
// - a handler runs only for its slot, while the slot is Suspended, for a
//   press its slot captured since its last run and not discarded by
//   disableTrap, and it is the handler attached when its turn came;
// - errors are the console's run-time errors, exactly where the operations'
//   rules call for them: 5 for a bad slot or binding, 7 for the handler that
//   would nest past the limit.
//
// Input: up to five programs separated by 0xFF bytes: the main program, then
// the bodies of handlers 1 to 4. An operation is a byte (its value mod 8)
// and its arguments, the bytes after it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/test_access.h"
#include "host/common/key_names.h"
#include "host/headless/headless_host.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int kHandlers = 4;
// Operations a run may carry out, handlers included: a handler that re-arms
// its own slot and dispatches twice would otherwise branch without end.
constexpr int kOperationBudget = 20000;

// The slots that exist, from the table of the traps: 1-25, 30 and 31.
FUZZ_NO_COVERAGE bool slotExists(int slot) {
  return (slot >= 1 && slot <= 25) || slot == 30 || slot == 31;
}

class Run {
 public:
  Run(std::span<const std::uint8_t> input, con::Console& console)
      : console_(console), traps_(con::testing::access(console).traps()) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size() && programs_.size() < kHandlers + 1; ++i) {
      if (i == input.size() || input[i] == 0xFF) {
        programs_.push_back(input.subspan(start, i - start));
        start = i + 1;
      }
    }
    programs_.resize(kHandlers + 1);
  }

  void main() { runProgram(programs_[0]); }

 private:
  void runProgram(std::span<const std::uint8_t> ops) {
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < ops.size() ? ops[at++] : 0; };
    auto slotArgument = [&]() { return static_cast<std::int16_t>(next() % 36 - 2); };
    while (at < ops.size()) {
      if (budget_-- <= 0) return;
      const std::uint8_t op = next() % 8;
      switch (op) {
        case 0: {
          const std::int16_t slot = slotArgument();
          std::string binding;
          for (int n = next() % 4; n > 0; --n) binding += static_cast<char>(next());
          const bool refused =
              slot < 1 || (slot >= 27 && slot <= 29) || slot > 31 || binding.size() != 2;
          expect(refused ? 5 : 0, [&] { console_.defineTrapKey(slot, binding); });
          break;
        }
        case 1: {
          const std::int16_t slot = slotArgument();
          const int id = next() % (kHandlers + 1);
          con::TrapHandler handler;
          if (id != 0) handler = [this, slot, id] { handlerRuns(slot, id); };
          expect(slotExists(slot) ? 0 : 5, [&] { console_.setTrapHandler(slot, handler); });
          if (slotExists(slot)) attached_[slot] = id;
          break;
        }
        case 2: {
          const std::int16_t slot = slotArgument();
          expect(slot == 0 || slotExists(slot) ? 0 : 5, [&] { console_.enableTrap(slot); });
          break;
        }
        case 3: {
          const std::int16_t slot = slotArgument();
          expect(slot == 0 || slotExists(slot) ? 0 : 5, [&] { console_.disableTrap(slot); });
          for (int s = 1; s <= 31; ++s)
            if (s == slot || (slot == 0 && slotExists(s))) captures_[s] = 0;
          break;
        }
        case 4:
        case 5:
          dispatch();
          break;
        default: {
          const auto keys = common::everyKey();
          const con::PcKey key = keys[next() % keys.size()];
          const std::uint8_t a = next() % 3;
          const con::KeyAction action = a == 0   ? con::KeyAction::Press
                                        : a == 1 ? con::KeyAction::Repeat
                                                 : con::KeyAction::Release;
          const std::uint32_t before = capturedSlots();
          con::testing::access(console_).keyboard().keyEvent({key, action, std::nullopt});
          const std::uint32_t after = capturedSlots();
          FUZZ_CHECK((before & ~after) == 0);  // only a poll takes a flag
          countCaptures(after & ~before);
          break;
        }
      }
      checkQueue();
    }
  }

  // Runs one operation that must fail with `error`, or succeed for 0.
  template <typename Operation>
  void expect(int error, Operation operation) {
    try {
      operation();
    } catch (const con::RunTimeError& e) {
      if (!raised_) FUZZ_CHECK(e.number == error);
      raised_ = true;
      throw;
    }
    FUZZ_CHECK(error == 0);
  }

  void dispatch() {
    try {
      console_.dispatchTraps();
    } catch (const con::RunTimeError& e) {
      // Only the handler that would start past the limit is refused here; an
      // error of a handler's own operation was checked where it was raised.
      if (!raised_)
        FUZZ_CHECK(e.number == con::error::kOutOfMemory && depth_ == con::trap::kNestingLimit);
      raised_ = true;
      throw;
    }
  }

  void handlerRuns(int slot, int id) {
    ++depth_;
    FUZZ_CHECK(depth_ <= con::trap::kNestingLimit);
    FUZZ_CHECK(traps_.state(slot) == con::TrapState::Suspended);
    FUZZ_CHECK(attached_[slot] == id);
    FUZZ_CHECK(captures_[slot] > 0);
    captures_[slot] = 0;
    // The depth comes back however the body is left, as the slot's does.
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    runProgram(programs_[id]);
  }

  // The slots whose captured flag is set, as bits.
  FUZZ_NO_COVERAGE std::uint32_t capturedSlots() const {
    std::uint32_t slots = 0;
    for (int s = 1; s <= 31; ++s)
      if (slotExists(s) && traps_.captured(s)) slots |= 1u << s;
    return slots;
  }

  FUZZ_NO_COVERAGE void countCaptures(std::uint32_t slots) {
    for (int s = 1; s <= 31; ++s)
      if (slots & (1u << s)) ++captures_[s];
  }

  FUZZ_NO_COVERAGE void checkQueue() {
    const auto queue = traps_.queue();
    std::array<bool, 32> seen{};
    for (const std::uint8_t slot : queue) {
      FUZZ_CHECK(slotExists(slot));
      FUZZ_CHECK(!seen[slot]);
      seen[slot] = true;
      FUZZ_CHECK(traps_.state(slot) == con::TrapState::Armed);
      FUZZ_CHECK(traps_.pending(slot) && traps_.hasHandler(slot));
    }
  }

  con::Console& console_;
  con::TrapTable& traps_;
  std::vector<std::span<const std::uint8_t>> programs_;
  int budget_ = kOperationBudget;
  int depth_ = 0;
  // An error was raised and checked; the frames it passes on its way out
  // leave it alone.
  bool raised_ = false;
  // By slot: the handler attached (0 none), and the presses captured since
  // its handler last started or disableTrap last discarded them.
  std::array<int, 32> attached_{};
  std::array<int, 32> captures_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  headless::HeadlessHost host;
  host.setConsoleInteractive(false);
  con::Console console(host, {"fuzz", false});
  host.attach(console);
  Run run(std::span(data, size), console);
  try {
    console.run([&](con::Console&) { run.main(); });
  } catch (...) {
    // Only run-time errors and the program's end leave a program.
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(console.screen().programEnded);
  return 0;
}
