// Key names and typed text, as scripts and console-script's input verbs read
// them: the first byte picks the verb, the rest is its argument.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/key_names.h"
#include "host/common/script.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kVerbs[] = {"press", "down", "up", "type"};
  const std::string_view verb = kVerbs[data[0] % 4];
  const std::string_view argument(reinterpret_cast<const char*>(data) + 1, size - 1);

  if (const auto key = common::keyFromName(argument))
    FUZZ_CHECK(key->scanCode >= 1 && key->scanCode < 128);
  for (const char c : argument) {
    if (const auto typed = common::keyForCharacter(static_cast<unsigned char>(c)))
      FUZZ_CHECK(typed->key.scanCode >= 1 && typed->key.scanCode < 128);
  }
  try {
    const auto events = common::inputVerbEvents(verb, argument);
    FUZZ_CHECK(!events.empty());
    // Every key that goes down comes up again, except after `down`.
    int held = 0;
    for (const con::PcKeyEvent& e : events) {
      FUZZ_CHECK(e.action != con::KeyAction::Repeat);
      held += e.action == con::KeyAction::Press ? 1 : -1;
      FUZZ_CHECK(held >= (verb == "up" ? -1 : 0));
    }
    FUZZ_CHECK(held == (verb == "down" ? 1 : verb == "up" ? -1 : 0));
  } catch (const common::SyntaxError& e) {
    FUZZ_CHECK(!e.message.empty());
  }
  return 0;
}
