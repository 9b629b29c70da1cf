/*
 * Checks the JSON text that common::dumpJson makes of a con::Screen, and the mapping of glyph
 * codes to Unicode used for readable text. The screens are built in memory and no program is run.
 * Two helpers take a dump apart by its line layout, with no JSON parser: one cuts it into lines,
 * the other uses those lines to collect the rows of a named array. A change of indentation or line
 * breaks in the dump therefore fails these tests even where the JSON means the same.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "host/common/cp437.h"
#include "host/common/dump.h"

namespace {

// Takes a line only when its newline is found, so "a\nb" gives just "a". A dump without a final
// newline would lose its closing brace here, and the check of the last line would notice.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// The strings of one array of the dump, in order.
std::vector<std::string> arrayOf(const std::string& dump, const std::string& key) {
  std::vector<std::string> out;
  const std::vector<std::string> all = lines(dump);
  bool inside = false;
  for (const std::string& l : all) {
    // The opening line must match exactly, indentation included. An unknown key gives an empty
    // vector, which the callers catch by checking the number of rows.
    if (l == "  \"" + key + "\": [") {
      inside = true;
    } else if (inside && (l == "  ]" || l == "  ],")) {
      break;
    } else if (inside) {
      // The outermost quotes on the line bound the string, so escaped quotes within it and a comma
      // after it do no harm. Escapes are left as written: the expected texts must contain them
      // too.
      const std::size_t open = l.find('"');
      const std::size_t close = l.rfind('"');
      out.push_back(l.substr(open + 1, close - open - 1));
    }
  }
  return out;
}

TEST(HeadlessDump, TextModeHasTheFixedShape) {
  con::Screen screen;
  // Cells are addressed by row and column from 1 and hold a glyph code and an attribute. The
  // corners (1, 1) and (25, 80) catch rows or columns shifted by one.
  screen.cell(1, 1) = {'A', 0x1F};
  screen.cell(1, 2) = {1, 7};
  screen.cell(1, 3) = {'"', 7};
  screen.cell(1, 4) = {'\\', 7};
  screen.cell(25, 80) = {219, 0x8E};
  screen.cursorRow = 25;
  // One past the last of the 80 columns: the dump must give the cursor as it is, without limiting
  // it to the screen.
  screen.cursorColumn = 81;
  // The five extra clocks are less than a millisecond, and time_ms must still be 1234: the rest is
  // dropped.
  const std::string dump = common::dumpJson(screen, con::clocksFromMs(1234) + 5, std::nullopt);

  const std::vector<std::string> all = lines(dump);
  ASSERT_GT(all.size(), 6u);
  const std::vector<std::string> head(all.begin(), all.begin() + 6);
  const std::vector<std::string> expectedHead = {"{",
                                                 "  \"mode\": 0,",
                                                 "  \"time_ms\": 1234,",
                                                 "  \"ended\": null,",
                                                 "  \"cursor\": {\"row\": 25, \"column\": 81},",
                                                 "  \"chars\": ["};
  EXPECT_EQ(head, expectedHead);
  EXPECT_EQ(all.back(), "}");
  // The three arrays, in this order, each closed on a line of its own.
  EXPECT_LT(dump.find("\"chars\""), dump.find("\"attrs\""));
  EXPECT_LT(dump.find("\"attrs\""), dump.find("\"text\""));

  // 80 cells of two hex digits each make 160.
  const std::regex hexRow("[0-9A-F]{160}");
  for (const char* key : {"chars", "attrs"}) {
    SCOPED_TRACE(key);
    const std::vector<std::string> rows = arrayOf(dump, key);
    ASSERT_EQ(rows.size(), 25u);
    for (const std::string& row : rows) EXPECT_TRUE(std::regex_match(row, hexRow)) << row;
  }
  // The four cells set above, 41, 01, 22 and 5C, and then 20 for the untouched blank in column 5.
  EXPECT_EQ(arrayOf(dump, "chars")[0].substr(0, 10), "4101225C20");
  // The last cell starts at index 79 x 2 = 158. DB hex is 219.
  EXPECT_EQ(arrayOf(dump, "chars")[24].substr(158), "DB");
  EXPECT_EQ(arrayOf(dump, "attrs")[0].substr(0, 4), "1F07");
  EXPECT_EQ(arrayOf(dump, "attrs")[24].substr(158), "8E");

  const std::vector<std::string> text = arrayOf(dump, "text");
  ASSERT_EQ(text.size(), 25u);
  // substr counts bytes: A is 1, the smiling face is 3 in UTF-8, the two escapes are 2 each and
  // the blank is 1, together 9.
  EXPECT_EQ(text[0].substr(0, 9), "A\u263A\\\"\\\\ ");  // JSON escapes for " and '\'
  EXPECT_EQ(text[24], std::string(79, ' ') + "\u2588");
  EXPECT_EQ(dump.find("pixels"), std::string::npos);
}

TEST(HeadlessDump, Mode7HasPixelsInsteadOfCells) {
  con::Screen screen;
  screen.mode = con::ScreenMode::Raster;
  screen.columns = 40;
  screen.pixel(0, 0) = 15;
  // Pixels are addressed by x and y from 0, so this is the last one of a 320 x 200 picture. Each
  // pixel becomes one hex digit: 10 is the A at the end of the last row, 15 the F at the start of
  // the first.
  screen.pixel(319, 199) = 10;
  const std::string dump = common::dumpJson(screen, 0, con::RunEnd::TimeLimit);
  EXPECT_NE(dump.find("\"mode\": 7,"), std::string::npos);
  EXPECT_NE(dump.find("\"ended\": \"time-limit\","), std::string::npos);
  const std::vector<std::string> rows = arrayOf(dump, "pixels");
  ASSERT_EQ(rows.size(), 200u);
  const std::regex hexRow("[0-9A-F]{320}");
  for (const std::string& row : rows) EXPECT_TRUE(std::regex_match(row, hexRow));
  EXPECT_EQ(rows[0].front(), 'F');
  EXPECT_EQ(rows[199].back(), 'A');
  for (const char* key : {"\"chars\"", "\"attrs\"", "\"text\""}) {
    EXPECT_EQ(dump.find(key), std::string::npos) << key;
  }
}

TEST(HeadlessDump, EndedNamesHowTheRunEnded) {
  struct Case {
    std::optional<con::RunEnd> how;
    const char* ended;
  };
  // A closed window (or a stop signal) ends the program as endProgram does.
  const Case cases[] = {
      {con::RunEnd::Program, "\"ended\": \"program\","},
      {con::RunEnd::Closed, "\"ended\": \"program\","},
      {con::RunEnd::Input, "\"ended\": \"input\","},
      {con::RunEnd::TimeLimit, "\"ended\": \"time-limit\","},
      {std::nullopt, "\"ended\": null,"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(common::dumpJson(con::Screen{}, 0, c.how).find(c.ended), std::string::npos)
        << c.ended;
  }
}

TEST(HeadlessDump, CodePage437MapsEveryGlyphToUnicode) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
  };
  // Codes 1 to 31 have pictures of their own instead of control meanings, so 13 is a note and not
  // a carriage return. Both 0 and 255 become plain blanks.
  const std::vector<Case> cases = {
      {0, U' '},        {1, U'\u263A'},   {2, U'\u263B'},   {3, U'\u2665'},   {13, U'\u266A'},
      {31, U'\u25BC'},  {'A', U'A'},      {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'},
      {196, U'\u2500'}, {219, U'\u2588'}, {224, U'\u03B1'}, {254, U'\u25A0'}, {255, U' '},
  };
  for (const Case& c : cases) EXPECT_EQ(common::unicodeOfGlyph(c.code), c.unicode) << int(c.code);
  // No control characters reach the JSON text.
  for (int code = 0; code < 256; ++code) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end; hence the cast.
    EXPECT_GE(common::unicodeOfGlyph(static_cast<std::uint8_t>(code)), U' ') << code;
  }
}

}  // namespace
