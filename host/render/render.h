// Turns what the screen shows into an RGB picture, exactly as the window shows
// it at scale 1: the text mode as a VGA draws it (8 x 16 glyphs in 9-dot cells,
// 720 x 400), mode 7 as its 320 x 200 pixels. Used by the window and by
// headless screenshots.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "console/screen.h"

namespace render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row-major
};

// A rectangle of picture (or window) pixels.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// The phase of the display's blinking and of the cursor mark.
struct DisplayPhase {
  bool blinkOn = true;   // characters with attribute bit 7 are shown
  bool cursorOn = true;  // the cursor mark is shown (when the screen has one)
  bool operator==(const DisplayPhase&) const = default;
};

// The phases by name: both shown (the phase of every screenshot), the
// blinking characters hidden while the cursor mark shows, and both hidden.
inline constexpr DisplayPhase kAllShown{.blinkOn = true, .cursorOn = true};
inline constexpr DisplayPhase kBlinkingHidden{.blinkOn = false, .cursorOn = true};
inline constexpr DisplayPhase kAllHidden{.blinkOn = false, .cursorOn = false};

// The picture the window shows at scale 1: 720 x 400 in text mode, 320 x 200 in mode 7.
Image renderScreen(const con::Screen& screen, DisplayPhase phase = {});

// The picture kept from frame to frame: each update redraws only what looks
// different from the last one (a changed cell, a blinking cell whose phase
// turned, the cell the cursor mark left or reached, a changed mode 7 row),
// and says where. The window's main thread calls update once a frame.
class Picture {
 public:
  // Brings the picture up to what `screen` shows in `phase`. Returns the
  // areas redrawn, in picture pixels, top to bottom; the whole picture the
  // first time and after a change of mode.
  const std::vector<Rect>& update(const con::Screen& screen, DisplayPhase phase);
  const Image& image() const { return image_; }
  // Hands the picture over; the next update draws everything again.
  Image takeImage();

 private:
  void updateText(const con::Screen& screen, DisplayPhase phase);
  void updateRaster(const con::Screen& screen);

  Image image_;
  std::optional<con::ScreenMode> mode_;  // what the picture shows: none yet
  // Text mode: what each cell shows (character, attribute, glyph shown,
  // cursor mark), as drawn.
  std::vector<std::uint32_t> looks_;
  // Mode 7: the colour numbers drawn.
  std::vector<std::uint8_t> pixels_;
  std::vector<Rect> changed_;
};

}  // namespace render
