// The screen a program leaves when it ends: the window and the terminal keep
// it on show until a key, unless there is nothing on it to read.
#pragma once

#include "console/screen.h"

namespace render {

// Whether the screen shows anything: a glyph with ink in a colour other than
// its background, a background other than black, a pixel of mode 7 other
// than colour 0. The cursor alone is nothing.
bool screenShowsSomething(const con::Screen& screen);

}  // namespace render
