// console-script's operations: the table of what a script line may name, and
// the context an operation runs in.
//
// Every ops_*.cpp file in this folder joins the program by itself: it
// registers its operations with one static OpRegistrar. An operation has a
// name (the console operation's own), the kinds of its arguments, the
// function that runs it, and optionally a check that refuses bad arguments
// while the whole file is parsed, before anything runs. For example:
//
//   #include "tools/console_script/ops.h"
//
//   namespace {
//   const console_script::OpRegistrar kCursorOps{{
//       {"setCursor", {console_script::ArgKind::Int16, console_script::ArgKind::Int16},
//        [](console_script::Context& ctx, const console_script::Args& a) {
//          ctx.console.setCursor(a[0].int16(), a[1].int16());
//        }},
//   }};
//   }  // namespace
//
// A script line is the name and its arguments separated by blanks; a "#"
// outside a string starts a comment. Arguments:
//   numbers   -12, 275, 0.1, 1E+07 (ArgKind::Int16, Int32 whole; Real any)
//   strings   "A\x01" with \n (13), \t, \b, \e (27), \\, \" and \xHH
//   words     int, single, a key name, a handler block's name
// Operations that return something print it with ctx.print, one line each.
//
// Handler blocks: the lines between `handler NAME` and `end` are parsed like
// all others but run only when an operation calls ctx.runBlock(NAME), for
// instance from a trap handler (an argument of kind ArgKind::Block must name a
// block defined somewhere in the file).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "host/headless/headless_host.h"

namespace console_script {

enum class ArgKind : std::uint8_t {
  Int16,   // a whole number -32768 ... 32767
  Int32,   // a whole number -2147483648 ... 2147483647
  Real,    // a decimal number, as the op takes it (single() rounds to a single)
  String,  // a string in double quotes, with escapes: a byte string
  Word,    // a bare word
  Block,   // the name of a handler block of the file
  Text,    // the rest of the line after one blank, as it stands (last argument only)
};

struct Arg {
  ArgKind kind = ArgKind::Word;
  std::int64_t integer = 0;  // Int16, Int32; Real when `whole`
  double real = 0;           // Int16, Int32, Real
  bool whole = false;        // the number was written without point or exponent
  std::string text;          // the source token; the bytes of a String; a Word, Block or Text

  std::int16_t int16() const { return static_cast<std::int16_t>(integer); }
  std::int32_t int32() const { return static_cast<std::int32_t>(integer); }
  // A Real as a single: the decimal text rounded once, straight to a single.
  float single() const { return std::strtof(text.c_str(), nullptr); }
  // A Real in the evaluation format (64-bit significand), rounded once.
  con::Real evaluated() const { return std::strtold(text.c_str(), nullptr); }
};
using Args = std::vector<Arg>;

class Context;
using OpRun = std::function<void(Context&, const Args&)>;
// Throws common::SyntaxError{message} for arguments the op refuses; the parser
// adds the file and line.
using OpCheck = std::function<void(const Args&)>;

struct Op {
  std::string name;
  std::vector<ArgKind> args;
  OpRun run;
  OpCheck check = {};
  // How many of the last arguments may be left out (the op sees fewer Args).
  int optional = 0;
};

// One static object per ops_*.cpp file adds its operations to the table.
class OpRegistrar {
 public:
  OpRegistrar(std::initializer_list<Op> ops);
};

// The operation of that name, or nullptr.
const Op* findOp(std::string_view name);

// One parsed line, ready to run.
struct Line {
  int number = 0;
  const Op* op = nullptr;
  Args args;
};

struct ScriptProgram {
  std::string fileName;
  std::vector<Line> lines;                          // the main part, in order
  std::map<std::string, std::vector<Line>> blocks;  // handler blocks by name
};

// Parses a whole console-script file. Throws common::ScriptError naming the file
// and the first bad line.
ScriptProgram parseProgram(std::string_view text, const std::string& fileName);

// What the operations need of the host besides the console (whose clock they
// read through Console::now): key events that take effect at once (the
// headless host's; in the window the keys come from the keyboard, and
// console-script refuses the key verbs).
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual void keyEventNow(const con::PcKeyEvent& event) = 0;
};

// What an operation runs with.
class Context {
 public:
  Context(con::Console& c, ScriptHost& h, const ScriptProgram& p, std::ostream& o, int& failures)
      : console(c), host(h), program(p), out(o), failedOutputs(failures) {}

  con::Console& console;
  ScriptHost& host;
  const ScriptProgram& program;
  std::ostream& out;
  int line = 0;  // the script line running now
  // Output files (dump, screenshot) that could not be written: each is named
  // on standard error as it fails, and the run's status becomes 2.
  int& failedOutputs;

  // One line of the run's output on standard output.
  void print(std::string_view text);
  // A file the running line could not write: "console-script: FILE:LINE: error".
  void outputFailed(const std::string& error);
  // Runs the lines of a handler block; an unknown name does nothing (the
  // parser refuses it already for ArgKind::Block).
  void runBlock(const std::string& name);
  // Runs lines in order (the main part, or a block).
  void runLines(const std::vector<Line>& lines);
};

// A byte string as console-script writes it: in double quotes; a quote or a
// backslash gets a backslash before it, bytes outside printable ASCII are \xHH.
std::string quoted(std::string_view bytes);

}  // namespace console_script
