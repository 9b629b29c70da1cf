// A game's icon: a small scene drawn on the console by the game's own
// routines and texts, cut from the picture the window would show, and scaled
// up by a whole number so that every pixel of it stays square and sharp.
//
// The same picture twice: the launcher draws it at start-up for the window's
// icon, and draw-icon (packaging/) at build time for the installed icons.
#pragma once

#include <optional>

#include "console/console.h"
#include "host/render/render.h"

namespace icons {

// A rectangle of the picture render::renderScreen gives, in its pixels.
struct Cut {
  int x = 0, y = 0, width = 0, height = 0;
};

// Draws the scene on a console as it is at the program's start (text mode,
// nothing on the screen) and says which part of the picture is the icon.
using Scene = Cut (*)(con::Console& console);

// The scene's picture: the cut of what the window would show at scale 1,
// without the cursor mark. Drawn on a headless console of its own.
render::Image drawScene(Scene scene);

// The icon of size x size pixels: the picture scaled by the largest whole
// number that fits, centred on black (an odd pixel of the margin goes to the
// right or the bottom). nullopt when the picture is larger than the icon.
std::optional<render::Image> iconOf(const render::Image& picture, int size);

}  // namespace icons
