// What a game's icon scene is: a few of the game's own drawing steps on a
// console, and the part of the picture that makes the icon. A game writes its
// scene (NAME/icon.cpp) against this alone; drawing and scaling the picture
// is host/icon/icon_scene.h's job.
#pragma once

#include "console/console.h"

namespace icon {

// A rectangle of the picture render::renderScreen gives, in its pixels.
struct Cut {
  int x = 0, y = 0, width = 0, height = 0;
};

// Draws the scene on a console as it is at the program's start (text mode,
// nothing on the screen) and says which part of the picture is the icon.
using Scene = Cut (*)(con::Console& console);

}  // namespace icon
