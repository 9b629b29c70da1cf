// Turns what the screen shows into an RGB picture, exactly as the window shows
// it at scale 1: the text mode as a VGA draws it (8 x 16 glyphs in 9-dot cells,
// 720 x 400), mode 7 as its 320 x 200 pixels. Used by the window and by
// headless screenshots.
#pragma once

#include <cstdint>
#include <vector>

#include "console/screen.h"

namespace render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row-major
};

}  // namespace render

namespace render {

// The phase of the display's blinking and of the cursor mark.
struct DisplayPhase {
  bool blinkOn = true;   // characters with attribute bit 7 are shown
  bool cursorOn = true;  // the cursor mark is shown (when the screen has one)
};

// The picture the window shows at scale 1: 720 x 400 in text mode, 320 x 200 in mode 7.
Image renderScreen(const con::Screen& screen, DisplayPhase phase = {});

}  // namespace render
