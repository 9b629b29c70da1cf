// A game's icon: a small scene drawn on the console by the game's own
// routines and texts, cut from the picture the window would show, and scaled
// up by a whole number so that every pixel of it stays square and sharp.
//
// The same picture twice: the launcher draws it at start-up for the window's
// icon, and draw-icon (packaging/) at build time for the installed icons.
#pragma once

#include <optional>

#include "host/icon/scene.h"
#include "host/render/render.h"

namespace icon {

// The scene's picture: the cut of what the window would show at scale 1,
// without the cursor mark. Drawn on a console of its own, on the null host.
render::Image drawScene(Scene scene);

// The icon of size x size pixels: the picture scaled by the largest whole
// number that fits, centred on black (an odd pixel of the margin goes to the
// right or the bottom). nullopt when the picture is larger than the icon.
std::optional<render::Image> iconOf(const render::Image& picture, int size);

}  // namespace icon
