// The terminal's bytes as PC keys: what each byte or sequence becomes, the
// waits for sequences cut across reads, and the key buffer entries the
// console makes of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/scan_codes.h"
#include "console/traps.h"
#include "host/terminal/key_decoder.h"

namespace terminal {

// GoogleTest finds this printer by argument-dependent lookup, so it stands in namespace terminal
// and outside the unnamed namespace below. The int casts matter: a std::uint8_t goes to a stream
// as a character, so scan code 30 would print as a control byte.
void PrintTo(const TerminalKey& k, std::ostream* os) {
  *os << "{scan " << int(k.key.scanCode) << (k.key.extended ? " grey" : "") << ", mods "
      << int(k.modifiers) << ", char ";
  // No character and character 0 are different values to the comparison, so they print
  // differently: 'a' shows as 97, an absent one as "none".
  if (k.character)
    *os << int(*k.character);
  else
    *os << "none";
  *os << "}";
}

namespace {

using con::PcKey;
namespace scan = con::scan;

// The clock of the first read. It is not 0, so a wait counted from 0 instead of from the read
// would show.
constexpr con::Clocks kT = 1000;

// Leaving out the character says the decoder passes none on, and the console then derives it from
// scan code and modifiers: key(46, ctrl) ends as the entry {3, 46}.
TerminalKey key(std::uint8_t scanCode, std::uint8_t mods = 0,
                std::optional<std::uint8_t> character = std::nullopt) {
  return {PcKey{scanCode, false}, mods, character};
}
// The extended flag is what sets these apart from keypad keys with the same scan code. They never
// carry a character.
TerminalKey greyKey(std::uint8_t scanCode, std::uint8_t mods = 0) {
  return {PcKey{scanCode, true}, mods, std::nullopt};
}

// Feeds everything as one read, then lets any wait run out. The keys feed returns come first,
// those released by the wait after them: for a lone ESC, feed gives nothing and expire gives Esc.
std::vector<TerminalKey> decodeAll(const std::string& bytes) {
  KeyDecoder d;
  std::vector<TerminalKey> keys = d.feed(bytes, kT);
  // kNever is what pendingUntil answers when nothing is held, so one clock less is later than any
  // real deadline.
  const std::vector<TerminalKey> rest = d.expire(con::kNever - 1);
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

TEST(TerminalKeys, EachByteAndSequenceIsItsKey) {
  struct Case {
    std::string name;
    // A std::string because Ctrl+2 is a NUL byte, which a plain literal would end at. Where an "a"
    // follows a hex escape the literal is cut in two, as "\xffa" would be read as one escape.
    std::string bytes;
    // Empty where the bytes must be swallowed whole, with no stray letters left from a reply or a
    // mouse report.
    std::vector<TerminalKey> keys;
  };
  const std::uint8_t shift = mod::kShift, ctrl = mod::kCtrl, alt = mod::kAlt;
  // Bytes name no key, so a capital stands for its key with Shift. In sequences the modifier
  // number is 1 plus Shift 1, Alt 2, Ctrl 4: "1;5C" is 5 - 1 = 4, Ctrl, and "1;4D" is 4 - 1 = 3,
  // Shift and Alt. Characters beyond ASCII have scan code 0 and their code page 437 number: U+00E9
  // is 130, U+2550 is 205.
  const std::vector<Case> cases = {
      {"a letter", "a", {key(scan::kA, 0, 'a')}},
      {"a capital, with Shift", "Q", {key(scan::kQ, shift, 'Q')}},
      {"the game's keys", ",.F", {key(51, 0, ','), key(52, 0, '.'), key(33, shift, 'F')}},
      {"a shifted punctuation", "<", {key(scan::kComma, shift, '<')}},
      {"a digit and a space", "7 ", {key(8, 0, '7'), key(scan::kSpace, 0, ' ')}},
      {"Enter", "\r", {key(scan::kEnter)}},
      {"Backspace as DEL", "\x7f", {key(scan::kBackspace)}},
      {"Backspace as BS", "\x08", {key(scan::kBackspace)}},
      {"Tab", "\t", {key(scan::kTab)}},
      {"Ctrl+C", "\x03", {key(46, ctrl)}},
      {"Ctrl+J", "\n", {key(36, ctrl)}},
      {"Ctrl+Z", "\x1a", {key(scan::kZ, ctrl)}},
      {"Ctrl+2", std::string(1, '\0'), {key(3, ctrl)}},
      {"Ctrl+-", "\x1f", {key(scan::kMinus, ctrl)}},
      {"Esc, once the wait is over", "\x1b", {key(scan::kEscape)}},
      {"Esc twice", "\x1b\x1b", {key(scan::kEscape), key(scan::kEscape)}},
      {"Esc before an arrow", "\x1b\x1b[A", {key(scan::kEscape), greyKey(scan::kUp)}},
      {"the arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {greyKey(scan::kUp), greyKey(scan::kDown), greyKey(scan::kRight), greyKey(scan::kLeft)}},
      {"the arrows in application mode",
       "\x1bOA\x1bOD",
       {greyKey(scan::kUp), greyKey(scan::kLeft)}},
      {"Ctrl+Right", "\x1b[1;5C", {greyKey(scan::kRight, ctrl)}},
      {"Shift+Alt+Left", "\x1b[1;4D", {greyKey(scan::kLeft, shift | alt)}},
      {"Home and End",
       "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH",
       {greyKey(scan::kHome), greyKey(scan::kEnd), greyKey(scan::kHome), greyKey(scan::kEnd),
        greyKey(scan::kHome)}},
      {"the editing keys",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {greyKey(scan::kInsert), greyKey(scan::kDelete), greyKey(scan::kPageUp),
        greyKey(scan::kPageDown)}},
      {"Ctrl+End", "\x1b[4;5~", {greyKey(scan::kEnd, ctrl)}},
      {"F1-F4 as SS3", "\x1bOP\x1bOS", {key(scan::kF1), key(62)}},
      {"F5, F6, F10, F11, F12",
       "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       {key(63), key(64), key(scan::kF10), key(scan::kF11), key(scan::kF12)}},
      {"Shift+F3", "\x1b[1;2R", {key(61, shift)}},
      {"the Linux console's F1 and F5", "\x1b[[A\x1b[[E", {key(scan::kF1), key(63)}},
      {"Shift+Tab", "\x1b[Z", {key(scan::kTab, shift)}},
      {"the keypad's Enter", "\x1bOM", {greyKey(scan::kEnter)}},
      {"Alt with a letter", "\x1bx", {key(45, alt)}},
      {"Alt with a capital", "\x1bX", {key(45, alt | shift)}},
      {"Alt with [ alone", "\x1b[", {key(scan::kLeftBracket, alt)}},
      {"Alt with O alone", "\x1bO", {key(24, alt | shift)}},
      {"a character of the upper half", "\xc3\xa9", {key(0, 0, 130)}},
      {"a box-drawing character", "\xe2\x95\x90", {key(0, 0, 205)}},
      {"a character code page 437 lacks", "\xe2\x82\xac", {}},
      {"a stray byte, then a letter",
       "\xff"
       "a",
       {key(scan::kA, 0, 'a')}},
      {"a lead byte without its rest",
       "\xc3"
       "a",
       {key(scan::kA, 0, 'a')}},
      {"a reply of the terminal", "\x1b[?1;2c", {}},
      {"a mouse report", "\x1b[<0;12;5M", {}},
      {"a key number nobody sends", "\x1b[99~", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a decoder of its own inside decodeAll, so unfinished bytes cannot leak into
    // the next one.
    EXPECT_EQ(decodeAll(c.bytes), c.keys);
  }
}

TEST(TerminalKeys, ALoneEscWaitsForTheRestOfASequence) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed("\x1b", kT).empty());
  // The deadline is the first clock at which expire gives up waiting; one clock earlier it must
  // still return nothing.
  EXPECT_EQ(d.pendingUntil(), kT + kLoneEscapeWait);
  EXPECT_TRUE(d.expire(kT + kLoneEscapeWait - 1).empty());
  // The rest of an arrow's sequence, in a later read: no Esc.
  EXPECT_EQ(d.feed("[", kT + 10), std::vector<TerminalKey>{});
  // Counted from the latest byte it would be kT + 10 + kLoneEscapeWait.
  EXPECT_EQ(d.pendingUntil(), kT + kLoneEscapeWait) << "the wait counts from the ESC";
  EXPECT_EQ(d.feed("A", kT + 20), std::vector<TerminalKey>{greyKey(scan::kUp)});
  EXPECT_EQ(d.pendingUntil(), con::kNever);

  // Nothing follows: Esc, at the end of the wait.
  EXPECT_TRUE(d.feed("\x1b", kT + 100).empty());
  // The deadline itself already counts as over, and it is reckoned from this second ESC at kT +
  // 100.
  EXPECT_EQ(d.expire(kT + 100 + kLoneEscapeWait), std::vector<TerminalKey>{key(scan::kEscape)});
  EXPECT_EQ(d.pendingUntil(), con::kNever);
}

TEST(TerminalKeys, ACharacterCutAcrossReadsIsOneKey) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed("\xe2\x95", kT).empty());
  EXPECT_EQ(d.feed("\x90", kT + 1), std::vector<TerminalKey>{key(0, 0, 205)});
  // Its rest never comes: dropped, and the next key is read afresh.
  EXPECT_TRUE(d.feed("\xc3", kT + 2).empty());
  // A cut character is held for as long as a lone ESC, but yields no key when the wait ends.
  EXPECT_TRUE(d.expire(kT + 2 + kLoneEscapeWait).empty());
  EXPECT_EQ(d.feed("b", kT + 100), std::vector<TerminalKey>{key(48, 0, 'b')});
}

TEST(TerminalKeys, ASequenceThatNeverEndsIsDroppedWithoutAWait) {
  KeyDecoder d;
  // Forty digits and no final byte: the decoder gives up on length, not on time, so nothing is
  // left pending.
  EXPECT_TRUE(d.feed("\x1b[" + std::string(40, '1'), kT).empty());
  EXPECT_EQ(d.pendingUntil(), con::kNever);
  // "a" could itself end such a sequence; it comes out as a letter only because the sequence was
  // already given up.
  EXPECT_EQ(d.feed("a", kT + 1), std::vector<TerminalKey>{key(scan::kA, 0, 'a')});
}

TEST(TerminalKeys, AKeyIsATapWithItsModifiersAround) {
  const auto events = keyEventsOf(key(46, mod::kCtrl | mod::kShift));
  using A = con::KeyAction;
  // Modifiers go down before the key and come up after it in reverse order, so the console sees
  // them held for the whole tap.
  const std::vector<std::pair<PcKey, A>> expected = {
      {{scan::kCtrl, false}, A::Press},
      {{scan::kLeftShift, false}, A::Press},
      {{46, false}, A::Press},
      {{46, false}, A::Release},
      {{scan::kLeftShift, false}, A::Release},
      {{scan::kCtrl, false}, A::Release},
  };
  // Stops here on a wrong count, as the loop indexes expected by the size of events.
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].key, expected[i].first) << i;
    EXPECT_EQ(events[i].action, expected[i].second) << i;
  }
}

// The whole road: bytes from the terminal, the console's keyboard, the key
// buffer entries pollKey and the line editor read.
TEST(TerminalKeys, BytesBecomeTheKeyBufferEntriesOfThePc) {
  struct Case {
    std::string name;
    std::string bytes;
    // Each entry is the character first, then the scan code. Character 0 or 224 marks a key that
    // types nothing, told by its scan code alone.
    std::vector<con::KeyEntry> entries;
  };
  const std::vector<Case> cases = {
      {"the game's keys", ",.Q", {{',', 51}, {'.', 52}, {'Q', 16}}},
      {"the replay answer", "Y\r", {{'Y', 21}, {13, 28}}},
      {"Ctrl+C, the line editor's break", "\x03", {{3, 46}}},
      {"Backspace and Esc", "\x7f\x1b", {{8, 14}, {27, 1}}},
      {"a grey arrow", "\x1b[D", {{224, 75}}},
      {"Ctrl+Left", "\x1b[1;5D", {{0, scan::kCtrlLeft}}},
      {"Alt+X", "\x1bx", {{0, 45}}},
      {"F1", "\x1bOP", {{0, 59}}},
      {"Shift+Tab", "\x1b[Z", {{0, 15}}},
      {"an upper-half character", "\xc3\xa9", {{130, 0}}},
      {"a capital after Ctrl: no Shift or Ctrl left held",
       "\x03"
       "a",
       {{3, 46}, {'a', 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    con::KeyBuffer buffer;
    con::TrapTable traps;
    // A new keyboard for each case, so no modifier stays held from the case before.
    con::Keyboard keyboard(buffer, traps);
    // All keys of a case go through one keyboard. If Ctrl were not released after "\x03", the
    // following "a" would arrive as Ctrl+A, character 1, instead of {'a', 30}.
    for (const TerminalKey& k : decodeAll(c.bytes))
      for (const con::PcKeyEvent& e : keyEventsOf(k)) keyboard.keyEvent(e);
    std::vector<con::KeyEntry> got;
    while (const auto e = buffer.pop()) got.push_back(*e);
    ASSERT_EQ(got.size(), c.entries.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].character, c.entries[i].character) << i;
      EXPECT_EQ(got[i].scanCode, c.entries[i].scanCode) << i;
    }
  }
}

// The player's key maps act on the keys the terminal sent, modifiers
// included; a tap with a mapped key types what its keys type on a US layout.
TEST(TerminalKeys, KeyMapsActBeforeTheConsoleSeesAKey) {
  // Each pair is the key pressed, then the key it acts as. The map works one way: a period stays a
  // period.
  const common::KeyMaps maps({
      {{scan::kComma, false}, {scan::kPeriod, false}},
      {{scan::kLeftShift, false}, {scan::kAlt, false}},
  });
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<con::KeyEntry> entries;
  };
  // The mapped comma must lose the terminal's ',' or the entry would be {',', 52}. "Q" arrives as
  // Shift with Q; with Shift turned into Alt the console sees Alt+Q, which is {0, 16}.
  const std::vector<Case> cases = {
      {"a mapped key", ",", {{'.', 52}}},
      {"a key left alone keeps the terminal's character", "\xc3\xa9.", {{130, 0}, {'.', 52}}},
      {"Shift mapped to Alt", "Q", {{0, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    con::KeyBuffer buffer;
    con::TrapTable traps;
    con::Keyboard keyboard(buffer, traps);
    // The maps are applied while the events are made, to the modifiers' own presses as well, so
    // the keyboard needs no knowledge of them.
    for (const TerminalKey& k : decodeAll(c.bytes))
      for (const con::PcKeyEvent& e : keyEventsOf(k, maps)) keyboard.keyEvent(e);
    std::vector<con::KeyEntry> got;
    while (const auto e = buffer.pop()) got.push_back(*e);
    ASSERT_EQ(got.size(), c.entries.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].character, c.entries[i].character) << i;
      EXPECT_EQ(got[i].scanCode, c.entries[i].scanCode) << i;
    }
  }
}

}  // namespace
}  // namespace terminal
