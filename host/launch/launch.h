// The command line of the games, and the choice of host.
//
//   GAME [--headless] [--script FILE] [--dump FILE] [--screenshot FILE]
//        [--time-limit SECONDS] [--tone-log FILE] [--wav FILE] [--video FILE]
//        [--record FILE] [--verify FILE] [--speaker-log FILE] [--pause-on-focus-loss]
//        [--mute] [--volume N] [--fullscreen] [--map FROM=TO]... [--help] [--version]
//
// and, for a game that uses what they serve (Uses): --terminal for a game
// in the text mode alone, --arrows-as-keypad for one that moves with the
// keypad's arrows. Each game's --help, and so its man page, lists only the
// options it takes; another game refuses them as it refuses any unknown
// option, so that nothing a game is given goes unused.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/common/command_line.h"
#include "host/common/hosted_program.h"
#include "host/common/key_maps.h"
#include "host/common/pad_maps.h"
#include "host/common/pictures_folder.h"
#include "host/icon/icon_scene.h"
#include "host/render/render.h"

namespace launch {

// What a program plays with that not every program does: the bits of
// common::Option::onlyFor in the games' table.
enum class Uses : unsigned {
  Nothing = 0,
  // Draws in the text mode alone, which a terminal's cells can show
  // (--terminal).
  TextModeOnly = 1U << 0,
  // Moves with the keypad's arrows, which --arrows-as-keypad gives keyboards
  // without a keypad.
  KeypadArrows = 1U << 1,
  Everything = TextModeOnly | KeypadArrows,
};

constexpr Uses operator|(Uses a, Uses b) {
  return static_cast<Uses>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

struct Program {
  std::string name;  // the deliverable: "zentar", "veldrak"
  con::ProgramInfo info;
  std::function<void(con::Console&)> body;
  // The scene the window's icon is drawn from, the installed icons' own
  // (NAME/icon.cpp); nullptr leaves the window the desktop's icon.
  icon::Scene icon = nullptr;
  // Which of the options for some programs only it takes.
  Uses uses = Uses::Everything;
};

struct Options {
  bool headless = false;
  bool terminal = false;  // the text mode in the terminal the game was started from
  bool help = false;
  bool version = false;  // print the name and the version, nothing run
  std::optional<std::string> script, dump, screenshot, toneLog, wav;
  std::optional<std::string> video;   // (headless, of a script) the run as an MP4 clip
  std::optional<std::string> record;  // the run's key events as a recording
  // (window, terminal) every speaker event on the host's clock, for sound-check
  std::optional<std::string> speakerLog;
  std::optional<std::string> verify;  // a recording to replay headless and compare
  bool pauseOnFocusLoss = false;      // (window) losing the focus pauses as Pause does
  std::optional<double> timeLimitSeconds;
  // The player's settings (host/common/settings.h). For a window run the
  // settings file fills in what the command line leaves unset
  // (host/launch/settings.h); headless runs read no file.
  bool mute = false;
  std::optional<int> volume;  // 0-100, of the default level
  bool fullscreen = false;
  // (window) The grey arrow keys arrive as the keypad's arrows, for players
  // without a keypad: the four maps of common::arrowsAsKeypadMaps.
  bool arrowsAsKeypad = false;
  // (window) --map and --arrows-as-keypad in command-line order; of two maps
  // of one key the later wins.
  std::vector<common::KeyMap> keyMaps;
  // (window) The gamepads' controls as keys: the settings file's only.
  std::vector<common::PadMap> padMaps;
  // (window) What Ctrl+Alt+S writes: the settings file's alone.
  common::ScreenshotForms screenshots = common::ScreenshotForms::Picture;
};

// The options of a program that uses `uses`, in the order --help lists
// them: the parser, --help and anything else that lists them walk this one
// table.
std::vector<common::Option<Options>> optionTable(Uses uses = Uses::Everything);

// Parses the arguments (without argv[0]) for a program that uses `uses`. On
// a bad command line, returns nullopt and sets `error` to a one-line message
// naming the argument.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error,
                                    Uses uses = Uses::Everything);

// The text of --help of a program that uses `uses`.
std::string usage(const std::string& programName, Uses uses = Uses::Everything);

// The one line of --version: "zentar 1.0.0", the version the top
// CMakeLists.txt gives the project.
std::string versionLine(const std::string& programName);

// Runs the program on the chosen host and returns the exit status:
// 0 the program ended, 2 a bad command line or script, 3 (headless) stopped
// waiting for input, 4 (headless) the time limit, 5 (--verify) the replay
// differs from its recording.
int launch(int argc, char** argv, const Program& program);

// What a window run makes of its options once the command line has passed
// every check, before the window opens: the games merge the player's
// settings file into them (launch(), host/launch/settings.h), so that a bad
// command line leaves no file made; a tool (console-script --window) has none.
using WindowSettings = std::function<Options(const Options&)>;

// The window's icon: the program's scene drawn at start-up, kWindowIconSize
// pixels square; nullopt without a scene, or one too large for it.
std::optional<render::Image> windowIcon(const Program& program);
// 96 pixels: a whole multiple of both games' scenes (16 x 16; 45 x 48), as
// the installed icons are, and of the sizes a desktop shows a window's icon
// at (16, 24, 32, 48), so that scaling it down takes whole blocks of pixels.
inline constexpr int kWindowIconSize = 96;

// What every host runs of `program` (all but its icon).
common::HostedProgram hostedProgramOf(const Program& program);

// Each host's run entry, called by launch() with the command line that
// passed parseOptions: the checks of the run's files, then the host's own
// options made from it. `icon` is the window's icon, or nullopt.
int runHeadless(const Options& options, const Program& program);
int runWindow(const Options& options, const Program& program, const WindowSettings& settings,
              const std::optional<render::Image>& icon);
// The terminal takes the same settings (volume, mute, key maps) as the window.
int runTerminal(const Options& options, const Program& program,
                const WindowSettings& settings = {});

}  // namespace launch
