// The console-script reader on any bytes: a program whose every line names
// an operation with arguments of the kinds it takes and whose handler names
// all exist, or one clear error naming its file and line. Nothing runs.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/script.h"
#include "tests/fuzz/fuzz_check.h"
#include "tools/console_script/ops.h"

namespace {

void checkLines(const console_script::ScriptProgram& program,
                const std::vector<console_script::Line>& lines) {
  int last = 0;
  for (const console_script::Line& line : lines) {
    FUZZ_CHECK(line.op != nullptr && line.number > last);
    last = line.number;
    const std::size_t most = line.op->args.size();
    FUZZ_CHECK(line.args.size() <= most &&
               line.args.size() + static_cast<std::size_t>(line.op->optional) >= most);
    for (std::size_t i = 0; i < line.args.size(); ++i) {
      const console_script::Arg& a = line.args[i];
      FUZZ_CHECK(a.kind == line.op->args[i]);
      if (a.kind == console_script::ArgKind::Int16)
        FUZZ_CHECK(a.integer >= -32768 && a.integer <= 32767);
      if (a.kind == console_script::ArgKind::Block) FUZZ_CHECK(program.blocks.count(a.text) == 1);
      if (a.kind == console_script::ArgKind::String) {
        // A string written back as console-script writes it reads the same.
        const console_script::ScriptProgram again = console_script::parseProgram(
            "printString " + console_script::quoted(a.text), "again.cs");
        FUZZ_CHECK(again.lines.size() == 1 && again.lines[0].args[0].text == a.text);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const console_script::ScriptProgram program = console_script::parseProgram(text, "fuzz.cs");
    checkLines(program, program.lines);
    for (const auto& [name, lines] : program.blocks) {
      FUZZ_CHECK(!name.empty());
      checkLines(program, lines);
    }
  } catch (const common::ScriptError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(what.rfind("fuzz.cs:", 0) == 0);
    FUZZ_CHECK(e.line() >= 1 && !e.message().empty());
  }
  return 0;
}
