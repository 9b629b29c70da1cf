#include "host/launch/launch.h"

#include <cstdio>
#include <cstdlib>

namespace launch {

namespace {

bool takesValue(const std::string& flag) {
  return flag == "--script" || flag == "--dump" || flag == "--screenshot" ||
         flag == "--time-limit" || flag == "--tone-log" || flag == "--wav" || flag == "--volume" ||
         flag == "--record" || flag == "--verify";
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--mute") {
      o.mute = true;
    } else if (a == "--pause-on-focus-loss") {
      o.pauseOnFocusLoss = true;
    } else if (takesValue(a)) {
      if (i + 1 >= args.size()) {
        error = "argument " + std::to_string(i + 1) + ": " + a + " needs a value";
        return std::nullopt;
      }
      const std::string& v = args[++i];
      if (a == "--script") o.script = v;
      if (a == "--dump") o.dump = v;
      if (a == "--screenshot") o.screenshot = v;
      if (a == "--tone-log") o.toneLog = v;
      if (a == "--wav") o.wav = v;
      if (a == "--record") o.record = v;
      if (a == "--verify") o.verify = v;
      if (a == "--time-limit") {
        char* end = nullptr;
        const double s = std::strtod(v.c_str(), &end);
        if (v.empty() || *end != '\0' || !(s > 0) || s > 1e7) {
          error = "argument " + std::to_string(i + 1) +
                  ": --time-limit wants a number of seconds above 0, not '" + v + "'";
          return std::nullopt;
        }
        o.timeLimitSeconds = s;
      }
      if (a == "--volume") {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || n < 0 || n > 100) {
          error = "argument " + std::to_string(i + 1) +
                  ": --volume wants a whole number 0-100, not '" + v + "'";
          return std::nullopt;
        }
        o.volume = static_cast<int>(n);
      }
    } else {
      error = "argument " + std::to_string(i + 1) + ": unknown option '" + a + "' (try --help)";
      return std::nullopt;
    }
  }
  if (o.verify) {
    if (o.script || o.record || o.timeLimitSeconds) {
      error =
          "--verify replays its recording to the recorded end: no --script, --record or "
          "--time-limit with it";
      return std::nullopt;
    }
    o.headless = true;
  }
  if (!o.headless && (o.dump || o.toneLog || o.wav || o.timeLimitSeconds)) {
    error = "--dump, --tone-log, --wav and --time-limit need --headless";
    return std::nullopt;
  }
  return o;
}

std::string usage(const std::string& name) {
  return "usage: " + name +
         " [options]\n"
         "\n"
         "Without options the game opens a window and plays with sound.\n"
         "\n"
         "  --script FILE       play the keys of a script (also in the window, on the real clock)\n"
         "  --headless          no window and no sound: a virtual clock, for tests and bug "
         "reports\n"
         "  --dump FILE         (headless) write the screen as JSON at the end of the run\n"
         "  --screenshot FILE   write a PNG of the screen at the end of the run\n"
         "  --time-limit S      (headless) stop after S virtual seconds, exit status 4\n"
         "  --tone-log FILE     (headless) write every tone the speaker plays as CSV\n"
         "  --wav FILE          (headless) render the sound to a 48 kHz WAV file\n"
         "  --record FILE       write the run's key events as a recording, each stamped with\n"
         "                      the operation count at which it took effect\n"
         "  --verify FILE       replay a recording headless, as fast as possible: prints\n"
         "                      'replay verified' or where the screen first differs\n"
         "  --pause-on-focus-loss  (window) losing the focus pauses the game as Pause does\n"
         "  --mute              no sound in the window\n"
         "  --volume N          sound level 0-100 (default 100)\n"
         "  --help              this text\n"
         "\nWindow hotkeys: Ctrl+Alt+F fullscreen; Ctrl+Alt+S screenshot (NAME-DATE-TIME.png)\n"
         "Pause (or Ctrl+NumLock) halts the game until the next key, which is not passed on.\n"
         "\n"
         "A script has one event a line, '#' starts a comment: TIME VERB [ARGUMENT], TIME in\n"
         "virtual milliseconds from the start. Verbs: press KEY, down KEY, up KEY (a held key\n"
         "repeats), type TEXT (escapes \\n \\t \\b \\e \\\\), dump FILE, screenshot FILE.\n"
         "KEY names: a-z, 0-9, enter, space, escape, f1-f12, kp0-kp9, up, down, left, right,\n"
         "pause, ... A recording puts @COUNT before each TIME and replays at those counts.\n"
         "\n"
         "Exit status: 0 the program ended; 1 no display for the window (use --headless);\n"
         "2 a bad command line or script;\n"
         "3 (headless) the script ran out while the program waited a virtual second for a key\n"
         "(\"stopped at T ms: waiting for input\" on standard error); 4 the time limit;\n"
         "5 (--verify) the replay differs from its recording.\n";
}

int launch(int argc, char** argv, const Program& program) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const std::optional<Options> options = parseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "%s: %s\n", program.name.c_str(), error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(usage(program.name).c_str(), stdout);
    return 0;
  }
  return options->headless ? runHeadless(*options, program) : runWindow(*options, program);
}

}  // namespace launch
