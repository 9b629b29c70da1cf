// A program's run on the real clock, as the window and the terminal both
// start and end it: the real-clock host with its sound (and the speaker log
// that --speaker-log keeps), the console on that host, and the game thread.
// The host around it (its main thread) does the rest: keys, frames, files.
//
// Everything here is called on the host's main thread, in this order: the
// constructor while the host opens, startGame once its own side is ready,
// stopGame only when the run is ended from outside, then joinGame and
// writeSpeakerLog once the program has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "console/console.h"
#include "host/realtime/real_clock_host.h"
#include "host/realtime/sound_options.h"

namespace realtime {

class RealClockRun {
 public:
  // `wakeMain` and `onProgramEnding` as for RealClockHost.
  RealClockRun(const SoundOptions& options, const con::ProgramInfo& info,
               std::function<void()> wakeMain,
               std::function<void(const con::Screen&, con::RunEnd)> onProgramEnding);
  // Waits for a game thread still running (one that stopGame gave up on
  // ends the process instead, so this never waits long).
  ~RealClockRun();
  RealClockRun(const RealClockRun&) = delete;
  RealClockRun& operator=(const RealClockRun&) = delete;

  RealClockHost& host() { return *host_; }
  con::Console& console() { return *console_; }

  // The game thread: runs `body` to its end, then hands over the screen the
  // program left.
  void startGame(const std::function<void(con::Console&)>& body);
  // The run is ended from outside (a closed window, a stop signal, a lost
  // terminal): the program ends as endProgram does, at its next sleep. Waits
  // a few seconds for it; false when it has not ended by then (a game that
  // never sleeps again).
  bool stopGame();
  // Once the program has ended.
  void joinGame();
  // Once the game thread is joined: the speaker log, when one was asked for.
  // A log that cannot be written is said on standard error as
  // "PROGRAM: message"; false then.
  bool writeSpeakerLog(const std::string& programName) const;

 private:
  const SoundOptions options_;
  // Made after the host, whose speaker it takes, and gone after it, so that
  // the host's tone clock has stopped before the tone player it drives goes.
  std::unique_ptr<con::Console> console_;
  std::unique_ptr<RealClockHost> host_;
  std::thread game_;
};

}  // namespace realtime
