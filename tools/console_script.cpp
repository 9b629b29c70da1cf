// console-script: runs console operations from a file, so that tests and bug
// reports can drive the console services directly: on the headless host's
// virtual clock, or with --window in a real window on the real clock.
//
//   console-script [--dump FILE] [--screenshot FILE] [--tone-log FILE]
//                  [--wav FILE] [--record FILE | --verify FILE] SCRIPT
//   console-script --window [--mute] [--screenshot FILE] [--record FILE] SCRIPT
//   console-script --help | --version
//
// The operations are those of tools/console_script/ops_*.cpp; the line syntax
// is in tools/console_script/ops.h. The whole file is parsed before anything
// runs. Headless, a run-time error ends the run with its report on the screen
// and no key prompt. Exit status: 0 the run ended (after a run-time error
// too); 2 a bad command line or script, or a file the run could not write
// (named with its line when it fails; the run goes on); 3 an operation waited
// a virtual second for a key that never came. SIGINT, SIGTERM or SIGHUP ends
// the run as a closed window does, with every file written whole, and then
// the process by that signal (host/common/stop_signals.h).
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
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "host/common/command_line.h"
#include "host/common/exit_status.h"
#include "host/common/run_checks.h"
#include "host/common/script.h"
#include "host/common/stop_signals.h"
#include "host/headless/headless_run.h"
#include "host/sdl/window_run.h"
#include "tools/console_script/ops.h"

namespace {

constexpr const char* kName = "console-script";

// Error reports name the program "CONSOLE"; a script's steps carry no line
// numbers the report could show.
const con::ProgramInfo kInfo{"console", false};

// The verbs that feed key events in at the current time: the headless host
// takes them on the game thread, the window only from its own keyboard.
constexpr std::array<std::string_view, 4> kKeyVerbs{"press", "down", "up", "type"};

struct CommandLine {
  headless::RunFiles files;
  bool window = false;
  bool mute = false;
  bool help = false;
  bool version = false;  // print the name and the version, nothing run
  std::string scriptPath;
};

const common::Option<CommandLine> kOptions[] = {
    {"--dump", "FILE", "(headless) write the screen as JSON at the end of the run",
     [](CommandLine& c, const std::string& v) { c.files.dump = v; }},
    {"--screenshot", "FILE", "write a PNG of the screen the run ended on",
     [](CommandLine& c, const std::string& v) { c.files.screenshot = v; }},
    {"--tone-log", "FILE", "(headless) write every tone the speaker plays as CSV",
     [](CommandLine& c, const std::string& v) { c.files.toneLog = v; }},
    {"--wav", "FILE", "(headless) render the sound to a 48 kHz WAV file",
     [](CommandLine& c, const std::string& v) { c.files.wav = v; }},
    {"--record", "FILE", "write the keys the run took as a recording",
     [](CommandLine& c, const std::string& v) { c.files.record = v; }},
    {"--verify", "FILE",
     "run headless with a recording's keys and compare (status 5 where it differs)",
     [](CommandLine& c, const std::string& v) {
       c.files.script = v;
       c.files.verify = true;
     }},
    {"--window", "", "run the script in a window on the real clock (no key verbs)",
     [](CommandLine& c, const std::string&) { c.window = true; }},
    {"--mute", "", "in the window, no sound",
     [](CommandLine& c, const std::string&) { c.mute = true; }},
    {"--help", "", "this text", [](CommandLine& c, const std::string&) { c.help = true; }, "-h"},
    {"--version", "", "the program's name and version, as the games print theirs",
     [](CommandLine& c, const std::string&) { c.version = true; }},
};

int usage(std::FILE* to, int status) {
  std::fprintf(to,
               "usage: %s [--dump FILE] [--screenshot FILE] [--tone-log FILE] [--wav FILE] "
               "SCRIPT\n"
               "       %s --window [--mute] [--screenshot FILE] [--record FILE] SCRIPT\n%s",
               kName, kName, common::optionLines<CommandLine>(kOptions).c_str());
  return status;
}

class HeadlessScriptHost : public console_script::ScriptHost {
 public:
  explicit HeadlessScriptHost(headless::HeadlessHost& host) : host_(host) {}
  void keyEventNow(const con::PcKeyEvent& event) override { host_.keyEventNow(event); }

 private:
  headless::HeadlessHost& host_;
};

// Key events never come here: the key verbs are refused before the window
// opens.
class WindowScriptHost : public console_script::ScriptHost {
 public:
  void keyEventNow(const con::PcKeyEvent&) override {}
};

// The first line, in the main part or a handler block, that feeds keys in.
const console_script::Line* firstKeyVerb(const console_script::ScriptProgram& program) {
  const console_script::Line* first = nullptr;
  auto scan = [&](const std::vector<console_script::Line>& lines) {
    for (const console_script::Line& l : lines) {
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
  const std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine line;
  line.files.interactiveConsole = false;
  bool unknownOption = false;
  try {
    common::parseCommandLine<CommandLine>(kOptions, args, line,
                                          [&](std::size_t, const std::string& a) -> std::string {
                                            if (!a.empty() && a[0] == '-') {
                                              unknownOption = true;
                                              return "unknown option " + common::quotedToken(a);
                                            }
                                            if (!line.scriptPath.empty()) {
                                              return "only one script, not also '" + a + "'";
                                            }
                                            line.scriptPath = a;
                                            return {};
                                          });
  } catch (const common::CommandLineError& e) {
    std::fprintf(stderr, "%s: %s\n", kName, e.message.c_str());
    return unknownOption ? usage(stderr, common::kExitBadInput) : common::kExitBadInput;
  }
  if (line.help) return usage(stdout, common::kExitEnded);
  if (line.version) {
    std::printf("%s %s\n", kName, PACKAGE_VERSION);
    return common::kExitEnded;
  }
  headless::RunFiles& files = line.files;
  const bool window = line.window;
  const bool mute = line.mute;
  const std::string& scriptPath = line.scriptPath;
  if (scriptPath.empty()) {
    std::fprintf(stderr, "%s: no script given\n", kName);
    return usage(stderr, common::kExitBadInput);
  }
  if (files.verify && (window || files.record)) {
    std::fprintf(stderr, "%s: --verify runs headless and records nothing\n", kName);
    return common::kExitBadInput;
  }
  if (window && (files.dump || files.toneLog || files.wav)) {
    std::fprintf(stderr, "%s: --dump, --tone-log and --wav need the headless host, not --window\n",
                 kName);
    return common::kExitBadInput;
  }

  console_script::ScriptProgram program;
  try {
    program = console_script::parseProgram(common::readScriptFile(scriptPath), scriptPath);
    const bool keysFromElsewhere = window || files.verify;
    if (const console_script::Line* keys = keysFromElsewhere ? firstKeyVerb(program) : nullptr) {
      throw common::ScriptError(
          scriptPath, keys->number,
          keys->op->name + (window ? " works only headless: in the window the keys come "
                                     "from the keyboard"
                                   : " does not go with --verify: the keys are the "
                                     "recording's"));
    }
  } catch (const common::ScriptError& e) {
    std::fprintf(stderr, "%s: %s\n", kName, e.what());
    return common::kExitBadInput;
  }

  int status = common::kExitEnded;
  int failedOutputs = 0;
  if (window) {
    // Each result as it comes: a run on the real clock is watched while it runs.
    std::cout << std::unitbuf;
    sdl::WindowOptions options;
    options.sound.atStart = mute ? realtime::Sound::Muted : realtime::Sound::On;
    options.screenshot = files.screenshot;
    options.record = files.record;
    const common::HostedProgram windowProgram{
        kName, kInfo, [&](con::Console& console) {
          WindowScriptHost host;
          console_script::Context context(console, host, program, std::cout, failedOutputs);
          context.runLines(program.lines);
        }};
    // The files are checked before the window opens; the script was parsed above.
    common::RunChecks checks;
    checks.outputs = {&options.screenshot, &options.record};
    if (common::checkBeforeRun(kName, checks))
      status = sdl::runWindow(options, windowProgram, std::nullopt, std::nullopt);
    else
      status = common::kExitBadInput;
  } else {
    status = headless::runHeadlessProgram(
        kName, kInfo, files, [&](con::Console& console, headless::HeadlessHost& host) {
          HeadlessScriptHost scriptHost(host);
          console_script::Context context(console, scriptHost, program, std::cout, failedOutputs);
          context.runLines(program.lines);
        });
  }
  std::cout.flush();
  // Headless, a run that a signal stopped has written its files and its
  // results: the process ends by that signal, as an interrupted command does.
  common::endByStopSignal();
  // As in a game's headless run: the files are not what was asked for.
  if (failedOutputs > 0 && status != common::kExitNoDisplay) status = common::kExitBadInput;
  return status;
}
