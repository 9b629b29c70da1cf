// The shooter's icon scene: the window's icon and the installed ones.
#pragma once

#include "host/icon/scene.h"

namespace veldrak {

icon::Cut iconScene(con::Console& console);

}  // namespace veldrak
