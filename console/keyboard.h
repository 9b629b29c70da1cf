// The emulated PC keyboard: key events from the host's input side, the shift
// state, the capture by key traps, and the key buffer that pollKey and
// inputLine read.
//
// Threads: keyEvent runs on the game thread, where the console takes key events
// in (Console::takeKey; the window's input side posts them to the console's
// inbox, console/key_inbox.h), one event at a time. It stays safe on an input
// thread of its own: the key buffer sits behind one small lock and the trap
// flags are atomics (console/traps.h).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace con {

class TrapTable;

// A physical PC key: its scan code in set 1 and whether it is an extended
// (grey) key sent behind the E0 prefix.
struct PcKey {
  std::uint8_t scanCode = 0;
  bool extended = false;
  bool operator==(const PcKey&) const = default;
};

enum class KeyAction : std::uint8_t { Press, Repeat, Release };

struct PcKeyEvent {
  PcKey key;
  KeyAction action = KeyAction::Press;
  // The character the host's own keyboard layout gives this press (the
  // window's text input), or nullopt: then the console derives it from the
  // scan code and the emulated shift state on a US layout.
  std::optional<std::uint8_t> character;
  // With Ctrl or Alt held the PC's own character replaces `character`: the
  // desktop's text for such a press is not what a PC types. Whether they are
  // held is the console's to say, when the event takes effect.
  bool pcCharacterWithCtrlAlt = false;
  bool operator==(const PcKeyEvent&) const = default;
};

// The Pause key. The PC sends it as Ctrl and NumLock behind its own prefix
// (E1); we keep it as NumLock's code marked as a grey key, a key no other
// grey key is.
inline constexpr PcKey kPauseKey{69, true};

// One entry of the key buffer.
struct KeyEntry {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
};

// The first-in first-out buffer of typed keys. As on the PC it holds 15 keys;
// a key typed into a full buffer is dropped.
class KeyBuffer {
 public:
  static constexpr int kCapacity = 15;
  bool push(KeyEntry entry);  // false when full
  std::optional<KeyEntry> pop();
  bool empty() const;
  void clear();
  // The keys waiting, oldest first, into `out`; returns how many.
  int copyTo(std::array<KeyEntry, kCapacity>& out) const;

 private:
  mutable std::mutex mutex_;
  std::array<KeyEntry, kCapacity> entries_{};
  int head_ = 0;
  int count_ = 0;
};

// Bits of the shift byte, built from the state just before a press.
namespace shift {
inline constexpr std::uint8_t kShift = 3;  // either Shift key sets both bits
inline constexpr std::uint8_t kCtrl = 4;
inline constexpr std::uint8_t kAlt = 8;
inline constexpr std::uint8_t kNumLock = 32;
inline constexpr std::uint8_t kCapsLock = 64;
inline constexpr std::uint8_t kExtended = 128;
}  // namespace shift

// The US-layout key buffer entry for a press with the given shift state
// (a shift byte without the extended bit), or nullopt for keys that give none
// (Shift, Ctrl, Alt, the locks).
std::optional<KeyEntry> usLayoutEntry(PcKey key, std::uint8_t shiftState);

class Keyboard {
 public:
  Keyboard(KeyBuffer& buffer, TrapTable& traps) : buffer_(buffer), traps_(traps) {}

  // One press, repeat or release. A press no trap captures goes on to the key
  // buffer. Never blocks for long.
  //
  // Pause, and Ctrl+NumLock, pause the program (paused()); neither is
  // captured nor typed, and NumLock does not toggle. While paused, the next
  // press of a key other than Shift, Ctrl, Alt and the locks ends the pause
  // and is dropped; those keys act as usual meanwhile. Ctrl+Pause is the
  // Break key, which this keyboard does not act on.
  void keyEvent(const PcKeyEvent& event);

  // The event as it takes effect now: without the desktop's character where
  // Ctrl or Alt is held and the PC makes its own (PcKeyEvent).
  PcKeyEvent resolved(PcKeyEvent event) const;

  // Whether the program is to stand still (Console pauses it at its next
  // operation, or at once while it waits).
  bool paused() const { return paused_.load(std::memory_order_relaxed); }

  // Input side: every held key is released (the window lost the focus). The
  // lock states stay.
  void releaseAll();

  // The shift byte for a press of `key` made now (without the key's own effect).
  std::uint8_t shiftByte(PcKey key) const;

  // The emulated NumLock and CapsLock start off and change only with presses
  // of those keys inside the program.
  bool numLock() const { return numLock_.load(std::memory_order_relaxed); }
  bool capsLock() const { return capsLock_.load(std::memory_order_relaxed); }

  // Called by the game thread when the program ends: no more captures.
  void detachCapture() { captureAttached_.store(false, std::memory_order_release); }

 private:
  KeyBuffer& buffer_;
  TrapTable& traps_;
  // Held modifier keys, by the input side only.
  bool leftShift_ = false, rightShift_ = false;
  bool leftCtrl_ = false, rightCtrl_ = false;
  bool leftAlt_ = false, rightAlt_ = false;
  std::atomic<bool> numLock_{false};
  std::atomic<bool> capsLock_{false};
  std::atomic<bool> captureAttached_{true};
  std::atomic<bool> paused_{false};
};

}  // namespace con
