// console-script programs run on the headless host: whatever the lines ask of
// the console (shapes of any size, nested handlers, tones, waits, keys), the
// run ends by itself, with a run-time error, or at the time limit; never a
// crash, a hang or a leak. Programs that write files (dump, screenshot) are
// passed over, so that fuzzing writes nothing.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "host/common/script.h"
#include "host/headless/headless_host.h"
#include "tests/fuzz/fuzz_check.h"
#include "tools/console_script/ops.h"

namespace {

// Virtual time a run may take: tones and waits beyond it end at the limit.
constexpr con::Clocks kTimeLimit = 600 * con::kPitHz;

bool writesFiles(const std::vector<console_script::Line>& lines) {
  for (const console_script::Line& l : lines)
    if (l.op->name == "dump" || l.op->name == "screenshot") return true;
  return false;
}

class FuzzScriptHost : public console_script::ScriptHost {
 public:
  explicit FuzzScriptHost(headless::HeadlessHost& host) : host_(host) {}
  void keyEventNow(const con::PcKeyEvent& event) override { host_.keyEventNow(event); }

 private:
  headless::HeadlessHost& host_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  console_script::ScriptProgram program;
  try {
    program = console_script::parseProgram(text, "fuzz.cs");
  } catch (const common::ScriptError&) {
    return -1;  // not a program: not worth keeping in the corpus
  }
  if (writesFiles(program.lines)) return -1;
  for (const auto& [name, lines] : program.blocks)
    if (writesFiles(lines)) return -1;

  headless::HeadlessHost host;
  host.setConsoleInteractive(false);
  host.setTimeLimit(kTimeLimit);
  con::Console console(host, {"console", false});
  host.attach(console);
  FuzzScriptHost scriptHost(host);
  std::ostringstream out;
  int failedOutputs = 0;
  console.run([&](con::Console& c) {
    console_script::Context context(c, scriptHost, program, out, failedOutputs);
    context.runLines(program.lines);
  });
  FUZZ_CHECK(host.now() <= kTimeLimit);
  FUZZ_CHECK(console.screen().programEnded);
  return 0;
}
