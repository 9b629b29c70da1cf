// console-script: runs console operations from a file, so that tests and bug
// reports can drive the console services directly: on the headless host's
// virtual clock, or with --window in a real window on the real clock.
//
//   console-script [--dump FILE] [--screenshot FILE] [--tone-log FILE]
//                  [--wav FILE] [--record FILE | --verify FILE] SCRIPT
//   console-script --window [--mute] [--screenshot FILE] [--record FILE] SCRIPT
//
// The operations are those of tools/console_script/ops_*.cpp; the line syntax
// is in tools/console_script/ops.h. The whole file is parsed before anything
// runs. Headless, a run-time error ends the run with its report on the screen
// and no key prompt. Exit status: 0 the run ended (after a run-time error
// too); 2 a bad command line or script; 3 an operation waited a virtual second
// for a key that never came.
//
// With --window the same lines run as a program in the window, as a game's
// would: `wait MS` sleeps MS real milliseconds, tones sound (unless --mute),
// the hotkeys work, and the last screen stays until a key or the window is
// closed. The key verbs (press, down, up, type) are refused there, since the
// window's keys come from the keyboard; an error report ends with its key
// prompt. --screenshot writes the screen the run ended on. Exit status: 0 the
// run ended or the window was closed; 1 no display to open a window on; 2 a bad
// command line or script, found before the window opens.
//
// --record writes the keys the run took, stamped with the operation counts
// at which they took effect (host/common/replay.h); --verify runs SCRIPT
// headless with such a recording's keys and compares, as a game's --verify
// does (status 5 where it differs). Neither takes the key verbs: the keys of
// a recording are the recording's.
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/script.h"
#include "host/headless/headless_run.h"
#include "host/launch/launch.h"
#include "tools/console_script/ops.h"

namespace {

constexpr const char* kName = "console-script";

// Error reports name the program "CONSOLE"; a script's steps carry no line
// numbers the report could show.
const con::ProgramInfo kInfo{"console", false};

// The verbs that feed key events in at the current time: the headless host
// takes them on the game thread, the window only from its own keyboard.
constexpr std::array<std::string_view, 4> kKeyVerbs{"press", "down", "up", "type"};

int usage(std::FILE* to, int status) {
  std::fprintf(to,
               "usage: %s [--dump FILE] [--screenshot FILE] [--tone-log FILE] [--wav FILE] "
               "SCRIPT\n"
               "       %s --window [--mute] [--screenshot FILE] [--record FILE] SCRIPT\n"
               "  --window       run the script in a window on the real clock (no key verbs)\n"
               "  --mute         in the window, no sound\n"
               "  --record FILE  write the keys the run took as a recording\n"
               "  --verify FILE  run headless with a recording's keys and compare (status 5 where "
               "it differs)\n",
               kName, kName);
  return status;
}

class HeadlessScriptHost : public cs::ScriptHost {
 public:
  explicit HeadlessScriptHost(hl::HeadlessHost& host) : host_(host) {}
  con::Clocks now() override { return host_.now(); }
  void keyEventNow(const con::PcKeyEvent& event) override { host_.keyEventNow(event); }

 private:
  hl::HeadlessHost& host_;
};

// The window's clock. Key events never come here: the key verbs are refused
// before the window opens.
class WindowScriptHost : public cs::ScriptHost {
 public:
  explicit WindowScriptHost(con::Host& host) : host_(host) {}
  con::Clocks now() override { return host_.now(); }
  void keyEventNow(const con::PcKeyEvent&) override {}

 private:
  con::Host& host_;
};

// The first line, in the main part or a handler block, that feeds keys in.
const cs::Line* firstKeyVerb(const cs::ScriptProgram& program) {
  const cs::Line* first = nullptr;
  auto scan = [&](const std::vector<cs::Line>& lines) {
    for (const cs::Line& l : lines) {
      for (const std::string_view verb : kKeyVerbs) {
        if (l.op->name == verb && (first == nullptr || l.number < first->number)) first = &l;
      }
    }
  };
  scan(program.lines);
  for (const auto& [name, lines] : program.blocks) scan(lines);
  return first;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  hl::RunFiles files;
  files.interactiveConsole = false;
  bool window = false;
  bool mute = false;
  std::string scriptPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return usage(stdout, 0);
    if (a == "--window") {
      window = true;
      continue;
    }
    if (a == "--mute") {
      mute = true;
      continue;
    }
    std::optional<std::string>* value = a == "--dump"         ? &files.dump
                                        : a == "--screenshot" ? &files.screenshot
                                        : a == "--tone-log"   ? &files.toneLog
                                        : a == "--wav"        ? &files.wav
                                        : a == "--record"     ? &files.record
                                        : a == "--verify"     ? &files.script
                                                              : nullptr;
    if (a == "--verify") files.verify = true;
    if (value != nullptr) {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "%s: argument %zu: %s needs a value\n", kName, i + 1, a.c_str());
        return 2;
      }
      *value = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "%s: argument %zu: unknown option '%s'\n", kName, i + 1, a.c_str());
      return usage(stderr, 2);
    } else if (scriptPath.empty()) {
      scriptPath = a;
    } else {
      std::fprintf(stderr, "%s: argument %zu: only one script, not also '%s'\n", kName, i + 1,
                   a.c_str());
      return 2;
    }
  }
  if (scriptPath.empty()) {
    std::fprintf(stderr, "%s: no script given\n", kName);
    return usage(stderr, 2);
  }
  if (files.verify && (window || files.record)) {
    std::fprintf(stderr, "%s: --verify runs headless and records nothing\n", kName);
    return 2;
  }
  if (window && (files.dump || files.toneLog || files.wav)) {
    std::fprintf(stderr, "%s: --dump, --tone-log and --wav need the headless host, not --window\n",
                 kName);
    return 2;
  }

  cs::ScriptProgram program;
  try {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) throw common::ScriptError(scriptPath, 0, "cannot read the script");
    std::ostringstream text;
    text << in.rdbuf();
    program = cs::parseProgram(text.str(), scriptPath);
    const bool keysFromElsewhere = window || files.verify;
    if (const cs::Line* keys = keysFromElsewhere ? firstKeyVerb(program) : nullptr) {
      throw common::ScriptError(
          scriptPath, keys->number,
          keys->op->name + (window ? " works only headless: in the window the keys come "
                                     "from the keyboard"
                                   : " does not go with --verify: the keys are the "
                                     "recording's"));
    }
  } catch (const common::ScriptError& e) {
    std::fprintf(stderr, "%s: %s\n", kName, e.what());
    return 2;
  }

  int status = 0;
  if (window) {
    // Each result as it comes: a run on the real clock is watched while it runs.
    std::cout << std::unitbuf;
    launch::Options options;
    options.mute = mute;
    options.screenshot = files.screenshot;
    options.record = files.record;
    const launch::Program windowProgram{kName, kInfo, [&](con::Console& console) {
                                          WindowScriptHost host(console.host());
                                          cs::Context context(console, host, program, std::cout);
                                          context.runLines(program.lines);
                                        }};
    status = launch::runWindow(options, windowProgram);
  } else {
    status = hl::runHeadlessProgram(kName, kInfo, files,
                                    [&](con::Console& console, hl::HeadlessHost& host) {
                                      HeadlessScriptHost scriptHost(host);
                                      cs::Context context(console, scriptHost, program, std::cout);
                                      context.runLines(program.lines);
                                    });
  }
  std::cout.flush();
  return status;
}
