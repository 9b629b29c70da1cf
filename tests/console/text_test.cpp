// The text screen: printing with the pending wrap and the fit rule, the scroll
// of rows 1-24, colours and attributes, the cursor, the modes, and pollKey.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/test_access.h"
#include "tests/console/text_test_keys.h"
#include "tests/support/golden_runs.h"

namespace {

using texttest::Bench;
using texttest::rowText;
using texttest::rowTrimmed;

// Rows 1 and 25 carry markers, so that a scroll would show.
void markTopAndBottom(con::Console& c) {
  // The cursor is left at 25,7, just after BOTTOM, so a caller has to place it before it prints.
  c.setCursor(1, 1);
  c.printString("TOP");
  c.setCursor(25, 1);
  c.printString("BOTTOM");
}

// Only a RunTimeError is caught, and its number is compared. An operation that returns normally is
// a failure, and an exception of another type passes through to the test framework.
template <typename F>
void expectError(F&& operation, std::int16_t number) {
  try {
    operation();
    ADD_FAILURE() << "no run-time error";
  } catch (const con::RunTimeError& e) {
    EXPECT_EQ(e.number, number);
  }
}

// --- Printing ------------------------------------------------------------------

struct PrintCase {
  const char* name;
  int row, column;
  bool line;  // printLine, else printString
  std::string text;
  // The column may be 81, one past the last cell: the row is full and the wrap is still pending.
  int cursorRow, cursorColumn;
  // Rows not listed here are not checked, apart from rows 1 and 25, which the loop checks for
  // every case.
  std::vector<std::pair<int, std::string>> rows;  // trimmed row texts afterwards
};

// A string longer than the cells left on the row starts on the next row, unless it begins in
// column 1, where moving down would gain nothing. So 85 characters at 3,2 (79 cells left) leave
// row 3 blank, fill row 4 and put 5 on row 5, with the cursor at 5,6.
TEST(TextPrinting, WritesWrapsAndFits) {
  const std::string s75(75, 'x'), s18 = "eighteen chars ok!", s100(100, 'w'), s85(85, 'v');
  const std::vector<PrintCase> cases = {
      {"75 characters at 24,4 fill columns 4-78",
       24,
       4,
       false,
       s75,
       24,
       79,
       {{23, ""}, {24, "   " + s75}, {25, "BOTTOM"}}},
      {"printLine of 18 at 13,27 starts the next row",
       13,
       27,
       true,
       s18,
       14,
       1,
       {{13, std::string(26, ' ') + s18}}},
      {"100 characters from column 1 wrap onto the next row",
       3,
       1,
       false,
       s100,
       4,
       21,
       {{3, std::string(80, 'w')}, {4, std::string(20, 'w')}}},
      {"85 characters from column 2 start on the next row",
       3,
       2,
       false,
       s85,
       5,
       6,
       {{3, ""}, {4, std::string(80, 'v')}, {5, std::string(5, 'v')}}},
      {"6 characters fit in the 6 cells left at column 75",
       5,
       75,
       false,
       "abcdef",
       5,
       81,
       {{5, std::string(74, ' ') + "abcdef"}, {6, ""}}},
      {"7 characters at column 75 go to the next row",
       5,
       75,
       false,
       "abcdefg",
       6,
       8,
       {{5, ""}, {6, "abcdefg"}}},
      {"an empty string writes nothing", 7, 5, false, "", 7, 5, {{7, ""}}},
      {"printLine of an empty string only ends the line", 7, 5, true, "", 8, 1, {{7, ""}}},
      {"codes 1 and 2 are characters", 9, 1, false, "\x01\x02", 9, 3, {{9, "\x01\x02"}}},
  };
  for (const PrintCase& pc : cases) {
    SCOPED_TRACE(pc.name);
    // A new console for each case, so that no text, colour or pending wrap carries over from the
    // case before.
    Bench b;
    markTopAndBottom(b.console);
    b.console.setCursor(static_cast<std::int16_t>(pc.row), static_cast<std::int16_t>(pc.column));
    if (pc.line) {
      b.console.printLine(pc.text);
    } else {
      b.console.printString(pc.text);
    }
    // Six characters at column 75 fill cells 75 to 80 and leave the cursor at 81 on the same row.
    // A seventh would not fit, so that case starts on row 6 and ends at column 8.
    EXPECT_EQ(b.screen().cursorRow, pc.cursorRow);
    EXPECT_EQ(b.screen().cursorColumn, pc.cursorColumn);
    EXPECT_EQ(rowTrimmed(b.screen(), 1), "TOP") << "nothing scrolled";
    EXPECT_EQ(rowTrimmed(b.screen(), 25), "BOTTOM");
    for (const auto& [row, text] : pc.rows) EXPECT_EQ(rowTrimmed(b.screen(), row), text) << row;
  }
}

// Filling the last cell must not scroll by itself. The line end is put off until the next
// character is written, which lets a program use cell 25,80 without losing row 1.
TEST(TextPrinting, LastCellOfRow25LeavesTheWrapPendingAndSetCursorCancelsIt) {
  Bench b;
  markTopAndBottom(b.console);
  b.console.setCursor(25, 80);
  b.console.printString("X");
  EXPECT_EQ(b.screen().cursorRow, 25);
  EXPECT_EQ(b.screen().cursorColumn, 81);
  // A copy, not a reference: it is compared with the live cells after the cursor has moved.
  const auto cells = b.screen().cells;
  EXPECT_EQ(rowTrimmed(b.screen(), 1), "TOP");
  EXPECT_EQ(b.screen().cell(25, 80).character, 'X');

  b.console.setCursor(10, 10);
  EXPECT_EQ(b.screen().cursorRow, 10);
  EXPECT_EQ(b.screen().cursorColumn, 10);
  EXPECT_EQ(b.screen().cells, cells) << "no scroll, nothing drawn";
  // Y lands exactly at 10,10. Had the wrap still been pending, a line end would have come first
  // and moved it elsewhere.
  b.console.printString("Y");
  EXPECT_EQ(b.screen().cell(10, 10).character, 'Y');
}

TEST(TextPrinting, WritingAtThePendingWrapEndsTheLineFirst) {
  struct Case {
    int row;
    int nextRow;  // where the next character lands
  };
  // From row 12 the line end just moves down to 13. From 24 it scrolls and the cursor stays on 24.
  // From 25 it scrolls too, but the cursor goes up to 24, because row 25 takes no part in the
  // scroll.
  for (const Case c : {Case{12, 13}, Case{24, 24}, Case{25, 24}}) {
    SCOPED_TRACE(c.row);
    Bench b;
    markTopAndBottom(b.console);
    b.console.setCursor(static_cast<std::int16_t>(c.row), 80);
    b.console.printString("X");
    b.console.printString("Y");
    EXPECT_EQ(b.screen().cell(c.nextRow, 1).character, 'Y');
    EXPECT_EQ(b.screen().cursorRow, c.nextRow);
    EXPECT_EQ(b.screen().cursorColumn, 2);
    EXPECT_EQ(rowTrimmed(b.screen(), 1), c.row < 24 ? "TOP" : "") << "scrolled off at 24 and 25";
    // Only the first six characters are compared, since in the case that starts on row 25 the X is
    // still in column 80 of that row.
    EXPECT_EQ(rowTrimmed(b.screen(), 25).substr(0, 6), "BOTTOM");
  }
}

// Row 23 is the control case: its line end moves the cursor to 24 with no scroll. Rows 24 and 25
// both scroll and both end at 24,1.
TEST(TextPrinting, LineEndOnRows24And25ScrollsRows1To24Only) {
  for (const int startRow : {23, 24, 25}) {
    SCOPED_TRACE(startRow);
    Bench b;
    for (int row = 1; row <= 25; ++row) {
      b.console.setCursor(static_cast<std::int16_t>(row), 1);
      b.console.printString("row " + std::to_string(row));
    }
    // Set after the rows are written, so that the row blanked by the scroll can be told from the
    // old ones. Foreground 1 on background 2 gives attribute 0x21, while the rows written before
    // have 7.
    b.console.setTextColour(1, 2);
    b.console.setCursor(static_cast<std::int16_t>(startRow), 10);
    b.console.printLine("");
    EXPECT_EQ(b.screen().cursorRow, 24);
    EXPECT_EQ(b.screen().cursorColumn, 1);
    EXPECT_EQ(rowTrimmed(b.screen(), 25), "row 25");
    if (startRow == 23) {
      for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(rowTrimmed(b.screen(), row), "row " + std::to_string(row));
      }
      continue;
    }
    // Each row now holds the text of the row below it: row 1 reads "row 2" and row 23 reads "row
    // 24".
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(rowTrimmed(b.screen(), row), "row " + std::to_string(row + 1));
    }
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(b.screen().cell(24, column), (con::TextCell{' ', 0x21}))
          << "row 24 blank in the current attribute, column " << column;
      // All 80 cells are checked, blanks included, so that a scroll which recoloured row 25
      // without touching its text would be noticed.
      EXPECT_EQ(b.screen().cell(25, column).attribute, 7);
    }
  }
}

// A number is placed as one string together with its leading and trailing blank, and those blanks
// count towards the fit. At column 75 there are 80 - 75 + 1 = 6 cells, too few for 8 characters,
// so the whole number goes to row 4.
TEST(TextPrinting, NumbersFollowTheFitRule) {
  Bench b;
  b.console.setCursor(3, 75);
  b.console.printNumber(std::int32_t{123456});  // " 123456 ": 8 characters, room 6
  EXPECT_EQ(rowTrimmed(b.screen(), 3), "");
  EXPECT_EQ(rowText(b.screen(), 4).substr(0, 8), " 123456 ");
  EXPECT_EQ(b.screen().cursorRow, 4);
  EXPECT_EQ(b.screen().cursorColumn, 9);

  b.console.setCursor(6, 78);
  b.console.printNumber(std::int32_t{0});  // " 0 " fits in the last three cells
  // The row text counts from 0, so index 77 is column 78. The text is taken untrimmed because the
  // blanks around the number are part of what is checked.
  EXPECT_EQ(rowText(b.screen(), 6).substr(77), " 0 ");
  EXPECT_EQ(b.screen().cursorColumn, 81);

  b.console.setCursor(8, 76);
  b.console.printNumber(2.5f);  // " 2.5 " is 5 characters, room 5
  EXPECT_EQ(rowText(b.screen(), 8).substr(75), " 2.5 ");
}

// --- Colours -----------------------------------------------------------------------

TEST(TextColours, AttributeOfEachColourPair) {
  // The low four bits of the foreground go into bits 0-3, the low three bits of the background
  // into bits 4-6, and a foreground of 16 or more sets bit 7. For 20 on 12 that is 4, 4 and the
  // top bit: 0xC4.
  struct Case {
    std::int16_t foreground, background;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {7, 0, 0x07},  {0, 7, 0x70},  {0, 15, 0x70}, {4, 7, 0x74},   {15, 8, 0x0F},
      {14, 1, 0x1E}, {16, 0, 0x80}, {31, 1, 0x9F}, {20, 12, 0xC4}, {23, 7, 0xF7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.foreground) + " on " + std::to_string(c.background));
    Bench b;
    b.console.setTextColour(c.foreground, c.background);
    // The console reports the colours as they were given, even where the attribute cannot hold
    // them: background 12 reads back as 12 though the cell keeps only 4.
    EXPECT_EQ(b.console.foreground(), c.foreground);
    EXPECT_EQ(b.console.background(), c.background);
    b.console.printString("A");
    EXPECT_EQ(b.screen().cell(1, 1), (con::TextCell{'A', c.attribute}));
  }
}

TEST(TextColours, ForegroundZeroOnFifteenLooksLikeZeroOnSeven) {
  Bench b1, b2;
  // Background 15 loses its top bit in the attribute, so both benches write 0x70. The clear comes
  // after the colours are set, so the comparison covers the blank cells as well as the text.
  for (auto [bench, background] : {std::pair{&b1, 15}, std::pair{&b2, 7}}) {
    bench->console.setTextColour(0, static_cast<std::int16_t>(background));
    bench->console.clearScreen();
    bench->console.printString("same cells");
  }
  EXPECT_EQ(b1.screen().cells, b2.screen().cells);
}

TEST(TextColours, BadColoursStopWithError5AndChangeNothing) {
  // The foreground must be 0-31 and the background 0-15. Each pair has just one bad value, so a
  // check left out for either one would show.
  const std::pair<int, int> refused[] = {{-1, 0}, {32, 0},  {255, 0}, {256, 0},    {0, -1},
                                         {0, 16}, {0, 255}, {0, 256}, {-32768, 0}, {0, 32767}};
  for (const auto& [foreground, background] : refused) {
    SCOPED_TRACE(std::to_string(foreground) + ", " + std::to_string(background));
    Bench b;
    // Colours unlike the defaults, so that a refused call which reset them would be seen. With {0,
    // 16} the foreground is legal, yet it must not be taken over: both values are checked before
    // either is stored.
    b.console.setTextColour(2, 1);
    expectError(
        [&] {
          b.console.setTextColour(static_cast<std::int16_t>(foreground),
                                  static_cast<std::int16_t>(background));
        },
        con::error::kIllegalFunctionCall);
    EXPECT_EQ(b.console.foreground(), 2);
    EXPECT_EQ(b.console.background(), 1);
    b.console.printString("A");
    EXPECT_EQ(b.screen().cell(1, 1).attribute, 0x12);
  }
}

TEST(TextColours, ClearScreenFillsEveryCellInTheCurrentColours) {
  Bench b;
  // Text on the last row and a cursor away from 1,1 give the clear something to remove and
  // something to move.
  b.console.setCursor(25, 40);
  b.console.printString("text");
  b.console.setTextColour(4, 7);
  b.console.clearScreen();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell, which keeps a failure from reporting up to 2000 of
      // them.
      ASSERT_EQ(b.screen().cell(row, column), (con::TextCell{' ', 0x74})) << row << "," << column;
    }
  }
  EXPECT_EQ(b.screen().cursorRow, 1);
  EXPECT_EQ(b.screen().cursorColumn, 1);
  EXPECT_EQ(b.console.foreground(), 4);
  EXPECT_EQ(b.console.background(), 7);
}

// --- The cursor --------------------------------------------------------------------

TEST(TextCursor, LegalAndRefusedPositions) {
  // Rows run from 1 to 25 in both modes, columns from 1 to 80 in mode 0 and 1 to 40 in mode 7.
  // Column 81 is refused here although printing can leave the cursor there: that state is reached
  // only by filling a row.
  struct Case {
    int mode;
    std::int16_t row, column;
    bool legal;
  };
  const Case cases[] = {
      {0, 1, 1, true},    {0, 25, 1, true},  {0, 25, 80, true},  {0, 24, 80, true},
      {0, 0, 1, false},   {0, 26, 1, false}, {0, 1, 0, false},   {0, 1, 81, false},
      {0, -1, 1, false},  {0, 1, -1, false}, {0, 256, 1, false}, {0, 1, 256, false},
      {0, 255, 1, false}, {7, 25, 40, true}, {7, 1, 41, false},  {7, 1, 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.row) + "," +
                 std::to_string(c.column));
    Bench b;
    if (c.mode == 7) b.console.setScreenMode(7);
    // A known position, so that a refused call can be shown to leave both row and column alone.
    b.console.setCursor(3, 4);
    if (c.legal) {
      b.console.setCursor(c.row, c.column);
      EXPECT_EQ(b.screen().cursorRow, c.row);
      EXPECT_EQ(b.screen().cursorColumn, c.column);
    } else {
      expectError([&] { b.console.setCursor(c.row, c.column); }, con::error::kIllegalFunctionCall);
      EXPECT_EQ(b.screen().cursorRow, 3);
      EXPECT_EQ(b.screen().cursorColumn, 4);
    }
  }
}

// --- Modes ---------------------------------------------------------------------------

TEST(TextModes, Mode0WhileMode0IsOnLeavesEverythingAsItWas) {
  // Colours, cells and a pending wrap are all set up first, because a mode change that did any
  // work would disturb at least one of them.
  Bench b;
  b.console.setTextColour(14, 1);
  b.console.clearScreen();
  b.console.setCursor(12, 80);
  b.console.printString("Z");  // the wrap pending at 12,81
  const con::Screen before = b.screen();
  b.console.setScreenMode(0);
  EXPECT_EQ(b.screen().cells, before.cells);
  EXPECT_EQ(b.screen().cursorRow, 12);
  EXPECT_EQ(b.screen().cursorColumn, 81);
  EXPECT_EQ(b.console.foreground(), 14);
  EXPECT_EQ(b.console.background(), 1);
  // The Q goes to 13,1, which shows that the wrap was still pending after the call. Its attribute
  // 0x1E is foreground 14 on background 1, the colours from before.
  b.console.printString("Q");
  EXPECT_EQ(b.screen().cell(13, 1), (con::TextCell{'Q', 0x1E}));
}

TEST(TextModes, OnlyModes0And7Exist) {
  for (const int mode : {1, 2, 3, 8, 9, 13, -1, 256}) {
    SCOPED_TRACE(mode);
    Bench b;
    // The bad mode has to be refused before anything is switched, so the text mode is still on
    // afterwards.
    expectError([&] { b.console.setScreenMode(static_cast<std::int16_t>(mode)); },
                con::error::kIllegalFunctionCall);
    EXPECT_EQ(b.screen().mode, con::ScreenMode::Text);
  }
}

TEST(TextModes, Mode7AndBackToMode0) {
  Bench b;
  // Colours and text that must both be gone after the return to mode 0: a real change of mode
  // starts from a blank screen in 7 on 0 with the cursor at 1,1.
  b.console.setTextColour(4, 7);
  b.console.printString("text");
  b.console.setScreenMode(7);
  EXPECT_EQ(b.screen().mode, con::ScreenMode::Raster);
  EXPECT_EQ(b.screen().columns, 40);
  b.console.setCursor(5, 5);
  b.console.setScreenMode(7);  // already on: the cursor stays
  EXPECT_EQ(b.screen().cursorRow, 5);

  b.console.setScreenMode(0);
  EXPECT_EQ(b.screen().mode, con::ScreenMode::Text);
  EXPECT_EQ(b.screen().columns, 80);
  EXPECT_EQ(b.console.foreground(), 7);
  EXPECT_EQ(b.console.background(), 0);
  EXPECT_EQ(b.screen().cursorRow, 1);
  EXPECT_EQ(b.screen().cursorColumn, 1);
  for (const con::TextCell& cell : b.screen().cells) {
    ASSERT_EQ(cell, (con::TextCell{' ', 7}));
  }
}

// The program does not go back to mode 0 itself; the end of the run does it, and neither the text
// printed before mode 7 nor the picture survives.
TEST(TextModes, EndingInMode7PutsBackABlankTextScreen) {
  Bench b;
  b.console.run([](con::Console& c) {
    c.printString("text");
    c.setScreenMode(7);
    c.printString("HI");
    c.endProgram();
  });
  EXPECT_EQ(b.screen().mode, con::ScreenMode::Text);
  EXPECT_EQ(b.screen().columns, 80);
  EXPECT_EQ(b.screen().cursorRow, 1);
  EXPECT_EQ(b.screen().cursorColumn, 1);
  for (const con::TextCell& cell : b.screen().cells) ASSERT_EQ(cell, (con::TextCell{' ', 7}));
}

// What counts is the mode at the end, not whether mode 7 was ever on: the screen is already text
// again, so it is left as it is.
TEST(TextModes, EndingInMode0KeepsTheScreen) {
  Bench b;
  b.console.run([](con::Console& c) {
    c.setScreenMode(7);
    c.setScreenMode(0);
    c.printString("kept");
    c.endProgram();
  });
  EXPECT_EQ(rowTrimmed(b.screen(), 1), "kept");
}

// Mode 7 text: 40 columns, glyphs drawn into the picture, and the scroll
// moving the picture's rows.
TEST(TextModes, Mode7TextUsesTheFortyColumnGrid) {
  Bench b;
  b.console.setScreenMode(7);
  // Adds up the colours of the cell's 64 pixels, so 0 means a blank cell. Row and column count
  // from 1: cell 2,35 starts at pixel x = 34 * 8 = 272, y = 8.
  auto cellInk = [&](int row, int column) {
    int ink = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) ink += b.screen().pixel((column - 1) * 8 + x, (row - 1) * 8 + y);
    }
    return ink;
  };
  b.console.setCursor(2, 35);
  b.console.printString("1234567");  // room 6: starts on row 3
  EXPECT_EQ(cellInk(2, 35), 0);
  EXPECT_GT(cellInk(3, 1), 0);
  EXPECT_EQ(b.screen().cursorRow, 3);
  EXPECT_EQ(b.screen().cursorColumn, 8);

  // A full row leaves the cursor one past the last column here too, at 41 where text mode has 81.
  b.console.setCursor(4, 40);
  b.console.printString("X");
  EXPECT_EQ(b.screen().cursorColumn, 41);
  // Kept as a fingerprint of the glyph: the same sum must turn up one row higher after the scroll.
  const int inkOfX = cellInk(4, 40);
  EXPECT_GT(inkOfX, 0);

  b.console.setCursor(24, 1);
  b.console.printLine("");  // scrolls: row 4 moves to row 3
  EXPECT_EQ(cellInk(3, 40), inkOfX);
  // Row 4 takes over row 5, on which nothing was printed.
  EXPECT_EQ(cellInk(4, 40), 0);
  EXPECT_EQ(b.screen().cursorRow, 24);
}

// --- pollKey ---------------------------------------------------------------------------

TEST(PollKey, ReturnsCharactersAndTheKeysWithoutOne) {
  // A key with a character gives that one character, whatever its scan code. A key without one,
  // marked here by 0, 224 or 240, gives two: a zero and the scan code.
  struct Case {
    std::uint8_t character, scanCode;
    std::string text;
  };
  // Built from a list of characters because a plain literal would end at the leading zero.
  auto two = [](int code) { return std::string{'\0', static_cast<char>(code)}; };
  const std::vector<Case> cases = {
      {'F', 33, "F"},     {'f', 33, "f"},     {13, 28, "\r"},     {8, 14, "\b"},
      {9, 15, "\t"},      {27, 1, "\x1b"},    {1, 48, "\x01"},    {255, 0, "\xff"},
      {127, 14, "\x7f"},  {0, 72, two(72)},   {224, 72, two(72)}, {240, 80, two(80)},
      {0, 3, two(3)},     {0, 15, two(15)},   {0, 16, two(16)},   {0, 25, two(25)},
      {0, 30, two(30)},   {0, 38, two(38)},   {0, 44, two(44)},   {0, 50, two(50)},
      {0, 59, two(59)},   {0, 68, two(68)},   {0, 71, two(71)},   {0, 73, two(73)},
      {0, 75, two(75)},   {0, 77, two(77)},   {0, 79, two(79)},   {0, 81, two(81)},
      {0, 82, two(82)},   {224, 83, two(83)}, {0, 84, two(84)},   {0, 113, two(113)},
      {0, 114, two(114)}, {0, 115, two(115)}, {0, 119, two(119)}, {0, 120, two(120)},
      {0, 131, two(131)}, {0, 132, two(132)}, {0, 133, two(133)}, {0, 140, two(140)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.character) + "/" + std::to_string(c.scanCode));
    Bench b;
    // The entry goes straight into the key buffer, so only the translation in pollKey is tested
    // and not the keyboard's.
    con::testing::access(b.console).keyBuffer().push({c.character, c.scanCode});
    EXPECT_EQ(b.console.pollKey(), c.text);
    EXPECT_TRUE(con::testing::access(b.console).keyBuffer().empty());
  }
}

TEST(PollKey, DropsOtherKeysWithoutACharacter) {
  // Alt+Esc, Alt+Enter, keypad 5, Ctrl+Break, Alt+Backspace, Alt+[, Alt+;,
  // Alt+\, Alt+, and the codes around the reported ranges.
  const std::uint8_t dropped[] = {1,  28, 76, 0,  14, 26, 39, 43, 51, 2,   12,  13,  29,  42,  52,
                                  54, 55, 56, 57, 58, 69, 70, 74, 78, 141, 142, 150, 165, 166, 255};
  // Each code is tried with both markers, 0 and 224, since either one stands for a key without a
  // character.
  for (const std::uint8_t code : dropped) {
    for (const std::uint8_t marker : {std::uint8_t{0}, std::uint8_t{224}}) {
      SCOPED_TRACE(std::to_string(marker) + "/" + std::to_string(code));
      Bench b;
      con::testing::access(b.console).keyBuffer().push({marker, code});
      // A normal key behind the dropped one: a single poll has to skip the first entry and return
      // the second, not come back empty in between.
      con::testing::access(b.console).keyBuffer().push({'x', 45});
      EXPECT_EQ(b.console.pollKey(), "x");
    }
  }
  Bench b;
  con::testing::access(b.console).keyBuffer().push({0, 76});
  EXPECT_EQ(b.console.pollKey(), "") << "a dropped key alone leaves the buffer empty";
}

TEST(PollKey, KeypadAndGreyArrowsBothGiveTheArrowCode) {
  Bench b;
  auto press = [&](con::PcKey key) {
    con::testing::access(b.console).keyboard().keyEvent({key, con::KeyAction::Press, std::nullopt});
    con::testing::access(b.console).keyboard().keyEvent(
        {key, con::KeyAction::Release, std::nullopt});
  };
  press(texttest::key::kp8);
  press(texttest::key::up);
  press(texttest::key::kp5);
  press({33, false});  // F
  // Key 42 is pressed and never released, so it is still down for the second F, which therefore
  // arrives as a capital.
  con::testing::access(b.console).keyboard().keyEvent({{42}, con::KeyAction::Press, std::nullopt});
  press({33, false});
  // The length is given because the string starts with a zero. Keypad 5 was pressed after the two
  // arrows but yields nothing, so the third poll already returns "f".
  EXPECT_EQ(b.console.pollKey(), std::string("\0H", 2));
  EXPECT_EQ(b.console.pollKey(), std::string("\0H", 2));
  EXPECT_EQ(b.console.pollKey(), "f");
  EXPECT_EQ(b.console.pollKey(), "F");
  EXPECT_EQ(b.console.pollKey(), "");
}

TEST(PollKey, AnEmptyPollRightAfterAnEmptyPollRests) {
  Bench b;
  // Host time is the measure: the first empty poll adds nothing, and each further one in an
  // unbroken row adds 1 ms.
  const con::Clocks rest = con::clocksFromMs(1);
  EXPECT_EQ(b.console.pollKey(), "");
  EXPECT_EQ(b.host.now(), 0) << "a single empty poll never waits";
  EXPECT_EQ(b.console.pollKey(), "");
  EXPECT_EQ(b.host.now(), rest);
  EXPECT_EQ(b.console.pollKey(), "");
  EXPECT_EQ(b.host.now(), 2 * rest);

  b.console.setCursor(1, 1);  // any other operation breaks the loop
  EXPECT_EQ(b.console.pollKey(), "");
  EXPECT_EQ(b.host.now(), 2 * rest);

  con::testing::access(b.console).keyBuffer().push({'k', 37});
  EXPECT_EQ(b.console.pollKey(), "k");
  // The key found just before broke the row, so this empty poll counts as a first one again and
  // the time stays at 2 ms.
  EXPECT_EQ(b.console.pollKey(), "");
  EXPECT_EQ(b.host.now(), 2 * rest) << "a poll that found a key is not an empty poll";
}

TEST(PollKey, AWaitLoopSleepsUntilTheKeyComes) {
  Bench b;
  texttest::Typist(b.host, 50).type("g");
  // Counts the empty polls. The first takes no time and each later one 1 ms, so 51 of them reach
  // 50 ms; the limit of 52 leaves one to spare.
  int polls = 0;
  std::string key;
  while ((key = b.console.pollKey()).empty()) ++polls;
  EXPECT_EQ(key, "g");
  EXPECT_GE(b.host.now(), con::clocksFromMs(50));
  EXPECT_LE(polls, 52) << "about one poll per millisecond";
}

// --- A whole session ----------------------------------------------------------------

// tests/fixtures/text/session.cs run by console-script must give the checked-in
// dump and output byte for byte (tests/support/golden_runs.h says how to
// regenerate them; read the new dump's rows, attributes and cursor first).
TEST(TextSession, MatchesItsDump) {
  namespace fs = std::filesystem;
  // FIXTURES_DIR and CONSOLE_SCRIPT_BIN are macros that expand to string literals. The second is
  // joined to its neighbours at compile time, so it cannot be replaced by a variable.
  const fs::path fixtures = fs::path(FIXTURES_DIR) / "text";
  const fs::path dir = golden::freshDirectory("text-session");
  // The single quotes keep a path with spaces together as one argument. An exit status other than
  // 0 is reported, but the comparison below is still tried.
  EXPECT_EQ(golden::runIn(dir, "'" CONSOLE_SCRIPT_BIN "' --dump session.json '" +
                                   (fixtures / "session.cs").string() + "'"),
            0);
  // Renamed before the comparison because the files are matched by name and the checked-in one is
  // session.out. If output.txt is not there, the rename throws and the test ends here.
  fs::rename(dir / "output.txt", dir / "session.out");
  golden::expectSameAsGoldens(dir, fixtures, {"session.json", "session.out"});
  fs::remove_all(dir);
}

}  // namespace
