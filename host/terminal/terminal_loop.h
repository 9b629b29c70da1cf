// The terminal host's main thread: keys from the terminal, the script on the
// real clock, signals, and the frames written to the terminal, while the game
// runs on a thread of its own.
//
// The game side of the seam is the real-clock run that the window stands on
// as well (host/realtime/real_clock_run.h): the real clock, sleeping on it,
// the snapshot hand-over, the tone clock and the sound, with SDL's audio alone
// and no video. Only the main thread differs: it polls the terminal and a
// wake-up pipe where the window waits for SDL's events.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/common/hosted_program.h"
#include "host/common/replay_and_recording.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/realtime/real_clock_run.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_frame.h"
#include "host/terminal/terminal_options.h"
#include "host/terminal/terminal_session.h"

namespace terminal {

// The game needs a terminal of at least this size.
inline constexpr int kLeastRows = kRows;
inline constexpr int kLeastColumns = kColumns;

// What is said while the terminal is smaller than the game: `who` is the
// subject, the program's name on the terminal's own screen ("zentar needs
// ..."), "the game" after the name that starts a line of standard error.
std::string tooSmallText(const std::string& who, TerminalSize size);

// Where the frame stands in a terminal of `size`: in its middle.
Origin originIn(TerminalSize size);

class TerminalLoop {
 public:
  // The terminal is on standard input and output and big enough; `script`
  // is parsed and its files checked.
  TerminalLoop(const TerminalOptions& options, const common::HostedProgram& program,
               std::optional<common::Script> script);
  ~TerminalLoop();
  // Makes the host (and its sound), opens the recording, and takes the
  // terminal over. False with `error` set when the terminal or the
  // recording's file refuses.
  bool open(std::string& error);
  // Runs the game to its end, puts the terminal back and returns the exit
  // status. A stop signal (SIGINT, SIGTERM, SIGHUP) or a lost terminal ends
  // the program as a closed window does: as endProgram, status 0. So does
  // a switch to mode 7, which the terminal cannot show: status 1, as for no
  // display.
  int run();

 private:
  void deliver(const con::PcKeyEvent& event);
  void takeKeys(const std::vector<TerminalKey>& keys);
  void readTerminal();
  void runScript(con::Clocks now);
  int pollTimeout_ms(con::Clocks now) const;
  void present(con::Clocks now);
  void write(const std::string& bytes);
  // A message for standard error, written once the terminal is back.
  void note(const std::string& message);
  realtime::RealClockHost& host() { return run_->host(); }
  con::Console& console() { return run_->console(); }

  const TerminalOptions& options_;
  const common::HostedProgram& program_;
  std::optional<common::Script> script_;
  std::unique_ptr<common::ScriptPlayer> scriptPlayer_;
  // A recording played at its counts, the run's own recording (--record):
  // on the game thread.
  std::unique_ptr<common::ReplayAndRecording> recordings_;

  Wakeups wakeups_;
  std::unique_ptr<TerminalSession> session_;
  // The host, the console and the game thread.
  std::unique_ptr<realtime::RealClockRun> run_;
  KeyDecoder decoder_;
  common::KeyMaps keyMaps_;

  TerminalSize size_;
  con::Screen shown_;
  // The frame the terminal shows now, or none when it shows something else
  // (a message) or nothing known.
  std::optional<Frame> written_;
  bool messageShown_ = false;
  bool dirty_ = true;
  bool blinking_ = false;
  render::DisplayPhase lastPhase_;
  con::Clocks lastPresent_ = -con::kPitHz;
  // Keys the player pressed since the program ended.
  std::uint64_t keysAfterEnd_ = 0;
  bool ended_ = false;
  // The program drew in mode 7: ended, status 1.
  bool needsWindow_ = false;

  std::mutex notesMutex_;
  std::vector<std::string> notes_;
  // A file of the run could not be written: status 2, as in the window.
  bool screenshotFailed_ = false;
  bool captureFailed_ = false;
  bool recordingFailed_ = false;
};

}  // namespace terminal
