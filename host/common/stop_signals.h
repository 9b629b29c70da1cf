// SIGINT, SIGTERM and SIGHUP during a headless run (a game's --headless or
// --verify, console-script): the run is not cut short where it stands but
// ends as a closed window ends it, at the virtual clock's next move, so that
// the recording gets its end line and every file is finished and written
// whole. Once its files are written, the process ends by the signal, as an
// interrupted command does (the shell sees 128 + the signal's number).
//
// The handler only notes the signal in an atomic; a second stop signal ends
// the process at once, for a run that would never reach a move of its clock.
// A signal that was ignored when the run began (nohup's SIGHUP, a background
// job's SIGINT) stays ignored.
#pragma once

namespace common {

class StopSignals {
 public:
  // Catches the three signals until destroyed; forgets any signal noted before.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first stop signal that came (0: none). Any thread, one atomic load.
  static int received();
};

// "SIGINT", "SIGTERM" or "SIGHUP".
const char* stopSignalName(int signal);

// After the run: if a stop signal came, flushes standard output and ends the
// process by that signal. Returns when none came.
void endByStopSignal();

}  // namespace common
