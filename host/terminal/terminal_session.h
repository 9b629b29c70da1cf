// The terminal the game plays in: raw mode and the alternate screen while it
// runs, everything put back when it ends, and the signals that end it from
// outside.
//
// Used by the terminal host's main thread only. The signal handlers and the
// game thread reach the main thread through one wake-up pipe, which its poll
// watches beside the terminal.
#pragma once

#include <termios.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// The size of the terminal on `fd`, or nullopt when it tells none.
std::optional<TerminalSize> terminalSize(int fd);

// The pipe that wakes the main thread, and the signals it hears: SIGINT,
// SIGTERM and SIGHUP end the run, SIGWINCH asks for a new look at the size.
// One at a time per process (the handlers need it in one known place).
class Wakeups {
 public:
  Wakeups();
  ~Wakeups();
  Wakeups(const Wakeups&) = delete;
  Wakeups& operator=(const Wakeups&) = delete;

  // Blocks the signals in the calling thread: threads started after it
  // inherit the mask, so only the main thread ever runs a handler and its
  // blocking calls are the ones a signal interrupts.
  static void blockSignals();
  // The main thread, once every other thread is started: the handlers are
  // installed and the signals unblocked.
  void listen();

  int readFd() const { return fds_[0]; }
  // Any thread: wakes the main thread's poll.
  void wake() const;
  // The main thread, after its poll: empties the pipe.
  void drain() const;

  // The signal that asked the run to end (0: none yet).
  static int stopSignal();
  // Whether SIGWINCH came since the last call.
  static bool takeResized();

 private:
  int fds_[2] = {-1, -1};
};

// How a write to the terminal went.
enum class WriteResult : std::uint8_t { Written, Lost, Stopped };

class TerminalSession {
 public:
  TerminalSession(int in, int out) : in_(in), out_(out) {}
  ~TerminalSession() { leave(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Raw mode, the alternate screen, no auto-wrap, the cursor hidden. False
  // with `error` set when the terminal refuses its settings.
  bool enter(std::string& error);
  // Puts the terminal back as it was (idempotent). On a lost terminal it
  // tries, and gives up at once.
  void leave();

  int in() const { return in_; }
  // Writes all of `bytes`, waiting for the terminal as long as it takes,
  // unless the terminal is lost or a stop signal comes meanwhile.
  WriteResult write(std::string_view bytes);
  // The terminal hung up or failed: nothing more is written to it.
  void lost() { lost_ = true; }
  bool isLost() const { return lost_; }

 private:
  int in_, out_;
  bool entered_ = false;
  bool lost_ = false;
  termios saved_{};
};

}  // namespace terminal
