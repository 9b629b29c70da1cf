// What the games' screens that wait for "any key" share.
#pragma once

#include "console/console.h"

namespace games {

// Waits for any key and throws it away. Called by a game's title and end
// screens. pollKey sleeps when it is polled empty twice in a row, so this
// does not spin.
inline void waitForAnyKey(con::Console& console) {
  while (console.pollKey().empty()) {
  }
}

}  // namespace games
