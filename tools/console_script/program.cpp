// The console-script framework: the op table, the line parser and the
// running of lines and handler blocks.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <set>

#include "host/common/script.h"
#include "tools/console_script/ops.h"

namespace console_script {

namespace {

// Function-local, so that registrars of any file may run first.
std::map<std::string, Op, std::less<>>& opTable() {
  // Lines keep pointers to the ops stored here. A std::map leaves its elements in place when
  // others are inserted, so those pointers stay good.
  static std::map<std::string, Op, std::less<>> table;
  return table;
}

using common::isBlank;
using common::SyntaxError;

// The wording has to fit two messages: "X is not ..." in number() and "OP needs ... as argument N"
// in parseProgram().
std::string_view kindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::Int16:
      return "a whole number -32768 to 32767";
    case ArgKind::Int32:
      return "a whole number -2147483648 to 2147483647";
    case ArgKind::Real:
      return "a number";
    case ArgKind::String:
      return "a string in double quotes";
    case ArgKind::Word:
      return "a word";
    case ArgKind::Block:
      return "the name of a handler block";
    case ArgKind::Text:
      return "a text";
  }
  return "an argument";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads lines one argument at a time.
class LineReader {
 public:
  // The reader only views the line: word() and text() return pieces of the caller's buffer, which
  // must outlive them.
  explicit LineReader(std::string_view rest) : rest_(rest) {}

  void skipBlanks() {
    while (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
  }
  // Nothing but blanks and a comment is left.
  bool atEnd() {
    // A '#' starts a comment only where a new argument could begin; inside a word, as in a#b, it
    // is an ordinary character.
    skipBlanks();
    return rest_.empty() || rest_.front() == '#';
  }
  std::string_view word() {
    skipBlanks();
    std::size_t n = 0;
    while (n < rest_.size() && !isBlank(rest_[n])) ++n;
    const std::string_view w = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return w;
  }
  // The rest of the line after the one blank that ends the op's name.
  std::string_view text() {
    // Just one blank goes, so further leading blanks belong to the text, and so does any '#'.
    if (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
    const std::string_view t = rest_;
    rest_ = {};
    return t;
  }
  std::string string() {
    skipBlanks();
    // argument() compares this message word for word to reword it, so the two places must change
    // together.
    if (rest_.empty() || rest_.front() != '"') throw SyntaxError{"a string in double quotes"};
    std::string out;
    std::size_t i = 1;
    for (;; ++i) {
      if (i >= rest_.size()) throw SyntaxError{"the string has no closing '\"'"};
      const char c = rest_[i];
      if (c == '"') break;
      if (c != '\\') {
        out += c;
        continue;
      }
      // Steps onto the character after the backslash; a line that ends in a backslash counts as an
      // unclosed string.
      if (++i >= rest_.size()) throw SyntaxError{"the string has no closing '\"'"};
      if (const int common = common::commonEscape(rest_[i]); common >= 0) {
        out += static_cast<char>(common);
        continue;
      }
      switch (rest_[i]) {
        case '"':
          out += '"';
          break;
        case 'x': {
          // A digit past the end of the line gives -1, just like a character that is no hex digit.
          // For \x41, hi is 4 and lo is 1, which makes 4 * 16 + 1 = 65, 'A'.
          const int hi = i + 1 < rest_.size() ? hexDigit(rest_[i + 1]) : -1;
          const int lo = i + 2 < rest_.size() ? hexDigit(rest_[i + 2]) : -1;
          if (hi < 0 || lo < 0) throw SyntaxError{"\\x needs two hex digits"};
          out += static_cast<char>(hi * 16 + lo);
          // Leaves i on the second digit; the loop's own ++i then moves past it.
          i += 2;
          break;
        }
        default:
          throw SyntaxError{std::string("unknown escape '\\") + rest_[i] +
                            "' (known: \\n \\t \\b \\e \\\\ \\\" \\xHH)"};
      }
    }
    // i stands on the closing quote here, so the quote is removed as well.
    rest_.remove_prefix(i + 1);
    if (!rest_.empty() && !isBlank(rest_.front())) {
      throw SyntaxError{"a blank must follow the string"};
    }
    return out;
  }

 private:
  std::string_view rest_;
};

// A decimal number: [+-] digits [. digits] [E [+-] digits], or with no digits
// before the point.
Arg number(std::string_view token, ArgKind kind) {
  // The token's form is checked by hand before any conversion, because strtod alone would also
  // take hex, "inf" and "nan". With "0x10" the scan stops at the 'x', i is 1 and not 4, and the
  // token is refused.
  Arg a;
  a.kind = kind;
  a.text = std::string(token);
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  // Counts the digits on both sides of the point, so "5." and ".5" pass while "." and "-" fail.
  std::size_t digits = 0;
  while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) ++i, ++digits;
  bool whole = true;
  if (i < token.size() && token[i] == '.') {
    whole = false;
    for (++i; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i) {
      ++digits;
    }
  }
  if (digits > 0 && i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    whole = false;
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) {
      ++i, ++expDigits;
    }
    // An exponent without digits, as in "1e", is turned into the "no digits" case so that the
    // check below refuses it.
    if (expDigits == 0) digits = 0;
  }
  if (digits == 0 || i != token.size()) {
    throw SyntaxError{common::quotedToken(a.text) + " is not " + std::string(kindName(kind))};
  }
  a.real = std::strtod(a.text.c_str(), nullptr);
  // strtod returns infinity on overflow, so "1e999" ends here.
  if (!std::isfinite(a.real)) throw SyntaxError{common::quotedToken(a.text) + " is too large"};
  // Whole refers to the spelling: "2.0" and "1e3" are not whole. The bound 9e18 lies below 2^63
  // (about 9.22e18), so strtoll cannot overflow.
  a.whole = whole && std::fabs(a.real) < 9e18;
  if (a.whole) a.integer = std::strtoll(a.text.c_str(), nullptr, 10);
  // For Real these limits are computed but not applied.
  const std::int64_t low = kind == ArgKind::Int16 ? -32768 : -2147483648LL;
  const std::int64_t high = kind == ArgKind::Int16 ? 32767 : 2147483647LL;
  if (kind != ArgKind::Real && (!a.whole || a.integer < low || a.integer > high)) {
    throw SyntaxError{common::quotedToken(a.text) + " is not " + std::string(kindName(kind))};
  }
  return a;
}

Arg argument(LineReader& reader, ArgKind kind) {
  switch (kind) {
    case ArgKind::Int16:
    case ArgKind::Int32:
    case ArgKind::Real:
      return number(reader.word(), kind);
    case ArgKind::String: {
      Arg a;
      a.kind = kind;
      try {
        a.text = reader.string();
      } catch (const SyntaxError& e) {
        // Only the missing opening quote is reworded; the other messages of string() are complete
        // and pass through unchanged.
        if (e.message == "a string in double quotes") {
          throw SyntaxError{"expected a string in double quotes"};
        }
        throw;
      }
      return a;
    }
    case ArgKind::Word:
    case ArgKind::Block: {
      Arg a;
      a.kind = kind;
      a.text = std::string(reader.word());
      return a;
    }
    case ArgKind::Text: {
      Arg a;
      a.kind = kind;
      a.text = std::string(reader.text());
      if (a.text.empty()) throw SyntaxError{"a text is missing"};
      return a;
    }
  }
  return {};
}

// A block may be named before it is defined, so names are collected with their lines and looked up
// once the whole text is read.
struct PendingBlockName {
  std::string name;
  int line;
};

}  // namespace

// A name registered twice keeps the later op. Registrars in different files run in no fixed order,
// so names must be unique across files.
OpRegistrar::OpRegistrar(std::initializer_list<Op> ops) {
  for (const Op& op : ops) opTable().insert_or_assign(op.name, op);
}

const Op* findOp(std::string_view name) {
  const auto& table = opTable();
  const auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

// Reads and checks the whole script without running any op, and throws ScriptError for the first
// fault found. Each stored line holds its op and its converted arguments, so running needs no
// further parsing.
ScriptProgram parseProgram(std::string_view text, const std::string& fileName) {
  ScriptProgram program;
  program.fileName = fileName;
  std::vector<PendingBlockName> blockNames;
  // Where finished operation lines go: the main program or the open block. No block is added while
  // another is open, so the pointer into program.blocks is not disturbed while in use.
  std::vector<Line>* target = &program.lines;
  std::string openBlock;
  int openBlockLine = 0;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a final newline, end is npos and substr takes all that is left.
    std::string_view lineText = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!lineText.empty() && lineText.back() == '\r') lineText.remove_suffix(1);
    try {
      // Comes before the comment test, so comment lines are checked too.
      common::checkLineBytes(lineText);
      LineReader reader(lineText);
      if (reader.atEnd()) continue;
      const std::string_view name = reader.word();
      if (name == "handler") {
        if (!openBlock.empty()) {
          throw SyntaxError{"handler blocks do not nest: the block " +
                            common::quotedToken(openBlock) + " of line " +
                            std::to_string(openBlockLine) + " has no 'end'"};
        }
        const std::string_view blockName = reader.word();
        // word() does not stop at '#', so a comment in place of the name has to be recognised
        // here.
        if (blockName.empty() || blockName.front() == '#') {
          throw SyntaxError{"handler needs a name"};
        }
        if (!reader.atEnd()) throw SyntaxError{"handler takes one name"};
        if (program.blocks.count(std::string(blockName)) != 0) {
          throw SyntaxError{"the handler block " + common::quotedToken(blockName) +
                            " is defined twice"};
        }
        openBlock = std::string(blockName);
        openBlockLine = lineNumber;
        // Creates the entry at once, so a block without lines still counts as defined.
        target = &program.blocks[openBlock];
        continue;
      }
      if (name == "end") {
        if (openBlock.empty()) throw SyntaxError{"'end' without a handler block"};
        if (!reader.atEnd()) throw SyntaxError{"'end' takes no arguments"};
        openBlock.clear();
        target = &program.lines;
        continue;
      }
      const Op* op = findOp(name);
      if (op == nullptr) throw SyntaxError{"unknown operation " + common::quotedToken(name)};
      Line line{lineNumber, op, {}};
      // Optional arguments are the last ones: with three arguments and one optional, required is 2
      // and only the third may be missing.
      const std::size_t required = op->args.size() - static_cast<std::size_t>(op->optional);
      for (std::size_t i = 0; i < op->args.size(); ++i) {
        const ArgKind kind = op->args[i];
        // atEnd() would eat leading blanks and take a '#' for a comment, both of which belong to a
        // Text argument.
        if (kind != ArgKind::Text && reader.atEnd()) {
          if (i >= required) break;
          throw SyntaxError{op->name + " needs " + std::string(kindName(kind)) + " as argument " +
                            std::to_string(i + 1)};
        }
        line.args.push_back(argument(reader, kind));
        if (kind == ArgKind::Block) blockNames.push_back({line.args.back().text, lineNumber});
      }
      if (!reader.atEnd()) {
        throw SyntaxError{op->name + " takes " + std::to_string(op->args.size()) + " argument" +
                          (op->args.size() == 1 ? "" : "s") + ": " +
                          common::quotedToken(reader.word()) + " is too many"};
      }
      // Runs after the conversion and count checks, so a check may index every required argument.
      // What it throws gets its line number below.
      if (op->check) op->check(line.args);
      target->push_back(std::move(line));
    } catch (const SyntaxError& e) {
      // SyntaxError carries only a message; file and line are added here.
      throw common::ScriptError(fileName, lineNumber, e.message);
    }
  }
  if (!openBlock.empty()) {
    // Reports the line that opened the block, since the end of the file would not show which one
    // is meant.
    throw common::ScriptError(
        fileName, openBlockLine,
        "the handler block " + common::quotedToken(openBlock) + " has no 'end'");
  }
  for (const PendingBlockName& b : blockNames) {
    if (program.blocks.count(b.name) == 0) {
      throw common::ScriptError(fileName, b.line,
                                "no handler block is named " + common::quotedToken(b.name));
    }
  }
  return program;
}

void Context::print(std::string_view text) {
  out << text << '\n';
}

// Records the failure and returns, so the script goes on; the message goes to stderr, apart from
// the script's own output.
void Context::outputFailed(const std::string& error) {
  std::cerr << "console-script: " << program.fileName << ":" << line << ": " << error << '\n';
  ++failedOutputs;
}

void Context::runLines(const std::vector<Line>& lines) {
  const int outer = line;
  for (const Line& l : lines) {
    line = l.number;
    l.op->run(*this, l.args);
  }
  line = outer;
}

void Context::runBlock(const std::string& name) {
  const auto it = program.blocks.find(name);
  // An unknown name does nothing; names given as Block arguments were already checked by
  // parseProgram().
  if (it != program.blocks.end()) runLines(it->second);
}

std::string quoted(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char ch : bytes) {
    // char may be signed; without the cast, bytes from 0x80 up could give a negative index into
    // hex.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 32 && c < 127) {
      out += ch;
    } else {
      // Always two digits, so a following character cannot be read as part of the escape: byte 27
      // then 'A' gives \x1BA, which LineReader::string() reads back as the same two bytes.
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "\"";
}

}  // namespace console_script
