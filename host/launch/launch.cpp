/*
 * Turns a game's command line into Options and hands the program to one of three hosts. A single
 * option table, cut down to what the program uses, feeds both the parser and the help text. After
 * parsing, combinations that no host can serve are refused with a one-line error, before any host
 * is started. What passes goes to the headless, terminal or window run; the last two also get a
 * function that merges in the settings file.
 */
#include "host/launch/launch.h"

#include <cstdio>

#include "host/common/exit_status.h"
#include "host/common/script.h"
#include "host/launch/settings.h"

namespace launch {

namespace {

// The option table keeps its bits as a plain unsigned, so the enum value is converted here;
// optionTable casts it back.
constexpr unsigned only(Uses uses) {
  return static_cast<unsigned>(uses);
}

// True when the two share at least one bit; Uses::Nothing on either side gives false.
bool uses(Uses all, Uses one) {
  return (static_cast<unsigned>(all) & static_cast<unsigned>(one)) != 0;
}

// Written as !(s > 0) so that a NaN is refused too, which s <= 0 would let through. The upper
// bound of 1e7 is itself accepted. Both refusals carry the same wording of what was wanted.
void takeSeconds(Options& o, const std::string& v) {
  const std::string wanted = "a number of seconds above 0";
  const double s = common::decimalNumber(v, wanted);
  if (!(s > 0) || s > 1e7) throw common::ValueRefused{wanted};
  o.timeLimitSeconds = s;
}

// The games' options, in the order --help lists them; those for some games
// only name what they serve last (onlyFor).
const common::Option<Options> kOptions[] = {
    {"--script", "FILE", "play the keys of a script (also in the window, on the real clock)",
     [](Options& o, const std::string& v) { o.script = v; }},
    {"--headless", "", "no window and no sound: a virtual clock, for tests and bug reports",
     [](Options& o, const std::string&) { o.headless = true; }},
    {"--terminal",
     "",
     "play in this terminal (at least 80 x 25), with sound",
     [](Options& o, const std::string&) { o.terminal = true; },
     {},
     only(Uses::TextModeOnly)},
    {"--dump", "FILE", "(headless) write the screen as JSON at the end of the run",
     [](Options& o, const std::string& v) { o.dump = v; }},
    {"--screenshot", "FILE", "write a PNG of the screen at the end of the run",
     [](Options& o, const std::string& v) { o.screenshot = v; }},
    {"--time-limit", "S", "(headless) stop after S virtual seconds, exit status 4", takeSeconds},
    {"--tone-log", "FILE", "(headless) write every tone the speaker plays as CSV",
     [](Options& o, const std::string& v) { o.toneLog = v; }},
    {"--wav", "FILE", "(headless) render the sound to a 48 kHz WAV file",
     [](Options& o, const std::string& v) { o.wav = v; }},
    {"--video", "FILE",
     "(headless, of a script or --verify) write the run as the window\n"
     "shows it, with its sound: MP4, 960 x 720 at 70 frames a second",
     [](Options& o, const std::string& v) { o.video = v; }},
    {"--record", "FILE",
     "write the run's key events as a recording, each stamped with\n"
     "the operation count at which it took effect",
     [](Options& o, const std::string& v) { o.record = v; }},
    {"--verify", "FILE",
     "replay a recording headless, as fast as possible: prints\n"
     "'replay verified' or where the screen first differs (status 5)",
     [](Options& o, const std::string& v) { o.verify = v; }},
    {"--speaker-log", "FILE",
     "(not headless) write every speaker event as CSV\n"
     "clock,divisor on the real clock, for sound-check",
     [](Options& o, const std::string& v) { o.speakerLog = v; }},
    {"--pause-on-focus-loss", "", "(window) losing the focus pauses the game as Pause does",
     [](Options& o, const std::string&) { o.pauseOnFocusLoss = true; }},
    {"--mute", "", "no sound in the window", [](Options& o, const std::string&) { o.mute = true; }},
    {"--volume", "N", "sound level 0-100 (default 100)",
     [](Options& o, const std::string& v) { o.volume = common::wholeNumber(v, 100); }},
    {"--fullscreen", "", "(window) open fullscreen",
     [](Options& o, const std::string&) { o.fullscreen = true; }},
    {"--map", "FROM=TO",
     "(window) the physical key FROM acts as the key TO, both\n"
     "named as scripts name them (KEY names below); repeatable",
     takeKeyMap},
    {"--arrows-as-keypad",
     "",
     "(window) the grey arrow keys are the keypad's arrows, for\n"
     "keyboards without a keypad: the ship moves with them",
     [](Options& o, const std::string&) {
       // The flag is kept beside the maps because parseOptions must tell this option from --map
       // when it refuses it for a headless run.
       o.arrowsAsKeypad = true;
       // Appended rather than assigned, so that maps from an earlier --map stay and the command
       // line's order decides which of two maps for one key wins.
       for (const common::KeyMap& m : common::arrowsAsKeypadMaps()) o.keyMaps.push_back(m);
     },
     {},
     only(Uses::KeypadArrows)},
    {"--help", "", "this text", [](Options& o, const std::string&) { o.help = true; }, "-h"},
    {"--version", "", "the program's name and version",
     [](Options& o, const std::string&) { o.version = true; }},
};

}  // namespace

// An option with onlyFor 0 goes to every program; another needs a bit in common with the
// program's. For a program with KeypadArrows alone (2), --terminal (1) drops out as 1 & 2 is 0,
// while --arrows-as-keypad (2) stays.
std::vector<common::Option<Options>> optionTable(Uses programUses) {
  std::vector<common::Option<Options>> table;
  for (const common::Option<Options>& o : kOptions)
    if (o.onlyFor == 0 || uses(programUses, static_cast<Uses>(o.onlyFor))) table.push_back(o);
  return table;
}

// Parses first, then checks combinations in an order that matters: --verify switches headless on
// halfway, and the checks below that point rely on it. The first check that fails sets the error,
// and no partly filled Options gets out. The checks run even when --help or --version was given,
// so a refused combination wins over both.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error,
                                    Uses programUses) {
  Options o;
  try {
    const std::vector<common::Option<Options>> table = optionTable(programUses);
    // Builds the message for an argument the table lacks. An option left out because this program
    // has no use for it ends here as well, as the table is already filtered.
    common::parseCommandLine<Options>(table, args, o, [](std::size_t, const std::string& a) {
      return "unknown option " + common::quotedToken(a) + " (try --help)";
    });
  } catch (const common::CommandLineError& e) {
    error = e.message;
    return std::nullopt;
  }
  // Stands before --verify turns headless on, so that the message names the option the player
  // typed: with --terminal --verify it says --verify, not --headless.
  if (o.terminal && (o.headless || o.verify)) {
    error = std::string("--terminal and ") + (o.headless ? "--headless" : "--verify") +
            " exclude each other";
    return std::nullopt;
  }
  if (o.verify) {
    if (o.script || o.record || o.timeLimitSeconds) {
      error =
          "--verify replays its recording to the recorded end: no --script, --record or "
          "--time-limit with it";
      return std::nullopt;
    }
    // A replay counts as a headless run from here on. That lets --verify with --dump or --wav pass
    // the next check without --headless, and makes the later checks refuse --speaker-log, --map
    // and --fullscreen with it.
    o.headless = true;
  }
  // --screenshot and --record are missing from this list because they are not limited to headless
  // runs.
  if (!o.headless && (o.dump || o.toneLog || o.wav || o.timeLimitSeconds)) {
    error = "--dump, --tone-log, --wav and --time-limit need --headless";
    return std::nullopt;
  }
  // Being headless is not enough: --headless --video FILE without a script is refused, while
  // --verify brings both the headless run and the recording to play.
  if (o.video && !(o.headless && (o.script || o.verify))) {
    error =
        "--video needs a headless run of a script: --headless --script FILE, or --verify "
        "RECORDING";
    return std::nullopt;
  }
  if (o.headless && o.speakerLog) {
    error = "--speaker-log is for the window and the terminal; a headless run writes --tone-log";
    return std::nullopt;
  }
  // Scripts name the keys themselves: a keypad arrow is kp8, kp4, kp6, kp2.
  if (o.headless && o.arrowsAsKeypad) {
    error =
        "--arrows-as-keypad is for the window; a script names the keypad's arrows kp8, "
        "kp4, kp6 and kp2";
    return std::nullopt;
  }
  // Must follow the --arrows-as-keypad check: that option fills keyMaps too, and would otherwise
  // be reported here as --map.
  if (o.headless && (!o.keyMaps.empty() || o.fullscreen)) {
    error = "--map and --fullscreen are for the window; a script names the keys the game gets";
    return std::nullopt;
  }
  return o;
}

// The option lines come from the same filtered table as the parser's, so the text lists what the
// program accepts. The name is also set into the screenshot and settings paths, and status 1
// mentions the terminal only for a program that can run in one.
std::string usage(const std::string& name, Uses programUses) {
  const bool terminal = uses(programUses, Uses::TextModeOnly);
  return "Usage: " + name +
         " [options]\n"
         "\n"
         "Without options the game opens a window and plays with sound.\n"
         "\n"
         "Options:\n" +
         common::optionLines<Options>(optionTable(programUses)) +
         "\nWindow hotkeys: Ctrl+Alt+F fullscreen; Ctrl+Alt+M sound off and on;\n"
         "Ctrl+Alt+S screenshot " +
         name +
         "-DATE-TIME.png in the pictures folder (xdg-user-dir PICTURES,\n"
         "else ~/Pictures, else the folder the game was started from)\n"
         "Pause (or Ctrl+NumLock) halts the game until the next key, which is not passed on.\n"
         "\n"
         "The window reads its settings from $XDG_CONFIG_HOME/" +
         name + "/settings\n(~/.config/" + name +
         "/settings), written with the defaults on the first run;\n"
         "the command line wins over it.\n"
         "\n"
         "A script has one event a line, '#' starts a comment: TIME VERB [ARGUMENT], TIME in\n"
         "virtual milliseconds from the start. Verbs: press KEY, down KEY, up KEY (a held key\n"
         "repeats), type TEXT (escapes \\n \\t \\b \\e \\\\), dump FILE, screenshot FILE.\n"
         "KEY names: a-z, 0-9, enter, space, escape, f1-f12, kp0-kp9, up, down, left, right,\n"
         "pause, ... A recording puts @COUNT before each TIME and replays at those counts.\n"
         "\n"
         "Exit status: 0 the program ended; 1 no display for the window (use --headless)" +
         std::string(terminal ? ",\nor no terminal of 80 x 25 for --terminal;\n" : ";\n") +
         "2 a bad command line or script, or a file the run could not write;\n"
         "3 (headless) the script ran out while the program waited a virtual second for a key\n"
         "(\"stopped at T ms: waiting for input\" on standard error); 4 the time limit;\n"
         "5 (--verify) the replay differs from its recording;\n"
         "128 + N (headless) stopped by signal N (SIGINT, SIGTERM, SIGHUP), its files whole.\n";
}

std::optional<render::Image> windowIcon(const Program& program) {
  // Tested here because drawScene calls the scene without looking whether there is one.
  if (program.icon == nullptr) return std::nullopt;
  return icon::iconOf(icon::drawScene(program.icon), kWindowIconSize);
}

common::HostedProgram hostedProgramOf(const Program& program) {
  return {program.name, program.info, program.body};
}

std::string versionLine(const std::string& name) {
  return name + " " + PACKAGE_VERSION + "\n";
}

int launch(int argc, char** argv, const Program& program) {
  // Skips argv[0], so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const std::optional<Options> options = parseOptions(args, error, program.uses);
  if (!options) {
    std::fprintf(stderr, "%s: %s\n", program.name.c_str(), error.c_str());
    return common::kExitBadInput;
  }
  // Help is looked at before the version: with both given, only the help text is printed. Either
  // one returns before a host is chosen.
  if (options->help) {
    std::fputs(usage(program.name, program.uses).c_str(), stdout);
    return common::kExitEnded;
  }
  if (options->version) {
    std::fputs(versionLine(program.name).c_str(), stdout);
    return common::kExitEnded;
  }
  // Comes before the settings function is made, so a headless run is handed the command line's
  // options alone. A --verify run takes this way too, as parseOptions has set headless for it.
  if (options->headless) return runHeadless(*options, program);
  // Only wraps the merge; the settings file is not touched until a host calls this. It holds the
  // program by reference, so it must not be kept beyond the program's lifetime.
  const WindowSettings settings = [&program](const Options& commandLine) {
    return withSettingsFile(commandLine, program.name);
  };
  if (options->terminal) return runTerminal(*options, program, settings);
  // The icon is drawn here, on the window's path alone, and is ready before runWindow starts.
  return runWindow(*options, program, settings, windowIcon(program));
}

}  // namespace launch
