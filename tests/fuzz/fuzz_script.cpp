// The headless script reader on any bytes: a script, or one clear error
// naming its file and line; never a crash, a hang or a leak.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/script.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const common::Script script = common::parseScript(text, "fuzz.script");
    con::Clocks last = 0;
    std::uint64_t lastPosition = 0;
    int lastLine = 0;
    // Read from the text as they are wanted, the events are as many as
    // counted when it was parsed, each cursor at its place.
    std::size_t count = 0, checks = 0, captures = 0, repeats = 0;
    for (common::ScriptEvents::Cursor c = script.events.cursor(); !c.done(); c.next())
      FUZZ_CHECK(c.index() == count++);
    FUZZ_CHECK(count == script.events.size());
    for (const common::ScriptEvent& e : script.events) {
      checks += e.action == common::ScriptAction::Check;
      captures += e.writesFile();
      repeats += e.action == common::ScriptAction::Key && e.key.action == con::KeyAction::Repeat;
      FUZZ_CHECK(e.at <= script.events.latestAt());
      // In order, lines in order: by time, every event at or after the start;
      // a stamped script by its counts (its times are only for reading).
      if (script.stamped)
        FUZZ_CHECK(e.position >= lastPosition && e.at >= 0);
      else
        FUZZ_CHECK(e.at >= last);
      FUZZ_CHECK(e.line >= lastLine && e.line >= 1);
      last = e.at;
      lastPosition = e.position;
      lastLine = e.line;
      switch (e.action) {
        case common::ScriptAction::Key:
          FUZZ_CHECK(e.key.key.scanCode >= 1 && e.key.key.scanCode < 128);
          // A script's holds repeat by the keyboard's typematic; a recording
          // keeps the repeats it saw.
          FUZZ_CHECK(script.stamped || e.key.action != con::KeyAction::Repeat);
          break;
        case common::ScriptAction::Dump:
        case common::ScriptAction::Screenshot:
          FUZZ_CHECK(!e.file.empty());
          break;
        case common::ScriptAction::Check:
          FUZZ_CHECK(script.stamped && e.file.empty());
          break;
      }
    }
    FUZZ_CHECK(checks == script.events.checks() && captures == script.events.captures() &&
               repeats == script.events.repeats());
  } catch (const common::ScriptError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(what.rfind("fuzz.script:", 0) == 0);
    FUZZ_CHECK(e.line() >= 1 && !e.message().empty());
  }
  return 0;
}
