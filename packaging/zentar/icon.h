// The dodging game's icon scene: the window's icon and the installed ones.
#pragma once

#include "host/icon/icon_scene.h"

namespace zentar {

icons::Cut iconScene(con::Console& console);

}  // namespace zentar
