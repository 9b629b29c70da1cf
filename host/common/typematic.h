// The PC keyboard's typematic repeat: a key held down sends its make code
// again 500 ms after the press, then about 10.9 times a second, until it is
// released or another key goes down (only the last key pressed repeats).
//
// Header-only and free of SDL: the headless host steps it on the virtual
// clock, the window on the real one. Both call pressed/released from their
// input side and send a KeyAction::Repeat event whenever the clock reaches
// nextRepeatAt().
#pragma once

#include <optional>

#include "console/host.h"
#include "console/keyboard.h"

namespace common {

// The keyboard's power-on typematic setting: 500 ms delay, 10.9 repeats a second.
inline constexpr con::Clocks kTypematicDelay = con::clocksFromMs(500);
inline constexpr con::Clocks kTypematicPeriod = con::clocksFromMs(92);

class TypematicRepeat {
 public:
  // A press of `key` at `at`: it becomes the key that repeats.
  void pressed(con::PcKey key, con::Clocks at) {
    held_ = key;
    nextAt_ = at + kTypematicDelay;
  }
  // A release: repeating stops if it was the repeating key. Releasing another
  // key leaves the repeat running, as on the PC.
  void released(con::PcKey key) {
    if (held_ && *held_ == key) held_.reset();
  }
  void releaseAll() { held_.reset(); }

  // When the next repeat is due, or kNever while no key repeats.
  con::Clocks nextRepeatAt() const { return held_ ? nextAt_ : con::kNever; }

  // Takes the repeat due at nextRepeatAt() and schedules the one after it
  // (counted from the due time, so repeats never drift).
  con::PcKey takeRepeat() {
    nextAt_ += kTypematicPeriod;
    return *held_;
  }

 private:
  std::optional<con::PcKey> held_;
  con::Clocks nextAt_ = con::kNever;
};

}  // namespace common
