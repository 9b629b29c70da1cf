// The text screen in a terminal: the frame a screen shows, the bytes that
// change one frame into the next, checked against a small model of an
// xterm-compatible terminal that plays them.
#include "host/terminal/terminal_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/common/cp437.h"
#include "host/terminal/terminal_loop.h"

namespace terminal {
namespace {

// A terminal of `rows` x `columns` that understands what frameUpdate sends
// (CUP, SGR, ED 2, the cursor's show, hide and shape, UTF-8 text, no
// auto-wrap) and fails the test on anything else.
struct ModelTerminal {
  // The colours are kept as the SGR numbers last in force, 39 and 49 being the terminal's
  // defaults. sgrForeground and sgrBackground below yield only 30 to 37, 90 to 97 and 40 to 47, so
  // a cell left at its initial colours cannot equal a frame's cell, even a blank one: a cell the
  // first full paint skipped is found.
  struct Cell {
    char32_t glyph = U' ';
    int sgrForeground = 39, sgrBackground = 49;
    bool operator==(const Cell&) const = default;
  };
  int rows, columns;
  std::vector<Cell> cells;
  // Where the next glyph goes, counted from 1 as CUP counts.
  int row = 1, column = 1;
  int foreground = 39, background = 49;
  bool cursorShown = true;
  int cursorStyle = 0;
  // Cursor moves (CUP) played so far; the random test compares its growth with the number of
  // changed cells.
  std::size_t moves = 0;

  ModelTerminal(int r, int c) : rows(r), columns(c), cells(static_cast<std::size_t>(r * c)) {}
  // Row by row, from 1: with 80 columns, row 2 column 1 is index 80.
  Cell& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))]; }

  // Plays the bytes in order: an escape sequence goes to csi(), anything else is decoded as one
  // glyph and put at the cursor in the current colours. A failed ASSERT returns from this function
  // only, so a caller that must stop has to ask HasFatalFailure().
  void play(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      // Unsigned, because the lead byte of a UTF-8 glyph is 0x80 or more and a signed char would
      // make it negative in the comparisons below.
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences";
        // The parameters run up to the first byte from 0x40 to 0x7e, which names the command:
        // "3;5" and 'H' for a move to row 3, column 5.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        ASSERT_LT(end, bytes.size());
        csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      // The lead byte gives the length, and each later byte adds six bits. For the bytes e2 98 bb,
      // c goes from 2 to 0x98 to 0x263b.
      std::size_t length = b < 0x80 ? 1 : b < 0xe0 ? 2 : 3;
      ASSERT_GE(b, 0x20) << "a control byte";
      char32_t c = length == 1 ? b : length == 2 ? (b & 0x1f) : (b & 0x0f);
      for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3f);
      ASSERT_LE(column, columns);
      at(row, column) = {c, foreground, background};
      if (column < columns) ++column;  // no auto-wrap: the last column stays
      i += length;
    }
  }

  void csi(const std::string& params, char final) {
    std::vector<int> p;
    std::string number;
    // The added ';' closes the last number, so "3;5" gives 3 and 5, and an empty list gives a
    // single 0, which for 'm' is the reset. '?' and the blank are left out of the numbers: "?25"
    // gives 25 and "3 " gives 3.
    for (const char ch : params + ";") {
      if (ch == ';') {
        p.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else if (ch != '?' && ch != ' ') {
        number += ch;
      }
    }
    if (final == 'H') {
      row = p[0];
      column = p[1];
      ++moves;
      ASSERT_TRUE(row >= 1 && row <= rows && column >= 1 && column <= columns);
    } else if (final == 'm') {
      // Applied from left to right, so a 0 clears only what came before it.
      for (const int v : p) {
        if (v == 0)
          foreground = 39, background = 49;
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
          foreground = v;
        else if (v >= 40 && v <= 47)
          background = v;
        else
          FAIL() << "SGR " << v;
      }
    } else if (final == 'J') {
      ASSERT_EQ(p[0], 2);
      // Erased cells take the colours in force, so the colour sent before an erase matters; the
      // cursor stays where it was.
      for (Cell& c : cells) c = {U' ', foreground, background};
    } else if (final == 'h' || final == 'l') {
      // Compared as text, since the '?' that makes this a private mode is no longer in p.
      ASSERT_EQ(params, "?25");
      cursorShown = final == 'h';
    } else if (final == 'q') {
      cursorStyle = p[0];
    } else {
      FAIL() << "CSI " << params << final;
    }
  }
};

// The SGR numbers of the PC's colours: red and blue change places.
int sgrForeground(int pc) {
  // Bit 1 stays and bits 0 and 2 are exchanged; bit 3 picks the bright range. Yellow, 14, gives 2
  // + 1 = 3 and so 93; red, 4, gives 31.
  const int ansi = (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2);
  return (pc < 8 ? 30 : 90) + ansi;
}
int sgrBackground(int pc) {
  // Blue, 1, gives 44. There is no bright range here: backgrounds go from 0 to 7.
  return 40 + ((pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2));
}

// Whether the model shows `frame` at `origin`.
void expectShows(ModelTerminal& t, const Frame& frame, Origin origin) {
  // Only the frame's own area is compared; what surrounds it in a bigger terminal is not looked
  // at. The first wrong cell ends the check, before the cursor is looked at.
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      const ShownCell& s = frame.cell(r, c);
      const ModelTerminal::Cell want{common::unicodeOfGlyph(s.character),
                                     sgrForeground(s.foreground), sgrBackground(s.background)};
      ASSERT_EQ(t.at(origin.row + r - 1, origin.column + c - 1), want)
          << "row " << r << " column " << c;
    }
  // A hidden cursor may stand anywhere, so its place and shape count only when it is shown. Shapes
  // 3 and 1 are the blinking underline and the blinking block.
  const bool shown = frame.cursor != CursorMark::Hidden;
  EXPECT_EQ(t.cursorShown, shown);
  if (shown) {
    EXPECT_EQ(t.row, origin.row + frame.cursorRow - 1);
    EXPECT_EQ(t.column, origin.column + frame.cursorColumn - 1);
    EXPECT_EQ(t.cursorStyle, frame.cursor == CursorMark::Underline ? 3 : 1);
  }
}

TEST(TerminalFrame, EveryColourIsItsEscape) {
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg)
      EXPECT_EQ(colourEscape(static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)),
                "\x1b[" + std::to_string(sgrForeground(fg)) + ";" +
                    std::to_string(sgrBackground(bg)) + "m")
          << fg << " on " << bg;
}

TEST(TerminalFrame, AScreenShowsItsCellsBlinkingAndCursor) {
  con::Screen s;
  // The low four bits are the foreground, the next three the background and the top bit the blink:
  // 0x1E is 14 on 1.
  s.cell(1, 1) = {1, 0x1E};      // yellow on blue
  s.cell(2, 3) = {'B', 0x8C};    // blinking light red on black
  s.cell(25, 80) = {219, 0xF0};  // blinking black on light grey
  s.cursorRow = 14;
  s.cursorColumn = 81;  // pending wrap
  s.cursorShape = con::CursorShape::LowerHalf;
  const Frame on = frameOf(s, {.blinkOn = true});
  const Frame off = frameOf(s, {.blinkOn = false});
  EXPECT_EQ(on.cell(1, 1), (ShownCell{1, 14, 1}));
  EXPECT_EQ(on.cell(2, 3), (ShownCell{'B', 12, 0}));
  EXPECT_EQ(off.cell(2, 3), (ShownCell{' ', 12, 0})) << "off: the background shows";
  EXPECT_EQ(off.cell(25, 80), (ShownCell{' ', 0, 7}));
  EXPECT_EQ(off.cell(1, 1), on.cell(1, 1)) << "a cell that does not blink";
  EXPECT_EQ(on.cursorColumn, 80);
  EXPECT_EQ(on.cursor, CursorMark::Block);
  s.cursorShape = con::CursorShape::Hidden;
  EXPECT_EQ(frameOf(s, {}).cursor, CursorMark::Hidden);
  // The shape is still Hidden here: the program's end overrides it.
  s.programEnded = true;
  EXPECT_EQ(frameOf(s, {}).cursor, CursorMark::Underline) << "the cursor is back at the end";
}

TEST(TerminalFrame, OnlyChangedCellsAreWritten) {
  Frame base;
  // Row 3 is filled, so that a write there replaces visible text, while rows 1 and 4 keep a new
  // frame's cells.
  for (int c = 1; c <= kColumns; ++c) base.cell(3, c) = {'x', 15, 0};
  struct Case {
    std::string name;
    std::function<void(Frame&)> change;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Frame&) {}, ""},
      {"one cell",
       [](Frame& f) {
         f.cell(3, 5) = {'A', 14, 1};
       },
       "\x1b[3;5H\x1b[93;44mA"},
      {"two cells side by side, one colour",
       [](Frame& f) {
         f.cell(3, 5) = f.cell(3, 6) = {'A', 14, 1};
       },
       "\x1b[3;5H\x1b[93;44mAA"},
      {"a gap: moved again, the colour kept",
       [](Frame& f) {
         // A move leaves the colour in force, so the second cell needs only its position.
         f.cell(3, 5) = f.cell(3, 9) = {'A', 14, 1};
       },
       "\x1b[3;5H\x1b[93;44mA\x1b[3;9HA"},
      {"a glyph of its own",
       [](Frame& f) {
         f.cell(1, 1) = {2, 7, 0};
       },
       "\x1b[1;1H\x1b[37;40m\u263b"},
      {"the last column, then the next row",
       [](Frame& f) {
         // Without auto-wrap the cursor stays in column 80, so the next row needs a move of its
         // own although the cells follow each other.
         f.cell(3, 80) = f.cell(4, 1) = {'z', 4, 6};
       },
       "\x1b[3;80H\x1b[31;43mz\x1b[4;1Hz"},
      {"the cursor shown",
       [](Frame& f) { f.cursor = CursorMark::Underline, f.cursorRow = 14, f.cursorColumn = 35; },
       "\x1b[14;35H\x1b[3 q\x1b[?25h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes a fresh copy, so none sees another's cells.
    Frame next = base;
    c.change(next);
    EXPECT_EQ(frameUpdate(&base, next, {}), c.bytes);
  }
}

TEST(TerminalFrame, TheCursorIsOutOfSightWhileCellsAreWritten) {
  Frame shown;
  shown.cursor = CursorMark::Underline;
  shown.cursorRow = 14;
  shown.cursorColumn = 35;
  Frame typed = shown;
  typed.cell(14, 35) = {'Y', 7, 0};
  typed.cursorColumn = 36;
  // Hidden first, then the cell, then the cursor put in its place and shown again. The shape did
  // not change and is not sent. With no cell to write, as in the cases below, nothing is hidden
  // first.
  EXPECT_EQ(frameUpdate(&shown, typed, {}), "\x1b[?25l\x1b[14;35H\x1b[37;40mY\x1b[14;36H\x1b[?25h");
  Frame moved = shown;
  moved.cursorColumn = 40;
  EXPECT_EQ(frameUpdate(&shown, moved, {}), "\x1b[14;40H");
  Frame hidden = shown;
  hidden.cursor = CursorMark::Hidden;
  EXPECT_EQ(frameUpdate(&shown, hidden, {}), "\x1b[?25l");
  Frame block = shown;
  block.cursor = CursorMark::Block;
  EXPECT_EQ(frameUpdate(&shown, block, {}), "\x1b[1 q");
}

// Random screens played on the model: every update leaves the terminal
// showing exactly the next frame, in a terminal of the game's size and in a
// bigger one with the frame in its middle.
TEST(TerminalFrame, UpdatesBringTheTerminalToEachNextFrame) {
  // A fixed seed: the same screens in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const TerminalSize size : {TerminalSize{25, 80}, TerminalSize{31, 103}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    // The spare space is halved, rounding down: 31 x 103 leaves 6 rows and 23 columns, so the
    // frame starts at row 4, column 12.
    const Origin origin = originIn(size);
    ModelTerminal t(size.rows, size.columns);
    Frame last;
    t.play(frameUpdate(nullptr, last, origin));
    expectShows(t, last, origin);
    for (int round = 0; round < 200; ++round) {
      Frame next = last;
      // From 0 to 39. Two changes may hit the same cell, so this is an upper limit on the cells
      // that differ.
      const int changes = static_cast<int>(random() % 40);
      for (int i = 0; i < changes; ++i) {
        ShownCell& c = next.cell(1 + static_cast<int>(random() % kRows),
                                 1 + static_cast<int>(random() % kColumns));
        c = {static_cast<std::uint8_t>(random() % 256), static_cast<std::uint8_t>(random() % 16),
             static_cast<std::uint8_t>(random() % 8)};
      }
      if (random() % 4 == 0) {
        next.cursor = static_cast<CursorMark>(random() % 3);
        next.cursorRow = 1 + static_cast<int>(random() % kRows);
        next.cursorColumn = 1 + static_cast<int>(random() % kColumns);
      }
      const std::size_t movesBefore = t.moves;
      // Rounds 0, 50, 100 and 150 paint the whole frame anew, over whatever the terminal shows by
      // then.
      const std::string bytes = frameUpdate(round % 50 == 0 ? nullptr : &last, next, origin);
      t.play(bytes);
      expectShows(t, next, origin);
      if (round % 50 != 0) {
        // At worst one move for each changed cell and one more to put the cursor in its place.
        // Whole paints are exempt.
        EXPECT_LE(t.moves - movesBefore, static_cast<std::size_t>(changes + 1));
      }
      last = next;
      // A failed ASSERT in play() or expectShows() returns only from that helper; without this the
      // later rounds would start from a terminal that no longer matches `last`.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(TerminalFrame, TheFrameStandsInTheMiddleOfABiggerTerminal) {
  EXPECT_EQ(originIn({25, 80}), (Origin{1, 1}));
  EXPECT_EQ(originIn({30, 100}), (Origin{3, 11}));
  // One spare row or column halves to 0, so the frame stays in the corner.
  EXPECT_EQ(originIn({26, 81}), (Origin{1, 1}));
}

TEST(TerminalFrame, AMessageFitsTheTerminal) {
  // TerminalSize has the rows first, the text the columns first.
  const std::string text = tooSmallText("zentar", {20, 60});
  EXPECT_EQ(text,
            "zentar needs a terminal of at least 80 x 25 characters; this one is 60 x 20. "
            "Make it bigger.");
  for (const TerminalSize size : {TerminalSize{20, 60}, TerminalSize{5, 12}, TerminalSize{3, 4}}) {
    ModelTerminal t(size.rows, size.columns);
    // The model fails on a move outside its size, so this also checks that the message keeps
    // within the small terminals.
    t.play(messageScreen(text, size.rows, size.columns));
    EXPECT_FALSE(t.cursorShown);
    std::string shown;
    for (int r = 1; r <= size.rows; ++r)
      for (int c = 1; c <= size.columns; ++c) common::appendUtf8(shown, t.at(r, c).glyph);
    // Its first words, where they fit.
    EXPECT_EQ(shown.substr(0, std::min<std::size_t>(6, static_cast<std::size_t>(size.columns))),
              std::string("zentar").substr(0, static_cast<std::size_t>(size.columns)));
  }
  ModelTerminal wide(20, 60);
  wide.play(messageScreen(text, 20, 60));
  auto rowText = [&](int r) {
    std::string line;
    for (int c = 1; c <= 60; ++c) line += static_cast<char>(wide.at(r, c).glyph);
    // Drops the blanks that fill the row; for a blank row npos + 1 is 0, which gives an empty
    // string.
    return line.substr(0, line.find_last_not_of(' ') + 1);
  };
  // Wrapped at a blank, a line filling the whole width.
  EXPECT_EQ(rowText(1), "zentar needs a terminal of at least 80 x 25 characters; this");
  // The blank at the wrap is dropped: "this" ends in column 60 and the second row starts with
  // "one".
  EXPECT_EQ(rowText(2), "one is 60 x 20. Make it bigger.");
}

}  // namespace
}  // namespace terminal
