// Key traps: the trap table of slots 1-25, 30 and 31, its queue, and the
// capture of presses on the input side.
//
// Threads: capture() runs on the input side; it reads slot states and
// bindings and sets captured flags, all atomics. Everything else runs on the
// game thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "console/keyboard.h"

namespace con {

using TrapHandler = std::function<void()>;

enum class TrapState : std::uint8_t { Disarmed, Armed, Suspended };

class TrapTable {
 public:
  // Input side: offers a press (or repeat) to the trap slots. Returns true
  // when a slot captured it: the press is consumed.
  bool capture(std::uint8_t shiftByte, PcKey key);

  // The rest is filled in by the key trap work: slots, queue, dispatch.
};

}  // namespace con
