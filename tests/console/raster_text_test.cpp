// Text in mode 7: characters drawn into the 8 x 8 cells of the 40 x 25 grid,
// the scroll by 8 pixel lines, the line editor's cursor mark, and the end of
// a program that left the text mode.
#include <gtest/gtest.h>

#include <optional>

#include "console/glyphs.h"
#include "tests/console/raster_test_support.h"

namespace {

using raster_test::lit;
using raster_test::Mode7;
using raster_test::rows;
using raster_test::window;

constexpr con::PcKey kEnter{28}, kInsert{82, true}, kKeyA{30};

con::PcKeyEvent key(con::PcKey k, con::KeyAction action = con::KeyAction::Press) {
  return {k, action, std::nullopt};
}

// The pixels of cell (row, column) as the glyph of `code` in white on black.
std::string glyphCell(std::uint8_t code) {
  std::string text;
  for (int line = 0; line < 8; ++line) {
    for (int dot = 0; dot < 8; ++dot)
      text += (con::kGlyphs8x8[code][line] & (0x80 >> dot)) ? 'F' : '.';
    text += '\n';
  }
  return text;
}

TEST(RasterGlyphs, AreThePcCharacterSet) {
  const auto& g = con::kGlyphs8x8;
  for (int line = 0; line < 8; ++line) {
    EXPECT_EQ(g[0][line], 0) << line;                      // blank
    EXPECT_EQ(g[' '][line], 0) << line;                    // blank
    EXPECT_EQ(g[219][line], 0xFF) << line;                 // full block
    EXPECT_EQ(g[220][line], line < 4 ? 0 : 0xFF) << line;  // lower half block
    EXPECT_EQ(g[223][line], line < 4 ? 0xFF : 0) << line;  // upper half block
  }
  // Each of 1-254 but 32 (and 255, a blank) draws something.
  for (int code = 1; code < 255; ++code) {
    if (code == ' ') continue;
    int dots = 0;
    for (int line = 0; line < 8; ++line) dots += g[code][line] != 0;
    EXPECT_GT(dots, 0) << code;
  }
  EXPECT_EQ(glyphCell('A'), rows({"..FF....", ".FFFF...", "FF..FF..", "FF..FF..", "FFFFFF..",
                                  "FF..FF..", "FF..FF..", "........"}));
}

TEST(RasterText, ALetterOverAWhiteAreaFillsOnlyItsCell) {
  Mode7 m;
  m.console.floodFill(0, 0, 15);
  m.console.setCursor(1, 1);
  m.console.printString("A");
  EXPECT_EQ(window(m.screen(), 0, 0, 8, 8), glyphCell('A'));
  for (int i = 0; i <= 8; ++i) {
    EXPECT_EQ(m.screen().pixel(8, i), 15) << i;
    EXPECT_EQ(m.screen().pixel(i, 8), 15) << i;
  }
  EXPECT_EQ(m.screen().cursorColumn, 2);
}

TEST(RasterText, CellsOfTheFortyColumnGrid) {
  const struct {
    std::int16_t row, column;
  } cells[] = {{1, 1}, {1, 40}, {13, 20}, {24, 1}, {25, 40}};
  for (const auto& c : cells) {
    Mode7 m;
    m.console.setCursor(c.row, c.column);
    m.console.printString("\x02");
    const int x0 = 8 * (c.column - 1), y0 = 8 * (c.row - 1);
    EXPECT_EQ(window(m.screen(), x0, y0, 8, 8), glyphCell(2)) << c.row << "," << c.column;
    for (auto [x, y] : lit(m.screen())) {
      EXPECT_TRUE(x >= x0 && x < x0 + 8 && y >= y0 && y < y0 + 8) << x << "," << y;
    }
  }
}

TEST(RasterText, WrapsAfterColumnForty) {
  Mode7 m;
  m.console.printString(std::string(40, '\xDB') + "\xDB");
  EXPECT_EQ(m.screen().pixel(319, 7), 15);
  EXPECT_EQ(window(m.screen(), 0, 8, 9, 8),
            rows({"FFFFFFFF.", "FFFFFFFF.", "FFFFFFFF.", "FFFFFFFF.", "FFFFFFFF.", "FFFFFFFF.",
                  "FFFFFFFF.", "FFFFFFFF."}));
  EXPECT_EQ(m.screen().cursorRow, 2);
  EXPECT_EQ(m.screen().cursorColumn, 2);
}

TEST(RasterText, ScrollMovesRowsUpByEightLinesAndKeepsRowTwentyFive) {
  Mode7 m;
  m.console.plot(5, 3, 4);      // row 1: lost
  m.console.plot(6, 10, 2);     // row 2: to row 1
  m.console.plot(300, 190, 9);  // row 24: to row 23
  m.console.plot(7, 195, 12);   // row 25: stays
  m.console.setCursor(24, 1);
  m.console.printLine("");  // a line end on row 24
  const con::Screen& s = m.screen();
  EXPECT_EQ(lit(s), (raster_test::PixelSet{{6, 2}, {300, 182}, {7, 195}}));
  EXPECT_EQ(s.pixel(6, 2), 2);
  EXPECT_EQ(s.pixel(300, 182), 9);
  EXPECT_EQ(s.cursorRow, 24);
  EXPECT_EQ(s.cursorColumn, 1);
}

// Snapshots of the picture while inputLine waits, then the answer.
TEST(RasterText, InputLineMarksTheCursorCellByExclusiveOr) {
  Mode7 m;
  m.console.drawLine(0, 3, 319, 3, 4);  // a red line through row 1
  std::optional<con::Screen> overwrite, insert, typed;
  const auto at = [](int ms) { return con::clocksFromMs(ms); };
  m.host.addEvent({at(50), std::nullopt, [&](const con::Screen& s) { overwrite = s; }});
  m.host.addEvent({at(60), key(kInsert), {}});
  m.host.addEvent({at(70), key(kInsert, con::KeyAction::Release), {}});
  m.host.addEvent({at(80), std::nullopt, [&](const con::Screen& s) { insert = s; }});
  m.host.addEvent({at(90), key(kKeyA), {}});
  m.host.addEvent({at(95), key(kKeyA, con::KeyAction::Release), {}});
  m.host.addEvent({at(100), std::nullopt, [&](const con::Screen& s) { typed = s; }});
  m.host.addEvent({at(110), key(kEnter), {}});
  m.host.addEvent({at(120), key(kEnter, con::KeyAction::Release), {}});
  EXPECT_EQ(m.console.inputLine("Q"), "a");
  ASSERT_TRUE(overwrite && insert && typed);
  // "Q? " fills columns 1-3; the mark is at column 4, x 24-31. Overwrite mode
  // inverts the whole cell with the text colour: the red line shows as 15 ^ 4.
  EXPECT_EQ(window(*overwrite, 23, 0, 10, 8),
            rows({".FFFFFFFF.", ".FFFFFFFF.", ".FFFFFFFF.", ".BBBBBBBB4", ".FFFFFFFF.",
                  ".FFFFFFFF.", ".FFFFFFFF.", ".FFFFFFFF."}));
  // Insert mode marks the lower half only.
  EXPECT_EQ(window(*insert, 23, 0, 10, 8),
            rows({"..........", "..........", "..........", ".444444444", ".FFFFFFFF.",
                  ".FFFFFFFF.", ".FFFFFFFF.", ".FFFFFFFF."}));
  // After typing "a" the mark moves on to column 5; the letter's cell is plain.
  std::string letter = glyphCell('a');
  EXPECT_EQ(window(*typed, 24, 0, 8, 8), letter);
  EXPECT_EQ(typed->pixel(32, 7), 15);
  // Enter takes the mark away: the cell after the answer is as it was.
  EXPECT_EQ(window(m.screen(), 32, 0, 8, 8),
            rows({"........", "........", "........", "44444444", "........", "........",
                  "........", "........"}));
  EXPECT_EQ(m.screen().cursorShape, con::CursorShape::Hidden);
}

TEST(RasterEnding, ReportOverThePictureThenTheTextModeAfterTheKey) {
  headless::HeadlessHost host;
  con::Console console(host, {"TEST    ", false});
  host.attach(console);
  std::optional<con::Screen> prompting, ending;
  host.addEvent(
      {con::clocksFromMs(2000), std::nullopt, [&](const con::Screen& s) { prompting = s; }});
  host.addEvent({con::clocksFromMs(2100), key(kEnter), {}});
  host.onProgramEnding = [&](const con::Screen& s, con::RunEnd) { ending = s; };
  console.run([](con::Console& c) {
    c.clearScreen();
    c.setScreenMode(7);
    c.floodFill(0, 0, 1);
    c.drawCircle(10, 10, 4.5f, -2);  // error 5
  });
  ASSERT_TRUE(prompting && ending);
  // While the prompt waits the picture is still on show, with the report
  // written over it: row 2 holds the message, the rest of the screen is blue.
  EXPECT_EQ(prompting->mode, con::ScreenMode::Raster);
  EXPECT_EQ(window(*prompting, 0, 8, 8, 8), glyphCell('I'));
  EXPECT_EQ(prompting->pixel(160, 150), 1);
  EXPECT_EQ(ending->mode, con::ScreenMode::Raster);
  // After the key the text mode is back, blank.
  const con::Screen& s = console.screen();
  EXPECT_EQ(s.mode, con::ScreenMode::Text);
  EXPECT_EQ(s.columns, 80);
  for (const auto& cell : s.cells) ASSERT_EQ(cell, (con::TextCell{' ', 7}));
}

TEST(RasterEnding, EndProgramInMode7PutsBackTheTextMode) {
  headless::HeadlessHost host;
  con::Console console(host, {"TEST    ", false});
  host.attach(console);
  console.run([](con::Console& c) {
    c.setScreenMode(7);
    c.printString("HELLO");
    c.endProgram();
  });
  EXPECT_EQ(console.screen().mode, con::ScreenMode::Text);
  for (const auto& cell : console.screen().cells) ASSERT_EQ(cell, (con::TextCell{' ', 7}));
}

}  // namespace
