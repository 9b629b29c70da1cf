#include "host/terminal/terminal_frame.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "host/common/cp437.h"

namespace terminal {

namespace {

// The PC's colours 0-7 (black, blue, green, cyan, red, magenta, brown, light
// grey) in the terminal's order (black, red, green, yellow, blue, magenta,
// cyan, white); 8-15 are the bright forms of the same.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

void moveTo(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

std::string colourEscape(std::uint8_t foreground, std::uint8_t background) {
  const int fg = foreground < 8 ? 30 + kAnsiOfPc[foreground] : 90 + kAnsiOfPc[foreground & 7];
  const int bg = 40 + kAnsiOfPc[background & 7];
  return "\x1b[" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

Frame frameOf(const con::Screen& screen, render::DisplayPhase phase) {
  Frame frame;
  if (screen.mode != con::ScreenMode::Text) return frame;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const con::TextCell& c = screen.cell(row, column);
      ShownCell& shown = frame.cell(row, column);
      // A blinking character in its off phase shows as its background.
      const bool hidden = (c.attribute & 0x80) != 0 && !phase.blinkOn;
      shown.character = hidden ? ' ' : c.character;
      shown.foreground = c.attribute & 15;
      shown.background = (c.attribute >> 4) & 7;
    }
  }
  frame.cursorRow = std::clamp(screen.cursorRow, 1, kRows);
  frame.cursorColumn = std::clamp(screen.cursorColumn, 1, kColumns);
  // When the program has ended the cursor is back, as the operating system
  // shows it.
  const con::CursorShape shape =
      screen.programEnded ? con::CursorShape::Underline : screen.cursorShape;
  switch (shape) {
    case con::CursorShape::Hidden:
      frame.cursor = CursorMark::Hidden;
      break;
    case con::CursorShape::Underline:
      frame.cursor = CursorMark::Underline;
      break;
    case con::CursorShape::LowerHalf:
      frame.cursor = CursorMark::Block;
      break;
  }
  return frame;
}

std::string frameUpdate(const Frame* last, const Frame& next, Origin origin) {
  std::string cells;
  // Where the terminal's cursor stands (0: not known) and its colours (-1:
  // not known); each update starts from nothing known.
  int atRow = 0, atColumn = 0;
  int penForeground = -1, penBackground = -1;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ShownCell& c = next.cell(row, column);
      if (last && last->cell(row, column) == c) continue;
      if (atRow != row || atColumn != column)
        moveTo(cells, origin.row + row - 1, origin.column + column - 1);
      if (c.foreground != penForeground || c.background != penBackground) {
        cells += colourEscape(c.foreground, c.background);
        penForeground = c.foreground;
        penBackground = c.background;
      }
      common::appendUtf8(cells, common::unicodeOfGlyph(c.character));
      atRow = row;
      // After the last column the terminal's cursor waits at the edge, where
      // terminals differ: the next write moves it first.
      atColumn = column < kColumns ? column + 1 : 0;
    }
  }

  const bool shownBefore = last && last->cursor != CursorMark::Hidden;
  const bool shownNow = next.cursor != CursorMark::Hidden;
  const bool moved =
      !last || last->cursorRow != next.cursorRow || last->cursorColumn != next.cursorColumn;
  std::string out;
  if (!last) out += "\x1b[0m\x1b[2J";  // the area around the frame, in the terminal's own colours
  // The cursor is out of sight while cells are written, so it never flickers
  // across the screen.
  if (shownBefore && !cells.empty()) out += "\x1b[?25l";
  out += cells;
  if (shownNow) {
    if (moved || !cells.empty())
      moveTo(out, origin.row + next.cursorRow - 1, origin.column + next.cursorColumn - 1);
    if (!last || last->cursor != next.cursor)
      out += next.cursor == CursorMark::Underline ? "\x1b[3 q" : "\x1b[1 q";  // blinking
    if (!shownBefore || !cells.empty()) out += "\x1b[?25h";
  } else if (!last || (shownBefore && cells.empty())) {
    out += "\x1b[?25l";  // (with cells written, it went out of sight above)
  }
  return out;
}

std::string messageScreen(const std::string& text, int rows, int columns) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(columns)) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > static_cast<std::size_t>(columns) && columns > 0) {
      if (!line.empty()) lines.push_back(line);
      lines.push_back(word.substr(0, static_cast<std::size_t>(columns)));
      word.erase(0, static_cast<std::size_t>(columns));
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  std::string out = "\x1b[0m\x1b[2J\x1b[?25l";
  for (int i = 0; i < static_cast<int>(lines.size()) && i < rows; ++i) {
    moveTo(out, i + 1, 1);
    out += lines[static_cast<std::size_t>(i)];
  }
  return out;
}

}  // namespace terminal
