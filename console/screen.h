// What the screen shows: the one picture the console draws into and the
// hosts present. Owned and changed by the game thread only; hosts get it
// through Host::screenChanged and copy what they need.
#pragma once

#include <array>
#include <cstdint>

namespace con {

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumnsMax = 80;
inline constexpr int kRasterWidth = 320;
inline constexpr int kRasterHeight = 200;

struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
  bool operator==(const TextCell&) const = default;
};

// The mark that shows the text cursor. Hidden except while inputLine waits.
enum class CursorShape : std::uint8_t { Hidden, Underline, LowerHalf };

// The two screen modes, by their numbers for setScreenMode.
enum class ScreenMode : std::uint8_t {
  Text = 0,    // 80 x 25 colour text
  Raster = 7,  // 320 x 200 in 16 colours, with a 40 x 25 text grid
};

struct Screen {
  ScreenMode mode = ScreenMode::Text;
  int columns = 80;  // text grid width of the mode
  // Mode 0: row-major, 25 rows of 80 cells. Unused in mode 7.
  std::array<TextCell, kTextRows * kTextColumnsMax> cells{};
  // Mode 7: row-major colour numbers 0-15. Unused in mode 0.
  std::array<std::uint8_t, kRasterWidth * kRasterHeight> pixels{};
  // The text cursor, 1-based; column may be columns + 1 (pending wrap).
  int cursorRow = 1;
  int cursorColumn = 1;
  CursorShape cursorShape = CursorShape::Hidden;
  // Set once the program has ended: hosts show the cursor mark at the cursor
  // again, as the operating system would.
  bool programEnded = false;

  TextCell& cell(int row, int column) { return cells[(row - 1) * kTextColumnsMax + (column - 1)]; }
  const TextCell& cell(int row, int column) const {
    return cells[(row - 1) * kTextColumnsMax + (column - 1)];
  }
  std::uint8_t& pixel(int x, int y) { return pixels[y * kRasterWidth + x]; }
  std::uint8_t pixel(int x, int y) const { return pixels[y * kRasterWidth + x]; }
};

// The 16 colours of the PC colour adapters, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace con
