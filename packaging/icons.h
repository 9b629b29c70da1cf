// The games' icon scenes by name, for draw-icon (draw_icon.cpp), which
// renders them at build time for the install.
//
// Each game's scene is NAME::iconScene of its own NAME/icon.cpp, which the
// game's program hands to the launcher for the window's icon; the build
// registers every one of them here with one SceneRegistrar
// (packaging/CMakeLists.txt), so that nothing here names a game.
#pragma once

#include <string>

#include "host/icon/icon_scene.h"

namespace icon {

struct SceneRegistrar {
  SceneRegistrar(const char* game, Scene scene);
};

// The scene of a game, or nullptr when none is registered.
Scene findScene(const std::string& game);

}  // namespace icon
