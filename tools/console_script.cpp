// console-script: runs console operations from a file on the headless host,
// so that tests and bug reports can drive the console services directly.
//
//   console-script [--dump FILE] [--screenshot FILE] [--tone-log FILE]
//                  [--wav FILE] SCRIPT
//
// The operations are those of tools/console_script/ops_*.cpp; the line syntax
// is in tools/console_script/ops.h. The whole file is parsed before anything
// runs. A run-time error ends the run with its report on the screen and no
// key prompt. Exit status: 0 the run ended (after a run-time error too); 2 a bad command line or
// script; 3 an operation waited a virtual second for a key that never came.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless_run.h"
#include "host/headless/script.h"
#include "tools/console_script/ops.h"

namespace {

constexpr const char* kName = "console-script";

// Error reports name the program "CONSOLE"; a script's steps carry no line
// numbers the report could show.
const con::ProgramInfo kInfo{"CONSOLE ", false};

int usage(std::FILE* to, int status) {
  std::fprintf(to,
               "usage: %s [--dump FILE] [--screenshot FILE] [--tone-log FILE] [--wav FILE] "
               "SCRIPT\n",
               kName);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  hl::RunFiles files;
  files.interactiveConsole = false;
  std::string scriptPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return usage(stdout, 0);
    std::optional<std::string>* value = a == "--dump"         ? &files.dump
                                        : a == "--screenshot" ? &files.screenshot
                                        : a == "--tone-log"   ? &files.toneLog
                                        : a == "--wav"        ? &files.wav
                                                              : nullptr;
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

  cs::ScriptProgram program;
  try {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) throw hl::ScriptError(scriptPath, 0, "cannot read the script");
    std::ostringstream text;
    text << in.rdbuf();
    program = cs::parseProgram(text.str(), scriptPath);
  } catch (const hl::ScriptError& e) {
    std::fprintf(stderr, "%s: %s\n", kName, e.what());
    return 2;
  }

  const int status =
      hl::runHeadless(kName, kInfo, files, [&](con::Console& console, hl::HeadlessHost& host) {
        cs::Context context(console, host, program, std::cout);
        context.runLines(program.lines);
      });
  std::cout.flush();
  return status;
}
