/*
 * Draws a scene on a console of its own, renders that screen and copies the scene's cut out of it;
 * a second step enlarges such a picture onto a square black icon. The two share no state.
 */
#include "host/icon/icon_scene.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/null_host.h"

namespace icon {

namespace {

// The background the scaled picture sits on: black, colour 0 of the
// palette, so that the icon stays a palette picture.
constexpr std::uint32_t kMargin = 0x000000;

}  // namespace

render::Image drawScene(Scene scene) {
  con::NullHost host;
  con::Console console(host, {"ICON", false});
  const Cut cut = scene(console);
  const render::Image screen =
      render::renderScreen(console.screen(), {.blinkOn = true, .cursorOn = false});
  render::Image picture{cut.width, cut.height, {}};
  picture.rgb.reserve(static_cast<std::size_t>(cut.width * cut.height));
  for (int y = cut.y; y < cut.y + cut.height; ++y) {
    for (int x = cut.x; x < cut.x + cut.width; ++x) {
      // Pixels lie row by row, so the cut must stay within the rendered screen.
      picture.rgb.push_back(screen.rgb[static_cast<std::size_t>(y * screen.width + x)]);
    }
  }
  return picture;
}

std::optional<render::Image> iconOf(const render::Image& picture, int size) {
  if (picture.width <= 0 || picture.height <= 0 || picture.width > size || picture.height > size) {
    return std::nullopt;
  }
  // A 45 x 48 picture at size 96 gets min(2, 2) = 2, becomes 90 x 96 and sits at left 3, top 0.
  const int scale = std::min(size / picture.width, size / picture.height);
  const int left = (size - picture.width * scale) / 2;
  const int top = (size - picture.height * scale) / 2;
  render::Image icon{size, size,
                     std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), kMargin)};
  for (int y = 0; y < picture.height * scale; ++y) {
    for (int x = 0; x < picture.width * scale; ++x) {
      // At scale 2, icon columns left and left + 1 both read picture column 0.
      icon.rgb[static_cast<std::size_t>((top + y) * size + left + x)] =
          picture.rgb[static_cast<std::size_t>((y / scale) * picture.width + x / scale)];
    }
  }
  return icon;
}

}  // namespace icon
