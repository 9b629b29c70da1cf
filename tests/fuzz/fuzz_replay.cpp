// Recordings of any keys verify: the bytes make a script for one of the
// games (keys, holds, typed texts, at times near and far apart, perhaps a
// time limit), which runs headless with --record; the recording then
// replays with --verify, and must verify.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/headless/headless_run.h"
#include "tests/fuzz/fuzz_check.h"
#include "veldrak/shooter.h"
#include "zentar/dodge.h"

namespace {

// There are 32 names, so the low five bits of an event's second byte pick the key while its top
// three pick the action, each independent of the other. With another count the two choices would
// overlap.
const char* const kKeys[] = {
    "space", "comma", "period",   "q",       "f",          "y",       "n",      "enter",
    "kp4",   "kp6",   "kp8",      "kp2",     "ralt",       "lshift",  "rshift", "lctrl",
    "rctrl", "lalt",  "capslock", "numlock", "scrolllock", "pause",   "escape", "backspace",
    "a",     "z",     "1",        "left",    "up",         "kpenter", "f1",     "tab"};
// The backslash stands for the whole two-character "\n" when picked; the picks leave out the
// terminating zero.
const char kTypable[] = "aqyznQYNF,. 19!\\n";

// Past the end it reads zeros, so an event cut short by the end of the input is still complete.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool left() const { return at < size; }
  unsigned next() { return at < size ? data[at++] : 0; }
};

// The directory is made once per process and carries its id, so fuzzers running side by side don't
// overwrite each other's files. Each input reuses the same names.
std::string path(const std::string& name) {
  static const std::string dir = [] {
    const auto d =
        std::filesystem::temp_directory_path() / ("fuzz-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir + "/" + name;
}

// A run with standard output and error out of the way.
int quietly(const std::string& name, const con::ProgramInfo& info,
            const std::function<void(con::Console&)>& body, const headless::RunFiles& files) {
  // Text already buffered must go out before the descriptors change, or it would end up in
  // /dev/null.
  std::fflush(stdout);
  std::fflush(stderr);
  const int null = ::open("/dev/null", O_WRONLY);
  const int out = ::dup(1), err = ::dup(2);
  ::dup2(null, 1);
  ::dup2(null, 2);
  const int status = headless::runHeadlessProgram(
      name, info, files, [&](con::Console& c, headless::HeadlessHost&) { body(c); });
  // Flushed while still redirected, or the run's buffered text would appear on the restored
  // output.
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::close(out);
  ::close(err);
  ::close(null);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  // Bits 0-2 pick the game, bit 3 sets a time limit and bits 4-7 its length. Empty input gives 0:
  // the dodging game with an empty script.
  const unsigned head = in.next();
  // The shooter runs some 50000 operations a second: one input in eight.
  const bool shooter = (head & 7) == 7;
  std::string script;
  // Only ever added to, so the script's times never go backwards.
  std::int64_t us = 0;
  for (int events = 0; in.left() && events < 40; ++events) {
    const unsigned when = in.next();
    // The top two bits pick the unit, the low six the count: 0x45 is unit 1, count 5, so 5 ms
    // later.
    switch (when >> 6) {
      case 0:
        us += when & 63;  // microseconds: in one wait
        break;
      case 1:
        us += 1000 * (when & 63);
        break;
      case 2:
        us += 16000 * (when & 63);
        break;
      default:
        us += 200000 * (when & 63);  // far: waits passed over
    }
    const unsigned what = in.next();
    const std::string key = kKeys[what % (sizeof kKeys / sizeof kKeys[0])];
    // Milliseconds with three decimals keep every microsecond: 16005 becomes "16.005 ".
    char time[32];
    std::snprintf(time, sizeof time, "%lld.%03lld ", static_cast<long long>(us / 1000),
                  static_cast<long long>(us % 1000));
    // For example, 0x65 gives action 3 and key 5: "down y".
    switch ((what >> 5) & 7) {
      case 0:
      case 1:
      case 2:
        script += time + ("press " + key) + "\n";
        break;
      case 3:
        script += time + ("down " + key) + "\n";
        break;
      case 4:
        script += time + ("up " + key) + "\n";
        break;
      case 5: {
        std::string text;
        for (unsigned n = 1 + in.next() % 4; n > 0; --n) {
          const auto c = static_cast<unsigned>(in.next() % (sizeof kTypable - 1));
          // "\n" whole, never a lone "\".
          text += kTypable[c] == '\\' ? std::string("\\n") : std::string(1, kTypable[c]);
        }
        script += time + ("type " + text) + "\n";
        break;
      }
      case 6:
        // Ctrl+C as three events at one time, so their order rests on the order of the lines.
        script += time + std::string("down lctrl\n") + time + "press c\n" + time + "up lctrl\n";
        break;
      default:
        script += time + ("press " + key) + "\n" + time + "press " +
                  kKeys[in.next() % (sizeof kKeys / sizeof kKeys[0])] + "\n";
    }
  }

  const std::string name = shooter ? "veldrak" : "zentar";
  const con::ProgramInfo info = shooter ? veldrak::shooterInfo() : zentar::dodgingGameInfo();
  const std::function<void(con::Console&)> body =
      shooter ? veldrak::runShooter : zentar::runDodgingGame;
  headless::RunFiles made;
  made.script = path("keys.script");
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the run reads it.
  std::ofstream(*made.script, std::ios::binary | std::ios::trunc) << script;
  made.record = path("keys.rec");
  // From 0.05 to 22.55 seconds; a head of 0x28 gives 3.05.
  if (head & 8) made.timeLimitSeconds = 0.05 + (head >> 4) * 1.5;
  const int recorded = quietly(name, info, body, made);
  FUZZ_CHECK(recorded == 0 || recorded == 3 || recorded == 4);

  headless::RunFiles replayed;
  replayed.script = made.record;
  replayed.verify = true;
  const int verified = quietly(name, info, body, replayed);
  // Printed before the check aborts, since the script is far easier to read than the input bytes.
  if (verified != 0) {
    std::fprintf(stderr, "the recording of this script did not verify (status %d):\n%s", verified,
                 script.c_str());
  }
  FUZZ_CHECK(verified == 0);
  return 0;
}
