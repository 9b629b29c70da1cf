// Key maps by physical key: a key of the player's keyboard that acts as
// another PC key (`map up = kp8`). The window's key input applies them to
// each key event before the console sees it, so the console and the game
// cannot tell a mapped key from the key it acts as.
#pragma once

#include <array>
#include <vector>

#include "console/keyboard.h"

namespace common {

struct KeyMap {
  con::PcKey from;  // the physical key, by the PC key it is unmapped
  con::PcKey to;    // what the console gets for it
  bool operator==(const KeyMap&) const = default;
};

// The four grey arrows as the keypad's arrows (8, 4, 6, 2, not extended),
// for keyboards without a keypad: --arrows-as-keypad.
std::vector<KeyMap> arrowsAsKeypadMaps();

// The maps of a run, looked up per key event. Of two maps of one key the
// later wins; maps do not chain (`map a = b` with `map b = a` swaps the two).
class KeyMaps {
 public:
  KeyMaps() = default;
  explicit KeyMaps(const std::vector<KeyMap>& maps);
  // The PC key the console gets for the physical key that is `key` unmapped.
  con::PcKey apply(con::PcKey key) const;
  bool maps(con::PcKey key) const { return !(apply(key) == key); }

 private:
  static std::size_t indexOf(con::PcKey key) {
    return key.scanCode * 2u + (key.extended ? 1u : 0u);
  }
  // Index 0 is no key: every entry that is left so is unmapped.
  std::array<con::PcKey, 256 * 2> to_{};
};

}  // namespace common
