/*
 * Holds the scenes in one map that registrars fill and findScene reads by name.
 */
#include "packaging/icons.h"

#include <map>

namespace icon {

namespace {

std::map<std::string, Scene>& registry() {
  // Built at first use, so a registrar in another file can run before this file's statics.
  static std::map<std::string, Scene> scenes;
  return scenes;
}

}  // namespace

SceneRegistrar::SceneRegistrar(const char* game, Scene scene) {
  registry()[game] = scene;
}

Scene findScene(const std::string& game) {
  const auto it = registry().find(game);
  return it == registry().end() ? nullptr : it->second;
}

}  // namespace icon
