// inputLine: the prompt, every key of the line editor, insert mode, the cap
// of 255 characters, the cursor mark, Ctrl+C, and the answers it returns.
// Keys arrive as the host delivers them: events on the headless clock, taken
// while the editor sleeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/test_access.h"
#include "tests/console/text_test_keys.h"

namespace {

using texttest::Bench;
using texttest::rowText;
using texttest::rowTrimmed;
using texttest::Typist;
namespace key = texttest::key;

// Counts the editor's beeps on the speaker timeline.
class BeepCounter : public con::SpeakerSink {
 public:
  // Each tone that starts counts as one beep, whatever its pitch and length.
  void toneStarted(con::Clocks, std::uint16_t, std::uint16_t) override { ++tones; }
  void playerStopped(con::Clocks) override {}
  int tones = 0;
};

// What is left of one editing session. The answer and the row are kept apart because the answer
// loses leading blanks that the screen still shows.
struct Edited {
  std::string answer;
  std::string row;  // the prompt's row afterwards, without trailing blanks
  int beeps = 0;
};

// Types `keys` into inputLine("L") at row 5, then Enter.
Edited edit(const std::function<void(Typist&)>& keys) {
  Bench b;
  BeepCounter beeps;
  b.host.addSpeakerListener(&beeps);
  b.console.setCursor(5, 1);
  Typist t(b.host);
  // All keys, Enter included, are scheduled before inputLine is called, because the call returns
  // only when the line has been entered.
  keys(t);
  t.enter();
  Edited e;
  try {
    e.answer = b.console.inputLine("L");
  } catch (const con::HostStop&) {
    // Reached when the keys ran out before the line was finished. The failure is recorded and the
    // test goes on to its next case.
    ADD_FAILURE() << "the editor still waited for a key";
  }
  e.row = rowTrimmed(b.screen(), 5);
  // Lets five seconds of the headless clock pass, so that tones still due on the speaker timeline
  // are counted. The row was read before this.
  b.console.sleepUntil(b.host.now() + con::clocksFromMs(5000), con::WaitReason::Pace);
  e.beeps = beeps.tones;
  return e;
}

// One editing case. A case that gives no number of beeps expects silence.
struct KeyCase {
  const char* name;
  std::function<void(Typist&)> keys;
  std::string line;  // as shown after "L? "
  int beeps = 0;
};

TEST(LineEditor, EachKeyOfTheEditor) {
  // Makes a step that presses a key with left Ctrl held. The key is captured by value, because the
  // step runs long after this call has returned.
  auto ctrl = [](con::PcKey k) { return [k](Typist& t) { t.with(key::lctrl, k); }; };
  const auto ctrlLeft = ctrl(key::left), ctrlRight = ctrl(key::right), ctrlEnd = ctrl(key::end);
  const std::vector<KeyCase> cases = {
      {"typing", [](Typist& t) { t.type("hello"); }, "hello"},
      {"overwrite", [](Typist& t) { t.type("abc").press(key::left).press(key::left).type("X"); },
       "aXc"},
      {"insert",
       [](Typist& t) {
         // Two Lefts put the cursor on the 'b', and in insert mode "XY" pushes "bc" along.
         t.type("abc").press(key::left).press(key::left).press(key::insert).type("XY");
       },
       "aXYbc"},
      {"Ins twice is overwrite again",
       [](Typist& t) {
         // The cursor is on the 'c'. The second Ins takes back the first, so the 'X' replaces the
         // 'c' and does not push it along.
         t.type("abc").press(key::left).press(key::insert).press(key::insert);
         t.type("X");
       },
       "abX"},
      {"Backspace", [](Typist& t) { t.type("abc").press(key::backspace); }, "ab"},
      {"Backspace inside the line",
       [](Typist& t) { t.type("abc").press(key::left).press(key::backspace); }, "ac"},
      {"Backspace at the start deletes the character under the cursor",
       [](Typist& t) { t.type("abc").press(key::home).press(key::backspace); }, "bc"},
      {"Backspace on an empty line", [](Typist& t) { t.press(key::backspace).type("a"); }, "a"},
      {"Del", [](Typist& t) { t.type("abc").press(key::home).press(key::del); }, "bc"},
      {"Del at the end", [](Typist& t) { t.type("abc").press(key::del); }, "abc"},
      {"Left stops at the start",
       [](Typist& t) { t.type("ab").press(key::left).press(key::left).press(key::left).type("X"); },
       "Xb"},
      {"Right", [](Typist& t) { t.type("abc").press(key::home).press(key::right).type("X"); },
       "aXc"},
      {"Right at the end appends a space",
       [](Typist& t) { t.type("ab").press(key::right).type("c"); }, "ab c"},
      {"Home", [](Typist& t) { t.type("abc").press(key::home).type("X"); }, "Xbc"},
      {"End", [](Typist& t) { t.type("abc").press(key::home).press(key::end).type("d"); }, "abcd"},
      {"Ctrl+Left to the start of the word",
       [&](Typist& t) {
         // From the end, Ctrl+Left goes to the 't' of "two", which the 'X' then overwrites.
         t.type("one two");
         ctrlLeft(t);
         t.type("X");
       },
       "one Xwo"},
      {"Ctrl+Left twice",
       [&](Typist& t) {
         // The second press starts at the beginning of "two" and must go on to "one", not stay
         // where it is.
         t.type("one two");
         ctrlLeft(t);
         ctrlLeft(t);
         t.type("X");
       },
       "Xne two"},
      {"Ctrl+Left passes punctuation",
       [&](Typist& t) {
         // The '!' at the end is no part of a word, so the cursor passes it and stops on the 'c'.
         t.type("ab; cd!");
         ctrlLeft(t);
         t.type("X");
       },
       "ab; Xd!"},
      {"Ctrl+Right to the start of the next word",
       [&](Typist& t) {
         // From Home the cursor passes the rest of "one" and the space, and stops on the 't' of
         // "two".
         t.type("one two three").press(key::home);
         ctrlRight(t);
         t.type("X");
       },
       "one Xwo three"},
      {"Ctrl+Right after the last word goes to the end",
       [&](Typist& t) {
         // The first press reaches "two". The second finds no further word and goes behind the
         // last character, so the 'X' is appended.
         t.type("one two").press(key::home);
         ctrlRight(t);
         ctrlRight(t);
         t.type("X");
       },
       "one twoX"},
      {"Esc erases the whole line", [](Typist& t) { t.type("abc").press(key::escape).type("d"); },
       "d"},
      {"Ctrl+End erases to the end",
       [&](Typist& t) {
         // The cursor is on the 'c', which is erased together with everything behind it.
         t.type("abcdef").press(key::home).press(key::right).press(key::right);
         ctrlEnd(t);
       },
       "ab"},
      {"Tab to the next multiple of 8", [](Typist& t) { t.type("ab").press(key::tab).type("c"); },
       "ab      c"},
      {"Tab at a stop goes to the next one",
       [](Typist& t) { t.type("12345678").press(key::tab).type("x"); }, "12345678        x"},
      {"Tab overwrites in overwrite mode",
       [](Typist& t) { t.type("abcdefghij").press(key::home).press(key::tab).type("X"); },
       "        Xj"},
      {"Tab inserts in insert mode",
       [](Typist& t) { t.type("abc").press(key::home).press(key::insert).press(key::tab); },
       "        abc"},
      {"Up, Down, Ctrl+Home and Ctrl+PgDn only beep",
       [](Typist& t) {
         // Four refused keys make four beeps. The 'c' typed afterwards lands right behind "ab", so
         // none of them moved the cursor.
         t.type("ab").press(key::up).press(key::down).with(key::lctrl, key::home);
         t.with(key::lctrl, key::pgdn).type("c");
       },
       "abc", 4},
      {"other keys do nothing",
       [](Typist& t) {
         // Unlike the keys of the case above, these are ignored without a beep, and the 'b'
         // follows the 'a' directly.
         t.type("a").with(key::lctrl, con::PcKey{48}).press(key::f1).with(key::lalt, key::a);
         t.press(key::pgup).press(key::kp5).type("b");
       },
       "ab"},
      {"keypad movement keys edit like the grey ones",
       [](Typist& t) { t.type("abc").press(key::kp7).press(key::kp6).press(key::kpPeriod); }, "ac"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited e = edit(c.keys);
    EXPECT_EQ(e.row, "L? " + c.line);
    // The expected answer is the shown line without its leading blanks. For Tab in insert mode the
    // row shows eight blanks and "abc", while the answer is "abc".
    std::string answer = c.line;
    answer.erase(0, answer.find_first_not_of(' '));
    EXPECT_EQ(e.answer, answer);
    EXPECT_EQ(e.beeps, c.beeps);
  }
}

// Compares the cursor's shape before Ins, after it and after the key in question: the lower half
// marks insert mode, the underline overwrite mode.
TEST(LineEditor, WhichKeysSwitchInsertModeOff) {
  struct Case {
    const char* name;
    std::function<void(Typist&)> key;
    bool switchesOff;
  };
  auto press = [](con::PcKey k) { return [k](Typist& t) { t.press(k); }; };
  auto ctrl = [](con::PcKey k) { return [k](Typist& t) { t.with(key::lctrl, k); }; };
  const std::vector<Case> cases = {
      {"Left", press(key::left), true},      {"Right", press(key::right), true},
      {"Home", press(key::home), true},      {"End", press(key::end), true},
      {"Ctrl+Left", ctrl(key::left), true},  {"Ctrl+Right", ctrl(key::right), true},
      {"Esc", press(key::escape), true},     {"Ctrl+End", ctrl(key::end), true},
      {"a character", press(key::a), false}, {"Backspace", press(key::backspace), false},
      {"Del", press(key::del), false},       {"Tab", press(key::tab), false},
      {"Up", press(key::up), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    std::vector<con::CursorShape> shapes;
    auto look = [&](const con::Screen& s) { shapes.push_back(s.cursorShape); };
    Typist t(b.host);
    // Two Lefts leave the cursor on the 'c', with text on both sides for the tested key to work
    // on. They come before Ins because Left itself would switch insert mode off.
    t.type("abcd").press(key::left).press(key::left).look(look).press(key::insert).look(look);
    c.key(t);
    t.look(look).enter();
    b.console.inputLine("");
    // The checks below index the list, so all three looks must have run.
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0], con::CursorShape::Underline);
    EXPECT_EQ(shapes[1], con::CursorShape::LowerHalf);
    EXPECT_EQ(shapes[2], c.switchesOff ? con::CursorShape::Underline : con::CursorShape::LowerHalf);
    EXPECT_EQ(b.screen().cursorShape, con::CursorShape::Hidden) << "hidden once the line is in";
  }
}

TEST(LineEditor, TheLineHoldsAtMost255Characters) {
  const Edited e = edit([](Typist& t) {
    t.type(std::string(256, 'a'));        // the 256th beeps and is dropped
    t.press(key::home).type("b");         // overwriting a full line is fine
    t.press(key::insert).type("c");       // inserting is not
    t.press(key::end).press(key::right);  // nor is appending a space
  });
  // One 'b' and 254 times 'a' make 255 characters. The three beeps are the 256th 'a', the 'c' that
  // insert mode had no room for and the space that Right could not append.
  EXPECT_EQ(e.answer, "b" + std::string(254, 'a'));
  EXPECT_EQ(e.beeps, 3);
}

TEST(LineEditor, TypedAheadKeysAreTakenAsTyped) {
  Bench b;
  for (char c : std::string("ye")) {
    const auto k = texttest::keyTyping(c)->first;
    // These go straight to the keyboard, without the host's clock, so they are in the buffer
    // before inputLine starts.
    con::testing::access(b.console).keyboard().keyEvent({k, con::KeyAction::Press, std::nullopt});
    con::testing::access(b.console).keyboard().keyEvent({k, con::KeyAction::Release, std::nullopt});
  }
  std::string shown;
  // The look comes at the start of this typing, 5 ms in and before the 's', so it sees just the
  // two keys that were waiting.
  Typist(b.host, 5).look([&](const con::Screen& s) { shown = rowTrimmed(s, 1); }).type("s").enter();
  EXPECT_EQ(b.console.inputLine("Again"), "yes");
  EXPECT_EQ(shown, "Again? ye") << "the keys waiting in the buffer show at once";
}

TEST(LineEditor, EnterEndsTheLineFromTheCursor) {
  struct Case {
    const char* name;
    std::string typed;
    int leftPresses;
    int row, column;  // the cursor after inputLine
  };
  // The prompt "L? " takes 3 columns, so 77 characters fill the 80 of row 5 exactly, and Enter
  // still goes to row 6 without an extra blank row. With 90 characters, 13 wrap to row 6. After 80
  // Lefts the cursor is back on row 5 and Enter goes to row 6; from the end of the line it goes to
  // row 7.
  const Case cases[] = {
      {"a short answer starts the next row", "abc", 0, 6, 1},
      {"wherever in the line the cursor stands", "abc", 2, 6, 1},
      {"a line that fills its row exactly", std::string(77, 'f'), 0, 6, 1},
      {"a line that wraps, cursor on its first row", std::string(90, 'g'), 80, 6, 1},
      {"a line that wraps, cursor on its second row", std::string(90, 'g'), 0, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.console.setCursor(5, 1);
    Typist t(b.host);
    t.type(c.typed);
    for (int i = 0; i < c.leftPresses; ++i) t.press(key::left);
    t.enter();
    // Enter returns the whole line, including what stands to the right of the cursor.
    EXPECT_EQ(b.console.inputLine("L"), c.typed);
    EXPECT_EQ(b.screen().cursorRow, c.row);
    EXPECT_EQ(b.screen().cursorColumn, c.column);
  }
}

TEST(LineEditor, ALongLineWrapsAndScrollsLikePrintedText) {
  // A hundred digits, which with the prompt need 103 columns and so more than one row.
  std::string digits;
  for (int i = 0; i < 10; ++i) digits += "0123456789";
  Bench b;
  // Row 25 gets its own text first, to show that the scrolling below moves rows 1 to 24 and leaves
  // it alone.
  b.console.setCursor(25, 1);
  b.console.printString("BOTTOM");
  b.console.setCursor(1, 1);
  b.console.printString("TOP");
  b.console.setCursor(24, 1);
  std::vector<std::string> rows;
  Typist t(b.host);
  t.type(digits).look([&](const con::Screen& s) {
    // Rows 22 to 25 as they stand before Enter, so index 1 is row 23.
    rows = {rowTrimmed(s, 22), rowTrimmed(s, 23), rowTrimmed(s, 24), rowTrimmed(s, 25)};
  });
  // The rest of the line moves back over the rows; Enter at the end of it.
  t.press(key::home).press(key::del).press(key::end).enter();
  // Del at Home took the first '0' away, which leaves 99 digits.
  EXPECT_EQ(b.console.inputLine("L"), digits.substr(1));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "L? " + digits.substr(0, 77)) << "scrolled up one row";
  // The first row holds the prompt and 77 digits, so the other 23 stand on row 24.
  EXPECT_EQ(rows[2], digits.substr(77));
  EXPECT_EQ(rows[3], "BOTTOM");
  // Enter on row 24 scrolled once more.
  EXPECT_EQ(rowTrimmed(b.screen(), 22), "L? " + digits.substr(1, 77));
  // The deletion pulled one digit back over the row's end: the upper row now shows digits 1 to 77,
  // counted from 0, and the lower one starts at digit 78.
  EXPECT_EQ(rowTrimmed(b.screen(), 23), digits.substr(78));
  EXPECT_EQ(rowTrimmed(b.screen(), 24), "");
  EXPECT_EQ(rowTrimmed(b.screen(), 25), "BOTTOM");
  EXPECT_EQ(b.screen().cursorRow, 24);
}

TEST(LineEditor, ALineOnRow25ContinuesOnRow24) {
  Bench b;
  b.console.setCursor(25, 1);
  Typist t(b.host);
  // The prompt and 77 letters fill row 25, and the other 13 go to row 24. Home has to find its way
  // back from there to row 25, where the 'X' replaces the first 'h'.
  t.type(std::string(90, 'h')).press(key::home).type("X").enter();
  EXPECT_EQ(b.console.inputLine("L"), "X" + std::string(89, 'h'));
  // A line end on row 25 scrolls rows 1-24 and goes on at row 24.
  EXPECT_EQ(rowTrimmed(b.screen(), 25), "L? X" + std::string(76, 'h'));
  // These 13 letters were typed on row 24. Enter scrolled them up by one, while row 25 kept the
  // start of the line.
  EXPECT_EQ(rowTrimmed(b.screen(), 23), std::string(13, 'h'));
  EXPECT_EQ(b.screen().cursorRow, 24);
}

TEST(LineEditor, ThePromptIsNotFittedAndEchoUsesTheCurrentColours) {
  Bench b;
  b.console.setTextColour(14, 1);
  // From column 75 the six letters of "Prompt" just fit into the row, so the "? " has to wrap to
  // row 4. A fitted prompt would have moved to the next row as a whole.
  b.console.setCursor(3, 75);
  Typist(b.host).type("ok").enter();
  EXPECT_EQ(b.console.inputLine("Prompt"), "ok");
  EXPECT_EQ(rowText(b.screen(), 3).substr(74), "Prompt");
  EXPECT_EQ(rowTrimmed(b.screen(), 4), "? ok");
  // The 'o' stands behind "? ", in column 3. Its attribute 0x1E is background 1 in the high half
  // and foreground 14 in the low half.
  EXPECT_EQ(b.screen().cell(4, 3), (con::TextCell{'o', 0x1E}));
}

// --- Answers --------------------------------------------------------------------------

TEST(LineEditor, AnswersFromTheTypedLine) {
  struct Case {
    std::string typed;
    std::string answer;  // "<redo>": the line is refused
  };
  // Blanks around the answer are dropped, and so are quotes when the answer starts with one.
  // Inside such quotes a comma is text; outside it makes the line refused, as does anything but
  // blanks behind the closing quote. A missing closing quote is accepted, and a quote in the
  // middle of a word is an ordinary character.
  const Case cases[] = {
      {" y ", "y"},
      {"Y", "Y"},
      {"", ""},
      {"\"Y\"", "Y"},
      {"\"a,b\"", "a,b"},
      {"\"Y", "Y"},
      {" \"q\"  ", "q"},
      {"\"\"", ""},
      {"  two words  ", "two words"},
      {"a\"b", "a\"b"},
      {"Y,N", "<redo>"},
      {"x,", "<redo>"},
      {",", "<redo>"},
      {"\"Y\" x", "<redo>"},
      {"\"Y\"\"", "<redo>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Bench b;
    b.console.setCursor(5, 1);
    // The second line is queued for every case. Refused lines need it to finish, and for accepted
    // ones it shows that the editor did not read on.
    Typist(b.host).type(c.typed).enter().type("again").enter();
    const std::string answer = b.console.inputLine("Q");
    if (c.answer == "<redo>") {
      EXPECT_EQ(answer, "again");
      EXPECT_EQ(rowTrimmed(b.screen(), 5), "Q? " + c.typed);
      // Enter moved the cursor to row 6, which stays blank. The message follows on row 7, the
      // repeated prompt on row 8, and the second Enter leaves the cursor on row 9.
      EXPECT_EQ(rowTrimmed(b.screen(), 6), "");
      EXPECT_EQ(rowTrimmed(b.screen(), 7), "Redo from start");
      EXPECT_EQ(rowTrimmed(b.screen(), 8), "Q? again");
      EXPECT_EQ(b.screen().cursorRow, 9);
    } else {
      EXPECT_EQ(answer, c.answer);
      EXPECT_EQ(b.screen().cursorRow, 6);
      EXPECT_TRUE(b.host.eventsLeft()) << "the second line was never read";
    }
  }
}

// --- Ctrl+C --------------------------------------------------------------------------------

TEST(LineEditor, CtrlCBreaksBehindTheLastCharacter) {
  Bench b;
  // The two Lefts leave the cursor on the 'b', so a break text printed at the cursor would
  // overwrite "bc".
  Typist(b.host).type("abc").press(key::left).press(key::left).with(key::lctrl, key::c).type("z");
  bool returned = false;
  // Ctrl+C ends the program inside inputLine: the line after the call is not reached, but run
  // itself returns, so the screen can be checked.
  b.console.run([&](con::Console& c) {
    c.setCursor(5, 1);
    c.inputLine("L");
    returned = true;
  });
  EXPECT_FALSE(returned);
  // Six characters of prompt and text and the seven of "*Break*" make 13. The cursor mark has to
  // go as well, although the line was not finished.
  EXPECT_EQ(rowText(b.screen(), 5).substr(0, 13), "L? abc*Break*");
  EXPECT_EQ(b.screen().cursorShape, con::CursorShape::Hidden);
}

// --- Mode 7 --------------------------------------------------------------------------------

TEST(LineEditor, Mode7DrawsTheMarkByExclusiveOrAndTakesItAway) {
  // Reads one 8 by 8 character cell, row by row from the top. Rows and columns count from 1, so
  // row 3, column 4 covers x from 24 to 31 and y from 16 to 23.
  auto cellPixels = [](const con::Screen& s, int row, int column) {
    std::vector<int> pixels;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x)
        pixels.push_back(s.pixel((column - 1) * 8 + x, (row - 1) * 8 + y));
    }
    return pixels;
  };
  Bench b;
  b.console.setScreenMode(7);
  b.console.setCursor(3, 1);
  std::vector<int> overwriteMark, insertMark, markAfterA;
  Typist t(b.host);
  // The prompt "L? " takes columns 1 to 3, so the mark first stands in column 4. Once the 'a' is
  // typed it is in column 5.
  t.look([&](const con::Screen& s) { overwriteMark = cellPixels(s, 3, 4); });
  t.press(key::insert).look([&](const con::Screen& s) { insertMark = cellPixels(s, 3, 4); });
  t.type("a").look([&](const con::Screen& s) { markAfterA = cellPixels(s, 3, 5); }).enter();
  EXPECT_EQ(b.console.inputLine("L"), "a");

  EXPECT_EQ(overwriteMark, std::vector<int>(64, 15)) << "the whole blank cell inverted";
  std::vector<int> lowerHalf(32, 0);
  // The first 32 pixels, the upper four lines, stay 0 and the other 32 are 15: on a blank cell, 0
  // exclusive-or 15 gives 15.
  lowerHalf.resize(64, 15);
  EXPECT_EQ(insertMark, lowerHalf);
  EXPECT_EQ(markAfterA, lowerHalf) << "the mark moved on with the cursor";

  // Nothing of the mark is left: the picture is what printing the text gives.
  Bench reference;
  reference.console.setScreenMode(7);
  reference.console.setCursor(3, 1);
  reference.console.printString("L? a");
  // Compares the whole picture, so a mark drawn but not taken away in any cell would show up,
  // including one under the 'a'.
  EXPECT_EQ(b.screen().pixels, reference.screen().pixels);
}

}  // namespace
