// The text screen as a terminal shows it, and the bytes that bring a
// terminal from one frame to the next.
//
// Called by the terminal host's main thread for every frame it writes; free
// of the terminal itself, so that tests compare frames and bytes.
//
// - Glyphs are code page 437 written as UTF-8 (host/common/cp437.h).
// - Colours are the 16-colour escapes every xterm-compatible terminal has:
//   30-37 and 40-47, and aixterm's 90-97 for the bright foregrounds. The
//   blinking of attribute bit 7 is drawn by the host as the VGA draws it, in
//   phases (frameOf), not with the terminal's blink attribute, which many
//   terminals ignore or let the user turn off, and whose rate is their own.
// - The cursor mark is the terminal's own cursor, hidden except where the
//   console shows it, as an underline or a block (DECSCUSR), blinking at the
//   terminal's own rate.
// - Only cells that differ from the last frame written are written.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "host/render/render.h"

namespace terminal {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// One cell as shown: the glyph and its colours, the blinking already applied.
struct ShownCell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = 7;  // 0-15
  std::uint8_t background = 0;  // 0-7
  bool operator==(const ShownCell&) const = default;
};

enum class CursorMark : std::uint8_t { Hidden, Underline, Block };

struct Frame {
  std::array<ShownCell, kRows * kColumns> cells{};
  int cursorRow = 1;     // 1-25
  int cursorColumn = 1;  // 1-80
  CursorMark cursor = CursorMark::Hidden;
  bool operator==(const Frame&) const = default;
  ShownCell& cell(int row, int column) { return cells[(row - 1) * kColumns + (column - 1)]; }
  const ShownCell& cell(int row, int column) const {
    return cells[(row - 1) * kColumns + (column - 1)];
  }
};

// What a text-mode screen shows in a phase of the blinking. A screen in
// mode 7 has no frame of its own (the host shows a message instead).
Frame frameOf(const con::Screen& screen, render::DisplayPhase phase);

// Where the 80 x 25 frame stands in the terminal: the terminal's row and
// column of its top-left cell, 1-based.
struct Origin {
  int row = 1;
  int column = 1;
  bool operator==(const Origin&) const = default;
};

// The bytes that change a terminal showing `last` into one showing `next`:
// only the cells that differ, then the cursor. With `last` null, the whole
// frame is written (the terminal's state is unknown: the first frame, after a
// resize or a message). Empty when nothing changed.
std::string frameUpdate(const Frame* last, const Frame& next, Origin origin);

// The SGR escape for a foreground 0-15 and a background 0-7 of the PC's
// palette, in the terminal's colour numbering.
std::string colourEscape(std::uint8_t foreground, std::uint8_t background);

// A message across the whole terminal of `rows` x `columns` (a terminal too
// small for the game, a picture it cannot show): cleared, the text wrapped
// at blanks to the width, from the top-left corner.
std::string messageScreen(const std::string& text, int rows, int columns);

}  // namespace terminal
