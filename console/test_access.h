// The tests' own view inside a console: the parts that the game's operations
// and the host port keep to themselves (the keyboard, the key buffer, the
// trap table, the tone player, the random generator, the host). Tests and the
// console-script tool use it to set a scene up or to look at what an
// operation left; nothing else does.
#pragma once

#include "console/console.h"

namespace con::testing {

class ConsoleAccess {
 public:
  explicit ConsoleAccess(Console& console) : console_(console) {}
  Keyboard& keyboard() { return console_.keyboard_; }
  KeyBuffer& keyBuffer() { return console_.keyBuffer_; }
  TrapTable& traps() { return console_.traps_; }
  TonePlayer& tonePlayer() { return console_.tonePlayer_; }
  RandomGenerator& random() { return console_.random_; }
  Host& host() { return console_.host_; }

 private:
  Console& console_;
};

// access(console).keyBuffer().push(…)
inline ConsoleAccess access(Console& console) {
  return ConsoleAccess(console);
}

}  // namespace con::testing
