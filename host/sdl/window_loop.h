// The window's main thread: SDL events, key input, the script on the real
// clock, and presentation, while the game runs on a thread of its own.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/common/hosted_program.h"
#include "host/common/output_files.h"
#include "host/common/replay_and_recording.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/realtime/real_clock_run.h"
#include "host/sdl/gamepad.h"
#include "host/sdl/key_input.h"
#include "host/sdl/pointer.h"
#include "host/sdl/presenter.h"
#include "host/sdl/window_options.h"

namespace sdl {

class WindowLoop {
 public:
  // SDL's video is initialised; `script` is parsed and its files checked.
  WindowLoop(const WindowOptions& options, const common::HostedProgram& program,
             std::optional<common::Script> script);
  // Opens the window, drawn the way `path` says, with `icon` as its icon
  // (none: the desktop's); false with `error` set when it cannot.
  bool open(PresentPath path, const std::optional<render::Image>& icon, std::string& error);
  // Runs the game to its end and returns the exit status.
  int run();

 private:
  void handle(const SDL_Event& event);
  void deliver(const con::PcKeyEvent& event);
  void runScript(con::Clocks now);
  void onHotkey(Hotkey hotkey);
  // Ctrl+Alt+S: the screen as the window shows it now, into the player's
  // pictures folder (host/common/pictures_folder.h).
  void saveScreenshot();
  void saveScreenshotAs(const std::string& path, common::PictureScale scale);
  // Milliseconds the event wait may sleep before something is due.
  int waitTimeout_ms(con::Clocks now) const;
  void presentFrame(con::Clocks now);
  // Shows or hides the mouse pointer as pointer_ says.
  void showPointer();
  realtime::RealClockHost& host() { return run_->host(); }
  con::Console& console() { return run_->console(); }

  const WindowOptions& options_;
  const common::HostedProgram& program_;
  std::optional<common::Script> script_;
  // The script's events, played on the real clock (made by open()); a
  // recording's, at their counts on the game thread.
  std::unique_ptr<common::ScriptPlayer> scriptPlayer_;
  // A recording played at its counts, the run's own recording.
  std::unique_ptr<common::ReplayAndRecording> recordings_;
  bool recordingFailed_ = false;
  std::uint32_t wakeEvent_ = 0;
  bool screenshotFailed_ = false;
  // Main thread: a script's capture could not be written.
  bool captureFailed_ = false;

  std::unique_ptr<Presenter> presenter_;
  // The host, the console and the game thread.
  std::unique_ptr<realtime::RealClockRun> run_;
  std::unique_ptr<KeyInput> keyInput_;
  std::unique_ptr<Gamepads> gamepads_;  // after keyInput_, which it feeds

  con::Screen shown_;
  // The picture of shown_ as last presented, redrawn where it changes.
  render::Picture picture_;
  bool dirty_ = true;          // the window needs a new frame
  bool phaseMatters_ = false;  // the screen on show blinks
  render::DisplayPhase lastPhase_;
  con::Clocks lastPresent_ = -con::kPitHz;
  con::Clocks framePeriod_ = con::kPitHz / 60;
  // The game was asked for its next change of the screen since the last
  // present: it is asked shortly before the next frame is due, so that the
  // frame shows the newest picture, however often the game draws.
  bool frameRequested_ = false;
  bool closed_ = false;

  PointerVisibility pointer_;
  bool pointerShown_ = true;  // SDL's, as last set
};

}  // namespace sdl
