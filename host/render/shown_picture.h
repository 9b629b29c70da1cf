// A screen as the window shows it, for the screenshot beside the console's
// own picture: 4:3 and scaled sharp (SharpScale), without the window's
// black bars. Called by the window's main thread for Ctrl+Alt+S.
#pragma once

#include "host/render/render.h"

namespace render {

// 1600 x 1200: mode 7's 320 x 200 picture goes into it by whole repeats,
// 5 across and 6 down, so every one of its pixels is a sharp block of equal
// size; the text mode's 720 x 400 is 3 down and filtered across.
inline constexpr int kShownWidth = 1600;
inline constexpr int kShownHeight = 1200;

Image shownPicture(const Image& picture);

}  // namespace render
