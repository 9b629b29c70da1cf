/*
 * Parses key scripts and stamped recordings, and makes their events from the same text when they
 * are wanted. parseScript goes line by line: parseLine checks each line against the LineOrder left
 * by those before it, and the events are counted but not stored. The whole text is kept in a
 * shared string instead, and a Cursor reads it again, making one event at a time. The cursor
 * relies on the first pass having accepted every line, so both go through parseLine and typedKeys
 * and must agree on what a line makes.
 */
#include "host/common/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/common/key_names.h"

namespace common {

namespace {

// Times are kept to microseconds: three decimals of a millisecond. With at
// most this many whole milliseconds (about 11.5 days) the conversion to
// clocks stays exact in 64 bits.
constexpr int kMaxDecimals = 3;
constexpr std::int64_t kMaxWholeMs = 999'999'999;
// A recording's times are those of the clock it was made on, which runs on
// past the last key (a second's wait after a key at the last time a script
// may name, a time limit, a window left open): some 115 days.
constexpr std::int64_t kMaxStampedWholeMs = 9'999'999'999;

// Declared ahead because clocksFromDecimalMs, outside the unnamed namespace, calls it before its
// definition.
con::Clocks decimalMsAsClocks(std::string_view text, std::int64_t mostWholeMs);

// Drops a comment: a "#" at the start or after a blank.
std::string_view withoutComment(std::string_view s) {
  // A "#" inside a word stays, so "a#1.txt # note" keeps "a#1.txt " with its trailing blank;
  // callers trim afterwards.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '#' && (i == 0 || isBlank(s[i - 1]))) return s.substr(0, i);
  }
  return s;
}

// The next blank-separated word of `rest`; `rest` keeps what follows it,
// starting at the separating blank.
std::string_view nextWord(std::string_view& rest) {
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  // With nothing but blanks left the word comes out empty, which callers test to report a missing
  // part.
  std::size_t n = 0;
  while (n < rest.size() && !isBlank(rest[n])) ++n;
  const std::string_view word = rest.substr(0, n);
  rest.remove_prefix(n);
  return word;
}

// An empty name gets its own message, so a verb without a key is not reported as an unknown key
// ''.
con::PcKey namedKey(std::string_view name) {
  if (name.empty()) throw SyntaxError{"a key name is missing"};
  if (const auto key = keyFromName(name)) return *key;
  throw SyntaxError{"unknown key " + quotedToken(name)};
}

// For messages: 'a' is shown in quotes, while a control or non-ASCII byte such as 0x1B becomes
// "byte 1B hex".
std::string printable(unsigned char c) {
  if (c >= 32 && c < 127) return std::string("'") + static_cast<char>(c) + "'";
  static const char* hex = "0123456789ABCDEF";
  return std::string("byte ") + hex[c >> 4] + hex[c & 15] + " hex";
}

}  // namespace

// A line of 0 means the fault belongs to the whole file: the text is then "FILE: message" instead
// of "FILE:12: message".
ScriptError::ScriptError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                         message),
      file_(file),
      line_(line),
      message_(message) {}

bool isInputVerb(std::string_view verb) {
  return verb == "press" || verb == "down" || verb == "up" || verb == "type";
}

// Each backslash consumes the character after it, so "a\\n" written with two backslashes gives a,
// a backslash and n, not Enter. Throws SyntaxError on an escape commonEscape does not know.
std::string decodeTypeText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Tested before the index moves on, since the next step reads the character after the
    // backslash.
    if (i + 1 == text.size()) throw SyntaxError{"the text ends in a lone '\\' (write \\\\)"};
    const int c = commonEscape(text[++i]);
    if (c < 0) {
      throw SyntaxError{std::string("unknown escape '\\") + text[i] +
                        "' (known: \\n \\t \\b \\e \\\\)"};
    }
    out += static_cast<char>(c);
  }
  return out;
}

// Returns an int so that -1, for an unknown escape, stays apart from every character it can
// return. The cursor decodes with it too, so an escape added here works in both passes.
int commonEscape(char c) {
  switch (c) {
    case 'n':
      return '\r';  // Enter types carriage return
    case 't':
      return '\t';
    case 'b':
      return '\b';
    case 'e':
      return 0x1B;
    case '\\':
      return '\\';
    default:
      return -1;
  }
}

// The events of one input verb as a list, without a time or a count. A type text gives two events
// per character, or four where Shift is held; the other verbs take exactly one key.
std::vector<con::PcKeyEvent> inputVerbEvents(std::string_view verb, std::string_view argument) {
  using con::KeyAction;
  std::vector<con::PcKeyEvent> events;
  if (verb == "type") {
    if (argument.empty()) throw SyntaxError{"type needs a text"};
    for (const char c : decodeTypeText(argument)) {
      const auto typed = keyForCharacter(static_cast<unsigned char>(c));
      if (!typed) {
        throw SyntaxError{"no key types " + printable(static_cast<unsigned char>(c)) +
                          " on a US layout"};
      }
      // Shift is pressed and released around each shifted character on its own, so "AB" makes
      // eight events and no Shift is left down between characters or at the end.
      if (typed->shifted) events.push_back({kLeftShift, KeyAction::Press, std::nullopt});
      events.push_back({typed->key, KeyAction::Press, std::nullopt});
      events.push_back({typed->key, KeyAction::Release, std::nullopt});
      if (typed->shifted) events.push_back({kLeftShift, KeyAction::Release, std::nullopt});
    }
    return events;
  }
  std::string_view rest = argument;
  const con::PcKey key = namedKey(nextWord(rest));
  if (!trimmed(rest).empty()) {
    throw SyntaxError{std::string(verb) + " takes one key, not " + quotedToken(trimmed(argument))};
  }
  if (verb == "press" || verb == "down") events.push_back({key, KeyAction::Press, std::nullopt});
  if (verb == "press" || verb == "up") events.push_back({key, KeyAction::Release, std::nullopt});
  // Reached with a verb that isInputVerb would refuse: neither test above added an event. The key
  // has been checked by then, so a bad key is reported before a bad verb.
  if (events.empty()) throw SyntaxError{"'" + std::string(verb) + "' is not an input verb"};
  return events;
}

con::Clocks clocksFromDecimalMs(std::string_view text) {
  return decimalMsAsClocks(text, kMaxWholeMs);
}

namespace {

// Reads digits, then optionally a point and one to three decimals, in integers throughout so that
// no rounding enters. Signs, exponents and a leading point are refused. The caller chooses the
// limit: plain scripts and stamped recordings have different ones.
con::Clocks decimalMsAsClocks(std::string_view text, std::int64_t mostWholeMs) {
  const std::string shown = quotedToken(text);
  std::int64_t whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    // Tested after each digit, so a number of any length is refused before it can overflow 64
    // bits.
    if (whole > mostWholeMs) throw SyntaxError{"the time " + shown + " is too large"};
  }
  // No digit was read: the text is empty, or starts with something like "-" or ".", as in ".5".
  if (i == 0) throw SyntaxError{"a time in milliseconds must start the line, not " + shown};
  std::int64_t fraction = 0;
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (++decimals > kMaxDecimals) {
        throw SyntaxError{"the time " + shown + " has more than 3 decimals"};
      }
      fraction = fraction * 10 + (text[i] - '0');
    }
    if (decimals == 0) throw SyntaxError{"the time " + shown + " has no digits after the point"};
  }
  if (i != text.size()) throw SyntaxError{"the time " + shown + " is not a decimal number"};
  // Pads the decimals to microseconds: "12.5" has whole 12, fraction 5 and one decimal, so the
  // fraction becomes 500 and the sum 12500 us. Without it 12.5 and 12.005 would come out the same.
  for (int d = decimals; d < kMaxDecimals; ++d) fraction *= 10;
  const std::int64_t us = whole * 1000 + fraction;
  return con::clocksFromUs(us);
}

}  // namespace

// These words are also what an end line is matched against, so changing one changes which
// recordings can be read.
std::string_view runEndName(con::RunEnd how) {
  switch (how) {
    case con::RunEnd::Program:
      return "program";
    case con::RunEnd::Closed:
      return "closed";
    case con::RunEnd::Input:
      return "input";
    case con::RunEnd::TimeLimit:
      return "time-limit";
  }
  return "program";
}

namespace {

// The largest operation count a stamp may name: far beyond any run, and
// far from the 64-bit limit.
constexpr std::uint64_t kMaxStamp = 999'999'999'999'999'999;

// The word must start with "@", which parseLine has tested; it is removed without another look.
std::uint64_t stampOf(std::string_view word) {
  const std::string shown = "'" + std::string(word) + "'";
  word.remove_prefix(1);  // the "@"
  if (word.empty()) throw SyntaxError{"the operation count is missing after '@'"};
  std::uint64_t count = 0;
  for (const char c : word) {
    if (c < '0' || c > '9')
      throw SyntaxError{"the operation count " + shown + " is not a whole number"};
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
    // Before each step the count is at most 10^18 - 1, so ten times it plus 9 is at most 10^19 - 1
    // and still fits in 64 unsigned bits.
    if (count > kMaxStamp) throw SyntaxError{"the operation count " + shown + " is too large"};
  }
  return count;
}

// Sixteen digits of four bits fill the 64 bits exactly, so no shift loses a digit. Capital letters
// are refused, and leading zeros must be written out.
std::uint64_t hashOf(std::string_view word) {
  if (word.size() != 16)
    throw SyntaxError{"a hash is 16 hex digits, not '" + std::string(word) + "'"};
  std::uint64_t hash = 0;
  for (const char c : word) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0)
      throw SyntaxError{"a hash is 16 hex digits (0-9, a-f), not '" + std::string(word) + "'"};
    hash = hash << 4 | static_cast<std::uint64_t>(digit);
  }
  return hash;
}

// down, up and repeat of a stamped line: one key and, for a press, the
// character the host's layout gave it.
con::PcKeyEvent stampedKeyEvent(std::string_view verb, std::string_view argument) {
  std::string_view rest = argument;
  con::PcKeyEvent event;
  event.key = namedKey(nextWord(rest));
  // Anything but down and up becomes a repeat; stampedLine calls this for those three verbs alone.
  event.action = verb == "down" ? con::KeyAction::Press
                 : verb == "up" ? con::KeyAction::Release
                                : con::KeyAction::Repeat;
  const std::string_view extra = nextWord(rest);
  // A second word is optional. It must be char=N for down and repeat, and up takes none. Without
  // it the event's character stays as it was made.
  if (!extra.empty()) {
    constexpr std::string_view kChar = "char=";
    if (verb == "up" || extra.substr(0, kChar.size()) != kChar)
      throw SyntaxError{std::string(verb) + " takes one key" + (verb == "up" ? "" : " and char=N") +
                        ", not '" + std::string(trimmed(argument)) + "'"};
    const std::string_view number = extra.substr(kChar.size());
    int code = 0;
    for (const char c : number) {
      // 256 marks a bad number and sticks: a further digit gives at least 2560, which is set back
      // to 256. So "300" goes 3, 30, 256 and is refused below, and a long number cannot overflow.
      if (c < '0' || c > '9' || (code = code * 10 + (c - '0')) > 255) code = 256;
    }
    if (number.empty() || code > 255)
      throw SyntaxError{"a character is a number 0-255, not '" + std::string(extra) + "'"};
    event.character = static_cast<std::uint8_t>(code);
  }
  if (!trimmed(rest).empty())
    throw SyntaxError{"'" + std::string(trimmed(rest)) + "' is one word too many"};
  return event;
}

// One line of a script, parsed: what it holds, its events not yet made.
struct Line {
  enum class Kind : std::uint8_t { Blank, Keys, Type, Capture, Check, End };
  Kind kind = Kind::Blank;
  std::uint64_t position = 0;
  con::Clocks at = 0;
  // Two places are enough: press fills both, with the key down and then up, and the other key
  // verbs fill one.
  std::array<con::PcKeyEvent, 2> keys{};
  int keyCount = 0;
  // A view into the script's text, so a Line must not outlive that text.
  std::string_view text;                    // Type: as written; Capture: the file
  ScriptAction action = ScriptAction::Key;  // Capture: Dump or Screenshot
  std::uint64_t hash = 0;                   // Check, End
  con::RunEnd how = con::RunEnd::Program;   // End
};

// What the lines before tell of the next: checked line by line, so that the
// first bad line is the one named.
struct LineOrder {
  // Blank and comment lines leave this set; the first line with content clears it and decides
  // whether the script is stamped.
  bool firstLine = true;
  bool stamped = false;
  bool ended = false;
  // Used by plain lines, whose times must not go back. Stamped lines are ordered by lastPosition
  // instead, and their times are not compared.
  con::Clocks lastAt = 0;
  std::uint64_t lastPosition = 0;
};

// press, down and up of a plain script, and press of a stamped one: one
// key, no more words.
void keyLine(std::string_view verb, std::string_view argument, Line& line) {
  // A press appends both its events in this order, so the first key is the press and the second
  // its release, which the cursor relies on.
  std::string_view rest = argument;
  const con::PcKey key = namedKey(nextWord(rest));
  if (!trimmed(rest).empty()) {
    throw SyntaxError{std::string(verb) + " takes one key, not " + quotedToken(trimmed(argument))};
  }
  line.kind = Line::Kind::Keys;
  if (verb == "press" || verb == "down")
    line.keys[line.keyCount++] = {key, con::KeyAction::Press, std::nullopt};
  if (verb == "press" || verb == "up")
    line.keys[line.keyCount++] = {key, con::KeyAction::Release, std::nullopt};
}

// The rest of a stamped line after its "@COUNT".
void stampedLine(std::string_view rest, Line& line, LineOrder& order) {
  // Blank lines and comments may still follow the end line, since parseLine returns for them
  // before it comes here.
  if (order.ended) throw SyntaxError{"the end line must be the last line of a recording"};
  // Equal counts pass, so several events can share one operation count.
  if (line.position < order.lastPosition)
    throw SyntaxError{"the operation count goes back: counts never decrease"};
  line.at = decimalMsAsClocks(nextWord(rest), kMaxStampedWholeMs);
  const std::string_view verb = nextWord(rest);
  if (verb.empty()) throw SyntaxError{"a verb is missing after the time"};
  if (verb == "type") {
    // nextWord leaves the separating blank in place. Just that one is dropped; further blanks,
    // trailing ones and any "#" belong to the text, so this comes before the comment is cut off.
    if (!rest.empty()) rest.remove_prefix(1);
    if (rest.empty()) throw SyntaxError{"type needs a text"};
    line.kind = Line::Kind::Type;
    line.text = rest;
    order.lastPosition = line.position;
    return;
  }
  const std::string_view argument = trimmed(withoutComment(rest));
  if (verb == "press") {
    keyLine(verb, argument, line);
  } else if (verb == "down" || verb == "up" || verb == "repeat") {
    line.kind = Line::Kind::Keys;
    line.keys[line.keyCount++] = stampedKeyEvent(verb, argument);
  } else if (verb == "dump" || verb == "screenshot") {
    if (argument.empty()) throw SyntaxError{std::string(verb) + " needs a file name"};
    line.kind = Line::Kind::Capture;
    line.action = verb == "dump" ? ScriptAction::Dump : ScriptAction::Screenshot;
    line.text = argument;
  } else if (verb == "check") {
    line.kind = Line::Kind::Check;
    line.hash = hashOf(argument);
  } else if (verb == "end") {
    std::string_view words = argument;
    const std::uint64_t hash = hashOf(nextWord(words));
    const std::string_view how = nextWord(words);
    std::optional<con::RunEnd> end;
    // An unknown word leaves `end` empty, which the test below reports together with words too
    // many.
    for (const con::RunEnd e :
         {con::RunEnd::Program, con::RunEnd::Closed, con::RunEnd::Input, con::RunEnd::TimeLimit})
      if (runEndName(e) == how) end = e;
    if (!end || !trimmed(words).empty())
      throw SyntaxError{
          "end takes a hash and how the run ended (program, closed, input, "
          "time-limit), not '" +
          std::string(argument) + "'"};
    line.kind = Line::Kind::End;
    line.hash = hash;
    line.how = *end;
    // lastPosition need not be updated here, as no stamped line is accepted after this one.
    order.ended = true;
    return;
  } else {
    throw SyntaxError{"unknown verb '" + std::string(verb) +
                      "' (known: press, down, up, repeat, type, dump, screenshot, check, end)"};
  }
  order.lastPosition = line.position;
}

// One line of the text (without its '\n'). Throws SyntaxError.
Line parseLine(std::string_view text, LineOrder& order) {
  Line line;
  // A file with CRLF line ends leaves a '\r' here; left in, it would become part of a type text,
  // which is not trimmed.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  checkLineBytes(text);
  const std::string_view content = trimmed(text);
  if (content.empty() || content.front() == '#') return line;
  std::string_view rest = text;
  // A copy is read first to look at the first word: a plain line starts again from `rest`, where
  // that word is its time, and a stamped line goes on from `peek`. The word cannot be empty, since
  // the trimmed line is not.
  std::string_view peek = rest;
  const std::string_view first = nextWord(peek);
  const bool stamped = first.front() == '@';
  if (order.firstLine) order.stamped = stamped;
  order.firstLine = false;
  if (stamped != order.stamped)
    throw SyntaxError{"a script is stamped throughout (@COUNT before every time) or not at all"};
  if (stamped) {
    line.position = stampOf(first);
    stampedLine(peek, line, order);
    return line;
  }
  line.at = clocksFromDecimalMs(nextWord(rest));
  const std::string_view verb = nextWord(rest);
  if (verb.empty()) throw SyntaxError{"a verb is missing after the time"};
  // Equal times pass, so several lines can act at the same moment in the order they are written.
  if (line.at < order.lastAt) throw SyntaxError{"the time goes back: times never decrease"};
  order.lastAt = line.at;
  if (verb == "type") {
    // The rest of the line after the one blank that ends the verb.
    if (!rest.empty()) rest.remove_prefix(1);
    if (rest.empty()) throw SyntaxError{"type needs a text"};
    line.kind = Line::Kind::Type;
    line.text = rest;
    return line;
  }
  const std::string_view argument = trimmed(withoutComment(rest));
  if (verb == "press" || verb == "down" || verb == "up") {
    keyLine(verb, argument, line);
  } else if (verb == "dump" || verb == "screenshot") {
    if (argument.empty()) throw SyntaxError{std::string(verb) + " needs a file name"};
    line.kind = Line::Kind::Capture;
    line.action = verb == "dump" ? ScriptAction::Dump : ScriptAction::Screenshot;
    line.text = argument;
  } else {
    throw SyntaxError{"unknown verb " + quotedToken(verb) +
                      " (known: press, down, up, type, dump, screenshot)"};
  }
  return line;
}

// The keys that type one character of a `type` text (at most four), or
// none for a character no key types.
int typedKeys(unsigned char c, std::array<con::PcKeyEvent, 4>& keys) {
  using con::KeyAction;
  // The keys go into the caller's array, whose four places hold the longest case: Shift down, key
  // down, key up, Shift up. No character is set on the events. Both the counting pass and the
  // cursor call this, which keeps the count equal to the events made.
  const auto typed = keyForCharacter(c);
  if (!typed) return 0;
  int n = 0;
  if (typed->shifted) keys[n++] = {kLeftShift, KeyAction::Press, std::nullopt};
  keys[n++] = {typed->key, KeyAction::Press, std::nullopt};
  keys[n++] = {typed->key, KeyAction::Release, std::nullopt};
  if (typed->shifted) keys[n++] = {kLeftShift, KeyAction::Release, std::nullopt};
  return n;
}

// The key events a `type` text makes, every character checked. Throws
// SyntaxError, the escapes' first.
std::size_t typedEventCount(std::string_view text) {
  // For "Ab" the count is 4 + 2 = 6: A needs Shift, b does not. Decoding the whole text first is
  // what reports a bad escape ahead of an untypable character.
  std::size_t count = 0;
  std::array<con::PcKeyEvent, 4> keys;
  for (const char c : decodeTypeText(text)) {
    const int n = typedKeys(static_cast<unsigned char>(c), keys);
    if (n == 0) {
      throw SyntaxError{"no key types " + printable(static_cast<unsigned char>(c)) +
                        " on a US layout"};
    }
    count += static_cast<std::size_t>(n);
  }
  return count;
}

// The next line of `text` from `offset`, which moves past it.
std::string_view takeLine(const std::string& text, std::size_t& offset) {
  // The last line may lack its '\n'; the offset then becomes the text's size, which ends the
  // callers' loops. A '\n' at the very end adds no empty line after it.
  const std::size_t end = text.find('\n', offset);
  const std::size_t stop = end == std::string::npos ? text.size() : end;
  const std::string_view line(text.data() + offset, stop - offset);
  offset = end == std::string::npos ? text.size() : end + 1;
  return line;
}

}  // namespace

// Throws ScriptError at the first bad line, so a Script that is returned has had every line
// accepted. An empty text gives a script with no events.
Script parseScript(std::string text, const std::string& fileName) {
  Script script;
  script.fileName = fileName;
  ScriptEvents& events = script.events;
  LineOrder order;
  std::size_t offset = 0;
  int lineNumber = 0;
  while (offset < text.size()) {
    const std::string_view content = takeLine(text, offset);
    ++lineNumber;
    try {
      // The line holds views into `text`, which therefore must not be changed or moved inside this
      // loop.
      const Line line = parseLine(content, order);
      std::size_t made = 0;
      switch (line.kind) {
        case Line::Kind::Blank:
          break;
        case Line::Kind::Keys:
          made = static_cast<std::size_t>(line.keyCount);
          // One event per repeat line, so the first key tells; it is counted in the total as well.
          if (line.keys[0].action == con::KeyAction::Repeat) ++events.repeats_;
          break;
        case Line::Kind::Type:
          made = typedEventCount(line.text);
          break;
        case Line::Kind::Capture:
          made = 1;
          ++events.captures_;
          break;
        case Line::Kind::Check:
          made = 1;
          ++events.checks_;
          break;
        case Line::Kind::End:
          // The end is kept beside the events, not among them: `made` stays 0. Its time must
          // therefore be taken into latestAt_ here, as the step after the switch passes it by.
          script.end = RecordedEnd{line.position, line.hash, line.how, lineNumber, line.at};
          events.latestAt_ = std::max(events.latestAt_, line.at);
          break;
      }
      if (made > 0) {
        events.count_ += made;
        events.latestAt_ = std::max(events.latestAt_, line.at);
      }
    } catch (const SyntaxError& e) {
      // The parsing functions know neither file nor line; both are added here, in the one place
      // that has them.
      throw ScriptError(fileName, lineNumber, e.message);
    }
  }
  script.stamped = order.stamped;
  // Moved once the loop is over and no Line looks into it any more. Cursors share this string, so
  // it stays alive as long as one of them needs it.
  events.text_ = std::make_shared<const std::string>(std::move(text));
  return script;
}

Script loadScript(const std::string& path) {
  return parseScript(readScriptFile(path), path);
}

// --- Reading the events as they are wanted ------------------------------------------

ScriptEvents::Cursor::Cursor(std::shared_ptr<const std::string> text) : text_(std::move(text)) {
  // Goes straight to the first event, so a new cursor either has an event to read or, for a script
  // without any, is done at once.
  done_ = false;
  nextLine();
}

// Takes the next event from the nearest source: the release a press line still owes, then the keys
// left of a type text, then the following lines. After the last event further calls change
// nothing.
void ScriptEvents::Cursor::next() {
  if (done_) return;
  ++index_;
  if (release_) {
    // Just the key changes: the release keeps the time, count and line number of its press.
    event_.key = *release_;
    release_.reset();
    return;
  }
  if (!nextTypedKey()) nextLine();
}

// Two stages: typed_ holds the keys of one character, and when they are used up the next character
// is taken from typeRest_. False means the type text is finished. The event's time, count and line
// stay those nextLine set.
bool ScriptEvents::Cursor::nextTypedKey() {
  if (typedNext_ < typedCount_) {
    event_.key = typed_[typedNext_++];
    return true;
  }
  while (!typeRest_.empty()) {
    unsigned char c = static_cast<unsigned char>(typeRest_.front());
    typeRest_.remove_prefix(1);
    if (c == '\\' && !typeRest_.empty()) {
      // Decodes a single escape as decodeTypeText does, without building the whole text. The
      // result is not tested for -1, because the first pass has refused unknown escapes.
      c = static_cast<unsigned char>(commonEscape(typeRest_.front()));
      typeRest_.remove_prefix(1);
    }
    typedCount_ = typedKeys(c, typed_);
    typedNext_ = 0;
    if (typedCount_ > 0) {
      event_.key = typed_[typedNext_++];
      return true;
    }
  }
  return false;
}

void ScriptEvents::Cursor::nextLine() {
  // The text was checked whole when it was parsed: here each line is only
  // read for what it holds, as a line of its own kind.
  LineOrder order;
  // parseLine would otherwise take the line as the script's first and set `stamped` itself; here
  // it is set from each line's own first character, so the two agree.
  order.firstLine = false;
  while (offset_ < text_->size()) {
    const std::string_view content = takeLine(*text_, offset_);
    ++lineNumber_;
    order.stamped = !trimmed(content).empty() && trimmed(content).front() == '@';
    Line line;
    try {
      line = parseLine(content, order);
    } catch (const SyntaxError&) {
      continue;  // not met: every line parsed before
    }
    // Clears what an end line sets, so that this leftover does not make a later line be refused.
    order.ended = false;
    event_.at = line.at;
    event_.line = lineNumber_;
    event_.position = line.position;
    // The same event object is reused for every line, so what a capture or check left in it is
    // cleared before a key event goes out.
    event_.hash = 0;
    event_.file.clear();
    event_.action = ScriptAction::Key;
    switch (line.kind) {
      case Line::Kind::Blank:
      // Neither makes an event, and the loop goes on to the next line; the end was taken out by
      // parseScript.
      case Line::Kind::End:
        continue;
      case Line::Kind::Keys:
        event_.key = line.keys[0];
        // The press goes out now and its release waits for the following next(), as two events.
        if (line.keyCount == 2) release_ = line.keys[1];
        return;
      case Line::Kind::Type:
        typeRest_ = line.text;
        // Both set to 0, so nextTypedKey starts with the new text and not with keys of an earlier
        // character.
        typedCount_ = typedNext_ = 0;
        if (nextTypedKey()) return;
        continue;
      case Line::Kind::Capture:
        event_.action = line.action;
        event_.file = std::string(line.text);
        return;
      case Line::Kind::Check:
        event_.action = ScriptAction::Check;
        event_.hash = line.hash;
        return;
    }
  }
  done_ = true;
}

// Starts from the first event on each call, so the cost grows with the index; going through all
// events is better done with one cursor. An index past the end gives a default event.
ScriptEvent ScriptEvents::operator[](std::size_t index) const {
  Cursor c = cursor();
  while (!c.done() && c.index() < index) c.next();
  return c.done() ? ScriptEvent{} : c.event();
}

// Works on pipes and devices as well as files, so the size is limited twice: from the file's
// stated size, and again while reading. Each failure leaves as a ScriptError without a line
// number.
std::string readScriptFile(const std::string& path) {
  const auto cannotRead = [&](const std::string& why) {
    return ScriptError(path, 0, "cannot read the script" + (why.empty() ? "" : ": " + why));
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw cannotRead(std::strerror(errno));
  // Closes the descriptor on every way out below, the throws included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw cannotRead(std::strerror(errno));
  // A directory can be opened for reading and would fail only at the read; this gives it a plain
  // message.
  if (S_ISDIR(st.st_mode)) throw cannotRead("it is a directory");
  const std::string tooLarge =
      "it is larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB";
  // Refuses a large regular file before anything of it is read.
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxScriptBytes) {
    throw cannotRead(tooLarge);
  }
  // A device or a pipe tells no size: read up to the limit, then one byte
  // more to tell whether it goes on.
  std::string text;
  constexpr std::size_t kChunk = 64 * 1024;
  for (;;) {
    // Exactly the limit has been read: end of file here means the text just fits, and one byte
    // more means it is too large.
    if (text.size() == kMaxScriptBytes) {
      char more = 0;
      const ssize_t n = ::read(fd, &more, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw cannotRead(std::strerror(errno));
      if (n > 0) throw cannotRead(tooLarge);
      return text;
    }
    const std::size_t want = std::min(kChunk, kMaxScriptBytes - text.size());
    const std::size_t had = text.size();
    if (text.capacity() < had + want) {
      // At least doubles the capacity, so a long text is not copied for each chunk, but does not
      // ask for more than the limit.
      text.reserve(std::min(kMaxScriptBytes, std::max(2 * text.capacity(), had + want)));
    }
    text.resize(had + want);
    const ssize_t n = ::read(fd, text.data() + had, want);
    if (n < 0) {
      // Takes back the room made for this chunk, or an interrupted read would leave NUL bytes in
      // the text when it is tried again.
      text.resize(had);
      if (errno == EINTR) continue;
      throw cannotRead(std::strerror(errno));
    }
    // A pipe may give less than was asked for; the text is cut to what arrived, and a read of 0
    // bytes is the end.
    text.resize(had + static_cast<std::size_t>(n));
    if (n == 0) return text;
  }
}

// parseLine calls this before it reads anything, comments included. The size is without the line
// end, and the column counts bytes from 1.
void checkLineBytes(std::string_view line) {
  if (line.size() > kMaxLineBytes) {
    throw SyntaxError{"the line is longer than " + std::to_string(kMaxLineBytes) + " bytes"};
  }
  if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) {
    throw SyntaxError{"a NUL byte (00 hex) at column " + std::to_string(nul + 1)};
  }
}

// A '\r' is dropped at the end alone; at the front it counts as content.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Makes script text fit for a message: a byte 0x1B is written \x1B, so control bytes do not reach
// the terminal, and a long token is cut, with "..." inside the closing quote.
std::string quotedToken(std::string_view token) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "'";
  for (const char ch : token.substr(0, kShownTokenBytes)) {
    // Unsigned, because a plain char may be negative for bytes from 0x80 up, and the shift below
    // would then index before the hex digits.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      out += ch;
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (token.size() > kShownTokenBytes) out += "...";
  return out + "'";
}

}  // namespace common
