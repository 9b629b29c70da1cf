// The copies of the screen that the game thread hands to the main thread:
// what the screen shows, without the rest of the console's Screen record.
#pragma once

#include "console/screen.h"

namespace realtime {

// Copies what `from` shows into `to`: the cells in text mode, the pixels in
// mode 7, and the cursor. Cheaper than copying the whole Screen.
void copyScreen(const con::Screen& from, con::Screen& to);
// Whether two screens show the same (the parts copyScreen copies).
bool sameScreen(const con::Screen& a, const con::Screen& b);

}  // namespace realtime
