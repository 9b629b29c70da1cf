// Key traps: the trap table of slots 1-25, 30 and 31, its queue, and the
// capture of presses on the input side.
//
// A trap binds a key to a handler of the game. A press of a trapped key is
// captured at once (capture(), input side) and never reaches the key buffer;
// its handler runs later, at the game's next dispatch point
// (Console::dispatchTraps, game thread), as a subroutine call.
//
// Threads: capture() runs on the input side (the SDL event thread in the
// window, the script in headless runs). It reads slot states and bindings and
// sets captured flags, all atomics, and never blocks. Everything else runs on
// the game thread.
#pragma once

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "console/keyboard.h"

namespace con {

class TrapHandler;
// What converts to a TrapHandler: any callable taking nothing.
template <typename F>
concept TrapRoutine =
    !std::same_as<std::remove_cvref_t<F>, TrapHandler> && std::invocable<std::decay_t<F>&>;

// A routine of the game, run by dispatchTraps: any callable taking nothing,
// held as std::function holds it (a copy of its own, copied in turn with the
// handler; a null function pointer or an empty std::function is no handler).
// A plain function, or a lambda capturing up to two pointers (anything
// trivially copyable of that size), is held in place: attaching it, copying
// it and letting it go are a copy of a few words, with no call through a
// manager and no allocation, so the shooter can re-attach its five handlers
// on every pass. Anything else lives on the heap, copied and destroyed
// through its manager.
class TrapHandler {
 public:
  TrapHandler() noexcept = default;
  TrapHandler(std::nullptr_t) noexcept {}  // NOLINT: as std::function takes nullptr
  template <TrapRoutine F>
  TrapHandler(F&& f) {  // NOLINT: as std::function converts
    hold(std::forward<F>(f));
  }
  TrapHandler(const TrapHandler& other) : call_(other.call_), manage_(other.manage_) {
    if (manage_)
      manage_(store_, &other.store_);
    else
      store_ = other.store_;
  }
  TrapHandler(TrapHandler&& other) noexcept
      : store_(other.store_), call_(other.call_), manage_(other.manage_) {
    other.call_ = nullptr;
    other.manage_ = nullptr;
  }
  TrapHandler& operator=(const TrapHandler& other) {
    if (this != &other) *this = TrapHandler(other);
    return *this;
  }
  TrapHandler& operator=(TrapHandler&& other) noexcept {
    if (this == &other) return *this;
    release();
    store_ = other.store_;
    call_ = other.call_;
    manage_ = other.manage_;
    other.call_ = nullptr;
    other.manage_ = nullptr;
    return *this;
  }
  ~TrapHandler() { release(); }

  // Holds `f` from now on, in place of the routine held before; a routine
  // held in place is constructed straight into this handler.
  template <TrapRoutine F>
  void assign(F&& f) {
    if constexpr (kHeldInPlace<std::decay_t<F>>) {
      release();
      hold(std::forward<F>(f));
    } else {
      *this = TrapHandler(std::forward<F>(f));
    }
  }

  explicit operator bool() const noexcept { return call_ != nullptr; }
  // Runs the routine; as with std::function, on this handler's own copy,
  // which a mutable lambda may change.
  void operator()() const { call_(store_); }

 private:
  static constexpr std::size_t kInPlaceBytes = 2 * sizeof(void*);
  union Store {
    alignas(void*) unsigned char bytes[kInPlaceBytes];
    void* object;
  };
  template <typename Fn>
  static constexpr bool kHeldInPlace = std::is_trivially_copyable_v<Fn> &&
                                       sizeof(Fn) <= kInPlaceBytes && alignof(Fn) <= alignof(void*);

  // Into an empty handler.
  template <typename F>
  void hold(F&& f) {
    using Fn = std::decay_t<F>;
    if constexpr (std::is_pointer_v<std::remove_cvref_t<F>>) {  // not a function's name
      if (f == nullptr) return;
    } else if constexpr (std::is_same_v<Fn, std::function<void()>>) {
      if (!f) return;
    }
    if constexpr (kHeldInPlace<Fn>) {
      ::new (static_cast<void*>(store_.bytes)) Fn(std::forward<F>(f));
      call_ = [](Store& s) { std::invoke(*std::launder(reinterpret_cast<Fn*>(s.bytes))); };
    } else {
      store_.object = new Fn(std::forward<F>(f));
      call_ = [](Store& s) { std::invoke(*static_cast<Fn*>(s.object)); };
      manage_ = [](Store& to, const Store* from) {
        if (from)
          to.object = new Fn(*static_cast<const Fn*>(from->object));
        else
          delete static_cast<Fn*>(to.object);
      };
    }
  }
  void release() noexcept {
    if (manage_) manage_(store_, nullptr);
    call_ = nullptr;
    manage_ = nullptr;
  }

  // A routine held in place is copied with the bytes of the store and needs
  // no manager; one on the heap has one: `from` set copies it into `to`,
  // null destroys the one in `to`.
  using Call = void (*)(Store&);
  using Manage = void (*)(Store& to, const Store* from);
  mutable Store store_{};
  Call call_ = nullptr;
  Manage manage_ = nullptr;
};

enum class TrapState : std::uint8_t {
  Disarmed,   // the key is not captured at all
  Armed,      // the key is captured and its events are dispatched
  Suspended,  // armed, but its own handler runs: captured and remembered, not dispatched
};

// The binding text of defineTrapKey: the shift byte (shift:: bits,
// shift::kExtended for a grey key) and the scan code a press must show.
inline std::string trapBinding(std::uint8_t shiftByte, std::uint8_t scanCode) {
  return {static_cast<char>(shiftByte), static_cast<char>(scanCode)};
}

// A user slot's binding: the shift byte and scan code a press must show.
struct TrapBinding {
  std::uint8_t shiftByte = 0;
  std::uint8_t scanCode = 0;
  bool operator==(const TrapBinding&) const = default;
};

namespace trap {
// The predefined slots: F1-F10 are 1-10, the keypad's cursor keys 11-14.
inline constexpr int kCursorUp = 11;
inline constexpr int kCursorLeft = 12;
inline constexpr int kCursorRight = 13;
inline constexpr int kCursorDown = 14;
inline constexpr int kFirstUserSlot = 15;
inline constexpr int kLastUserSlot = 25;
inline constexpr int kF11Slot = 30;
inline constexpr int kF12Slot = 31;
// enableTrap and disableTrap take 0 as every slot at once.
inline constexpr int kEverySlot = 0;
// Our emulated keyboard is a 101/102-key one, so slots 30 and 31 exist.
inline constexpr bool kKeyboardHasF11F12 = true;
// The deepest handlers may run nested inside each other. A handler nests only
// inside another slot's handler, so with every one of the 27 slots suspended a
// program reaches 27 levels; only a handler that re-arms its own slot (or two
// that re-arm each other) goes deeper, and then without end. A level costs
// the game thread's stack under a kilobyte (under two with the address
// sanitizer; console-script's 256 levels fit in 512 KB there) of its 8 MB, so
// 256 levels stay far inside it, and the dispatch that would start level 257
// stops the program with error 7, "Out of memory", before the stack runs out.
inline constexpr int kNestingLimit = 256;

// defineTrapKey refuses only the numbers that can name no key at all; a
// binding for 1-14, 26, 30 or 31 is taken and has no effect, since those
// slots' keys are fixed.
constexpr bool bindingSlotAccepted(int slot) {
  return (slot >= 1 && slot <= 26) || slot == kF11Slot || slot == kF12Slot;
}

// Slots 1-25, 30 and 31; 26 to 29 do not exist.
constexpr bool slotExists(int slot) {
  return (slot >= 1 && slot <= kLastUserSlot) ||
         (kKeyboardHasF11F12 && (slot == kF11Slot || slot == kF12Slot));
}
}  // namespace trap

// One entry of the trap table. Its captured flag is not here: the captured
// flags of all slots are the bits of TrapTable's event word, so that the
// input side sets one with a single fetch_or and the poll takes them all at
// once.
struct TrapSlot {
  // Read by the input side on every press, so a state change is seen at once.
  std::atomic<TrapState> state{TrapState::Disarmed};
  // User slots only: kBound | shift byte << 8 | scan code, or 0 for none.
  // One word, so the input side never sees half a binding.
  std::atomic<std::uint32_t> binding{0};
  static constexpr std::uint32_t kBound = 1u << 16;
  // Game thread only.
  TrapHandler handler;
  bool pending = false;  // polled, its handler not yet started for it
  bool queued = false;   // in the TrapQueue
};

// The first-in first-out list of slots whose events wait for a dispatch
// point. A slot is in it at most once, so it never overflows. Game thread only.
class TrapQueue {
 public:
  static constexpr int kCapacity = 27;  // every existing slot once
  bool empty() const { return count_ == 0; }
  void push(std::uint8_t slot) { slots_[count_++] = slot; }
  std::uint8_t popFront();
  void remove(std::uint8_t slot);
  std::span<const std::uint8_t> slots() const { return {slots_.data(), std::size_t(count_)}; }

 private:
  std::array<std::uint8_t, kCapacity> slots_{};
  int count_ = 0;
};

class TrapTable {
 public:
  // Input side, for every press and every repeat (never for a release), with
  // the shift byte built from the state just before the press. Returns true
  // when a slot captured the press: the caller then consumes it, so it has no
  // other effect on the keyboard. Looks at no more than one predefined slot
  // and the 11 user slots; never blocks.
  bool capture(std::uint8_t shiftByte, PcKey key);

  // --- Game thread: the operations behind Console's trap operations. Slot
  // numbers are checked by the caller.
  void bind(int slot, TrapBinding binding);
  // Inline: the shooter re-attaches its handlers on every pass, and a small
  // handler is then a few stores into the slot.
  void setHandler(int slot, TrapHandler&& handler) {
    slots_[slot].handler = std::move(handler);
    attached(slot);
  }
  template <TrapRoutine F>
  void setHandler(int slot, F&& handler) {
    slots_[slot].handler.assign(std::forward<F>(handler));
    attached(slot);
  }
  void enable(int slot);
  void disable(int slot);

  // The single test dispatchTraps makes first: is any flag captured or any
  // event queued?
  bool hasEvents() const { return events_.load(std::memory_order_relaxed) != 0; }
  // Moves every captured flag, in ascending slot order, into pending events
  // and the queue.
  void poll();
  // Takes the first queued slot for its handler run (clears its pending flag,
  // makes it Suspended), or returns 0 when the queue is empty.
  int takeNext();
  // After the handler of `slot` returned: re-arms it and re-queues an event
  // remembered meanwhile.
  void handlerReturned(int slot);
  const TrapHandler& handler(int slot) const { return slots_[slot].handler; }

  // --- For tests and tools.
  TrapState state(int slot) const { return slots_[slot].state.load(); }
  bool pending(int slot) const { return slots_[slot].pending; }
  bool captured(int slot) const {
    return (events_.load(std::memory_order_relaxed) & slotBit(slot)) != 0;
  }
  bool hasHandler(int slot) const { return static_cast<bool>(slots_[slot].handler); }
  std::span<const std::uint8_t> queue() const { return queue_.slots(); }

 private:
  static constexpr std::uint32_t slotBit(int slot) { return 1u << slot; }
  // Bit 0 of the event word (there is no slot 0) says the queue is not empty,
  // so that hasEvents is one load.
  static constexpr std::uint32_t kQueueBit = 1u;
  void append(int slot);
  void unqueue(int slot);
  // After setHandler.
  void attached(int slot) {
    TrapSlot& s = slots_[slot];
    if (!s.handler) [[unlikely]] {
      // No handler, no place in the queue; the event stays pending for the
      // next handler attached.
      unqueue(slot);
      return;
    }
    // An event that came while the slot had no handler is served now. The
    // game thread's own flag first: it is seldom set.
    if (s.pending && s.state.load() == TrapState::Armed) [[unlikely]]
      append(slot);
  }
  void captureInto(int slot) { events_.fetch_or(slotBit(slot), std::memory_order_relaxed); }

  // Indexed by slot number; 0 and 26 to 29 stay unused.
  std::array<TrapSlot, 32> slots_;
  TrapQueue queue_;
  // Bit n: the captured flag of slot n (set by the input side, taken by the
  // poll). Bit 0: kQueueBit (game thread).
  std::atomic<std::uint32_t> events_{0};
};

}  // namespace con
