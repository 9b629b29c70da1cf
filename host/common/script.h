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
// The window host (--script in the window, on the real clock) and the
// headless host both run a parsed Script: its events, in time order.
#pragma once

#include <cstdint>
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

// How a recorded run ended: by the program itself (its end, an error, a
// break), the window closed, a headless run stopped waiting for input or at
// its time limit.
enum class RunEnd : std::uint8_t { Program, Closed, Input, TimeLimit };
std::string_view runEndName(RunEnd how);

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
  RunEnd how = RunEnd::Program;
  int line = 0;
  con::Clocks at = 0;  // the time beside it
};

struct Script {
  std::string fileName;
  // In time order, equal times keeping line order; in a stamped script in
  // the order of the counts.
  std::vector<ScriptEvent> events;
  bool stamped = false;
  std::optional<RecordedEnd> end;  // stamped scripts: the recording's end line
};

// Parses a whole script. Throws ScriptError naming the first bad line.
Script parseScript(std::string_view text, const std::string& fileName);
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
