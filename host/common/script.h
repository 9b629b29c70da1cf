// Headless scripts: timed key events and screen captures, one a line.
//
//   # a comment line; blank lines are skipped
//   TIME VERB [ARGUMENT]
//
// TIME is virtual milliseconds from the start, a decimal number with at most
// three decimals ("1500", "16.5"), never smaller than the time of the line
// before. It becomes PIT clocks rounded up, so an event never happens before
// its time. Verbs:
//
//   press KEY        the key goes down and up
//   down KEY         the key goes down (and repeats while held)
//   up KEY           the key comes up
//   type TEXT        each character as a press of the key that types it on a
//                    US layout, Left Shift held around shifted ones. TEXT is
//                    the rest of the line after the one blank that follows
//                    the verb, taken as it stands (a "#" in it is typed);
//                    escapes \n Enter, \t Tab, \b Backspace, \e Esc, \\ a "\".
//   dump FILE        write the screen as JSON (host/common/dump.h)
//   screenshot FILE  write a PNG of what the window would show
//
// On other lines than `type`, a "#" after a blank starts a comment.
//
// A stamped script (a recording, host/common/replay.h) puts the operation
// count at which each event takes effect before its time, on every line:
//
//   @COUNT TIME VERB [ARGUMENT]
//
// Counts never decrease; the time is only there for reading. Such a script
// carries every key event itself, repeats included, and two more verbs:
//
//   down KEY [char=N]  up KEY  repeat KEY [char=N]   (N: the character 0-255
//                    the host's keyboard layout gave the press; without it
//                    the console's US layout decides)
//   check HASH       the screen and state hash (16 hex digits) once the
//                    operation COUNT has ended
//   end HASH HOW     the run ended at COUNT with this hash, HOW being
//                    program, closed, input or time-limit; the last line
//
// The window host (--script in the window, on the real clock), the terminal
// and the headless host all run a parsed Script: its events, in time order.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/keyboard.h"

namespace common {

// A bad line, or a file that cannot be read. what() is "FILE:LINE: message"
// (just "FILE: message" when no line is to blame).
class ScriptError : public std::runtime_error {
 public:
  ScriptError(const std::string& file, int line, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  std::string message_;
};

// What is wrong with a piece of a line, without the place; the caller adds
// the file and line (thrown by the helpers below).
struct SyntaxError {
  std::string message;
};

enum class ScriptAction : std::uint8_t { Key, Dump, Screenshot, Check };

// The word a recording's end line gives how the run ended (con::RunEnd).
std::string_view runEndName(con::RunEnd how);

struct ScriptEvent {
  con::Clocks at = 0;
  int line = 0;  // where it came from, for messages
  ScriptAction action = ScriptAction::Key;
  con::PcKeyEvent key;  // ScriptAction::Key: a Press or a Release
  std::string file;     // ScriptAction::Dump and Screenshot
  // Stamped scripts: the operation count at which the event takes effect,
  // and for ScriptAction::Check the hash there.
  std::uint64_t position = 0;
  std::uint64_t hash = 0;
  // Whether the event writes a file (a dump or a screenshot).
  bool writesFile() const {
    return action == ScriptAction::Dump || action == ScriptAction::Screenshot;
  }
};

// The end line of a recording.
struct RecordedEnd {
  std::uint64_t position = 0;
  std::uint64_t hash = 0;
  con::RunEnd how = con::RunEnd::Program;
  int line = 0;
  con::Clocks at = 0;  // the time beside it
};

struct Script;

// The events of a script, read from the script's text as they are wanted:
// the text is parsed whole once (every line checked, the events counted) and
// kept, and a cursor turns its lines into events again as a run goes, a
// `type` line one key at a time. So a script holds little more memory than
// its file, however many key events its `type` lines make (four a capital).
class ScriptEvents {
 public:
  // Reads the events in order: event() is the one it stands at.
  class Cursor {
   public:
    Cursor() = default;
    bool done() const { return done_; }
    const ScriptEvent& event() const { return event_; }
    // Its place among the script's events, from 0.
    std::size_t index() const { return index_; }
    void next();

   private:
    friend class ScriptEvents;
    explicit Cursor(std::shared_ptr<const std::string> text);
    // Reads lines up to the next one that holds events.
    void nextLine();
    // The next key of the `type` text being walked; false at its end.
    bool nextTypedKey();

    std::shared_ptr<const std::string> text_;
    std::size_t offset_ = 0;  // where the next line begins
    int lineNumber_ = 0;
    bool done_ = true;
    std::size_t index_ = 0;
    ScriptEvent event_;
    // A `press` line's release, still to come.
    std::optional<con::PcKeyEvent> release_;
    // A `type` line: the text not yet typed, and the keys of the character
    // being typed (at most four), with the one to come next.
    std::string_view typeRest_;
    std::array<con::PcKeyEvent, 4> typed_{};
    int typedCount_ = 0;
    int typedNext_ = 0;
  };

  // An input iterator over the events, for range-for.
  class Iterator {
   public:
    using value_type = ScriptEvent;
    using difference_type = std::ptrdiff_t;
    const ScriptEvent& operator*() const { return cursor_.event(); }
    const ScriptEvent* operator->() const { return &cursor_.event(); }
    Iterator& operator++() {
      cursor_.next();
      return *this;
    }
    void operator++(int) { cursor_.next(); }
    bool operator==(std::default_sentinel_t) const { return cursor_.done(); }

   private:
    friend class ScriptEvents;
    explicit Iterator(Cursor cursor) : cursor_(std::move(cursor)) {}
    Cursor cursor_;
  };

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Cursor cursor() const { return text_ ? Cursor(text_) : Cursor(); }
  Iterator begin() const { return Iterator(cursor()); }
  std::default_sentinel_t end() const { return {}; }
  // The event at `index`, read from the start: for a few events; walk a
  // cursor through many.
  ScriptEvent operator[](std::size_t index) const;

  // Counted when the script was parsed.
  std::size_t checks() const { return checks_; }
  std::size_t captures() const { return captures_; }
  std::size_t repeats() const { return repeats_; }  // a recording's
  // The latest time of any event (a stamped script's times may go back).
  con::Clocks latestAt() const { return latestAt_; }

 private:
  friend Script parseScript(std::string text, const std::string& fileName);
  std::shared_ptr<const std::string> text_;
  std::size_t count_ = 0;
  std::size_t checks_ = 0;
  std::size_t captures_ = 0;
  std::size_t repeats_ = 0;
  con::Clocks latestAt_ = 0;
};

struct Script {
  std::string fileName;
  // In time order, equal times keeping line order; in a stamped script in
  // the order of the counts.
  ScriptEvents events;
  bool stamped = false;
  std::optional<RecordedEnd> end;  // stamped scripts: the recording's end line
};

// Parses a whole script, which keeps the text. Throws ScriptError naming
// the first bad line.
Script parseScript(std::string text, const std::string& fileName);
inline Script parseScript(std::string_view text, const std::string& fileName) {
  return parseScript(std::string(text), fileName);
}
inline Script parseScript(const char* text, const std::string& fileName) {
  return parseScript(std::string(text), fileName);
}
// Reads and parses a script file. Throws ScriptError.
Script loadScript(const std::string& path);

// --- The files, shared with console-script -----------------------------------

// A script or console-script file is refused past this size, and a line past
// this length: far beyond any script written by hand or by a test, small
// enough that an endless input (a device, a pipe) is refused at once.
inline constexpr std::size_t kMaxScriptBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

// The whole of a script file, read without ever holding more than
// kMaxScriptBytes. Throws ScriptError (no line) for a file that cannot be
// read, a directory, and a file past the limit.
std::string readScriptFile(const std::string& path);

// Throws SyntaxError for a line past kMaxLineBytes or one that holds a NUL
// byte (which no verb takes, and which would cut a message short).
void checkLineBytes(std::string_view line);

// A piece of a line as a message shows it: in single quotes, at most
// kShownTokenBytes of it followed by "..." when it is longer, bytes outside
// printable ASCII as \xHH.
inline constexpr std::size_t kShownTokenBytes = 40;
std::string quotedToken(std::string_view token);

// --- Pieces of the line syntax, shared with console-script and settings ------

// A blank between words: a space or a tab.
inline bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
// `s` without its leading and trailing blanks (and a trailing '\r').
std::string_view trimmed(std::string_view s);

// Whether `verb` is one of press, down, up, type.
bool isInputVerb(std::string_view verb);
// The key events of an input verb, all at one moment: `press a` gives a Press
// and a Release, `type A` a Left Shift press, an "a" press and release and
// the Shift release. Throws SyntaxError.
std::vector<con::PcKeyEvent> inputVerbEvents(std::string_view verb, std::string_view argument);
// A `type` text with its escapes replaced. Throws SyntaxError.
std::string decodeTypeText(std::string_view text);

// The character of the escape "\c" that scripts and console-script strings
// share (\n Enter 13, \t, \b, \e Esc 27, \\), or -1 for another c.
int commonEscape(char c);
// A decimal number of milliseconds as PIT clocks, rounded up. Throws SyntaxError.
con::Clocks clocksFromDecimalMs(std::string_view text);

}  // namespace common
