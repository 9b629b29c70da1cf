// The dodging game's icon scene: the window's icon and the installed ones.
#pragma once

#include "host/icon/scene.h"

namespace zentar {

icon::Cut iconScene(con::Console& console);

}  // namespace zentar
