#include "console/traps.h"

#include <algorithm>
#include <bit>

#include "console/console.h"

namespace con {

namespace {

// The predefined slot whose key a press is, or 0. F11 and F12 match by scan
// code alone; F1-F10 and the four arrows only when not extended, so the
// grey arrows are never theirs and the keypad 8, 4, 6, 2 always are.
constexpr std::array<std::uint8_t, 128> kPredefinedSlotOfScanCode = [] {
  std::array<std::uint8_t, 128> slots{};
  for (int f = 0; f < 10; ++f) slots[59 + f] = static_cast<std::uint8_t>(1 + f);  // F1-F10
  slots[72] = 11;                                                                 // up
  slots[75] = 12;                                                                 // left
  slots[77] = 13;                                                                 // right
  slots[80] = 14;                                                                 // down
  return slots;
}();
constexpr std::uint8_t kF11ScanCode = 87;
constexpr std::uint8_t kF12ScanCode = 88;

int predefinedSlot(PcKey key) {
  if (key.scanCode == kF11ScanCode) return trap::kF11Slot;
  if (key.scanCode == kF12ScanCode) return trap::kF12Slot;
  if (key.extended || key.scanCode >= kPredefinedSlotOfScanCode.size()) return 0;
  return kPredefinedSlotOfScanCode[key.scanCode];
}

std::uint32_t bindingWord(std::uint8_t shiftByte, std::uint8_t scanCode) {
  return TrapSlot::kBound | std::uint32_t{shiftByte} << 8 | scanCode;
}

}  // namespace

// --- TrapQueue ------------------------------------------------------------------

std::uint8_t TrapQueue::popFront() {
  const std::uint8_t first = slots_[0];
  std::copy(slots_.begin() + 1, slots_.begin() + count_, slots_.begin());
  --count_;
  return first;
}

void TrapQueue::remove(std::uint8_t slot) {
  auto end = slots_.begin() + count_;
  auto it = std::find(slots_.begin(), end, slot);
  if (it == end) return;
  std::copy(it + 1, end, it);
  --count_;
}

// --- TrapTable: the input side ---------------------------------------------------

bool TrapTable::capture(std::uint8_t shiftByte, PcKey key) {
  const int candidate = predefinedSlot(key);
  if (candidate != 0 && slots_[candidate].state.load() != TrapState::Disarmed) {
    captureInto(candidate);
    return true;
  }
  const std::uint32_t wanted = bindingWord(shiftByte, key.scanCode);
  for (int slot = trap::kFirstUserSlot; slot <= trap::kLastUserSlot; ++slot) {
    const TrapSlot& s = slots_[slot];
    if (s.binding.load(std::memory_order_relaxed) == wanted &&
        s.state.load() != TrapState::Disarmed) {
      captureInto(slot);
      return true;
    }
  }
  return false;
}

// --- TrapTable: the game thread --------------------------------------------------

void TrapTable::append(int slot) {
  TrapSlot& s = slots_[slot];
  if (s.queued) return;
  if (queue_.empty()) events_.fetch_or(kQueueBit, std::memory_order_relaxed);
  queue_.push(static_cast<std::uint8_t>(slot));
  s.queued = true;
}

void TrapTable::unqueue(int slot) {
  TrapSlot& s = slots_[slot];
  if (!s.queued) return;
  queue_.remove(static_cast<std::uint8_t>(slot));
  s.queued = false;
  if (queue_.empty()) events_.fetch_and(~kQueueBit, std::memory_order_relaxed);
}

void TrapTable::bind(int slot, TrapBinding binding) {
  slots_[slot].binding.store(bindingWord(binding.shiftByte, binding.scanCode),
                             std::memory_order_relaxed);
}

void TrapTable::enable(int slot) {
  TrapSlot& s = slots_[slot];
  const TrapState was = s.state.load();
  if (was == TrapState::Armed) return;
  s.state.store(TrapState::Armed);
  if (was == TrapState::Suspended && s.pending && s.handler) append(slot);
}

void TrapTable::disable(int slot) {
  TrapSlot& s = slots_[slot];
  // Disarmed first, so that a press from now on goes to the key buffer; then
  // everything captured for the slot but not dispatched is dropped.
  s.state.store(TrapState::Disarmed);
  events_.fetch_and(~slotBit(slot), std::memory_order_relaxed);
  s.pending = false;
  unqueue(slot);
}

void TrapTable::poll() {
  std::uint32_t captured = events_.fetch_and(kQueueBit, std::memory_order_relaxed) & ~kQueueBit;
  // Ascending slot order: the order of presses between two polls is lost.
  while (captured != 0) {
    const int slot = std::countr_zero(captured);
    captured &= captured - 1;
    TrapSlot& s = slots_[slot];
    // A press that raced with disableTrap (state read Armed just before the
    // slot was disarmed) is dropped like everything else disableTrap drops;
    // kept, it would leave a disarmed slot pending that no later event
    // could ever dispatch.
    const TrapState state = s.state.load();
    if (state == TrapState::Disarmed || s.pending) continue;
    s.pending = true;
    if (state == TrapState::Armed && s.handler) append(slot);
  }
}

int TrapTable::takeNext() {
  if (queue_.empty()) return 0;
  const int slot = queue_.popFront();
  if (queue_.empty()) events_.fetch_and(~kQueueBit, std::memory_order_relaxed);
  TrapSlot& s = slots_[slot];
  s.queued = false;
  s.pending = false;
  s.state.store(TrapState::Suspended);
  return slot;
}

void TrapTable::handlerReturned(int slot) {
  TrapSlot& s = slots_[slot];
  if (s.state.load() == TrapState::Disarmed) return;  // the handler disabled its slot
  s.state.store(TrapState::Armed);
  // Its key, pressed while the handler ran, is served after everything
  // queued before, never straight away.
  if (s.pending && s.handler) append(slot);
}

// --- The console operations -----------------------------------------------------

namespace {

// enableTrap and disableTrap: one slot, or every slot for slot 0.
template <typename Action>
void forSlots(std::int16_t slot, Loc where, Action action) {
  if (slot == trap::kEverySlot) {
    for (int s = 1; s <= trap::kF12Slot; ++s)
      if (trap::slotExists(s)) action(s);
    return;
  }
  checkTrapSlot(slot, where);
  action(slot);
}

}  // namespace

void Console::defineTrapKey(std::int16_t slot, std::string_view binding, Loc where) {
  beginOperation();
  constexpr std::size_t kBindingLength = 2;  // shift byte, scan code
  if (binding.size() != kBindingLength || !trap::bindingSlotAccepted(slot))
    throw RunTimeError{error::kIllegalFunctionCall, where};
  if (slot < trap::kFirstUserSlot || slot > trap::kLastUserSlot) return;
  auto shiftByte = static_cast<std::uint8_t>(binding[0]);
  // Either Shift key matches a binding that names one.
  if (shiftByte & shift::kShift) shiftByte |= shift::kShift;
  traps_.bind(slot, {shiftByte, static_cast<std::uint8_t>(binding[1])});
}

void Console::enableTrap(std::int16_t slot, Loc where) {
  beginOperation();
  forSlots(slot, where, [this](int s) { traps_.enable(s); });
}

void Console::disableTrap(std::int16_t slot, Loc where) {
  beginOperation();
  forSlots(slot, where, [this](int s) { traps_.disable(s); });
}

void Console::dispatchEvents(Loc where) {
  waitLoops_.operationBegan();
  traps_.poll();
  if (ending_ || traps_.queue().empty()) return;
  // A runaway nesting stops before it takes the slot, so the table stays as
  // the error found it.
  if (trapNesting_ == trap::kNestingLimit) stopWithError(error::kOutOfMemory, where);
  const int slot = traps_.takeNext();
  // A copy, so that a handler that attaches a new handler to its own slot
  // does not destroy itself while it runs. No allocation for small handlers.
  const TrapHandler handler = traps_.handler(slot);
  ++trapNesting_;
  // The slot returns from its handler however the handler is left: by its
  // end, or by a jump out of it (a run-time error, the program's end, a game
  // abandoning the routines of a pass).
  struct ReturnFromHandler {
    TrapTable& traps;
    int slot;
    int& nesting;
    ~ReturnFromHandler() {
      traps.handlerReturned(slot);
      --nesting;
    }
  } returnFromHandler{traps_, slot, trapNesting_};
  handler();
}

}  // namespace con
