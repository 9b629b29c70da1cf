/*
 * Scales a whole picture into a new fixed-size image, with a scaler built for each call.
 */
#include "host/render/shown_picture.h"

#include "host/render/sharp_scale.h"

namespace render {

Image shownPicture(const Image& picture) {
  Image shown;
  shown.width = kShownWidth;
  shown.height = kShownHeight;
  // Sized in full before scaling, because scale() writes through a bare pointer and cannot grow
  // it.
  shown.rgb.assign(static_cast<std::size_t>(kShownWidth) * kShownHeight, 0);
  SharpScale scale(picture.width, picture.height, {0, 0, kShownWidth, kShownHeight});
  scale.scale(picture, {0, 0, picture.width, picture.height}, shown.rgb.data(), kShownWidth);
  return shown;
}

}  // namespace render
