// draw-icon GAME SIZE FILE: writes the icon of the game GAME, SIZE x SIZE
// pixels, as a PNG. Run at build time for the install (packaging/CMakeLists.txt).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/render/png.h"
#include "packaging/icons.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: draw-icon GAME SIZE FILE\n", stderr);
    return 2;
  }
  const std::string game = argv[1];
  const icon::Scene scene = icon::findScene(game);
  if (scene == nullptr) {
    std::fprintf(stderr, "draw-icon: no icon scene for '%s'\n", game.c_str());
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[2], &end, 10);
  if (*argv[2] == '\0' || *end != '\0' || size < 1 || size > 1024) {
    std::fprintf(stderr, "draw-icon: SIZE wants a whole number 1-1024, not '%s'\n", argv[2]);
    return 2;
  }
  const std::optional<render::Image> icon =
      icon::iconOf(icon::drawScene(scene), static_cast<int>(size));
  if (!icon) {
    std::fprintf(stderr, "draw-icon: the %s scene does not fit %ld x %ld pixels\n", game.c_str(),
                 size, size);
    return 2;
  }
  std::string error;
  if (!render::writePng(argv[3], *icon, error)) {
    std::fprintf(stderr, "draw-icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
