#include "host/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace terminal {

namespace {

// Signals that end the run, and the one that reports a new size.
constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// What the handlers reach: plain lock-free atomics, safe in a handler.
std::atomic<int> gWakeFd{-1};
std::atomic<int> gStopSignal{0};
std::atomic<bool> gResized{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void onSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH) {
    gResized.store(true);
  } else {
    int none = 0;
    gStopSignal.compare_exchange_strong(none, signal);
  }
  const int fd = gWakeFd.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kStopSignals) sigaddset(&set, s);
  sigaddset(&set, SIGWINCH);
  return set;
}

// Entering: the alternate screen (the player's own screen comes back
// untouched), no auto-wrap (a write into the last column of the last row
// never scrolls), the cursor out of sight, the terminal's own colours.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// Leaving: the terminal's own colours and cursor (shape, and shown), auto-wrap
// again, the player's screen back.
constexpr std::string_view kLeave = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// Putting the terminal back waits this long at most for it to take bytes: a
// terminal that does not read them in that time is gone or stuck.
constexpr int kLeaveWait_ms = 1000;

}  // namespace

std::optional<TerminalSize> terminalSize(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return std::nullopt;
  return TerminalSize{ws.ws_row, ws.ws_col};
}

// --- Wakeups -------------------------------------------------------------------

Wakeups::Wakeups() {
  if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  gStopSignal.store(0);
  gResized.store(false);
  gWakeFd.store(fds_[1]);
}

Wakeups::~Wakeups() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (const int s : kStopSignals) ::sigaction(s, &dfl, nullptr);
  ::sigaction(SIGWINCH, &dfl, nullptr);
  gWakeFd.store(-1);
  for (const int fd : fds_)
    if (fd >= 0) ::close(fd);
}

void Wakeups::blockSignals() {
  const sigset_t set = handledSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Wakeups::listen() {
  struct sigaction sa {};
  sa.sa_handler = &onSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a signal interrupts the main thread's blocking write to a
  // terminal that does not read, so the run can end.
  sa.sa_flags = 0;
  for (const int s : kStopSignals) ::sigaction(s, &sa, nullptr);
  ::sigaction(SIGWINCH, &sa, nullptr);
  const sigset_t set = handledSignals();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void Wakeups::wake() const {
  const char byte = 0;
  // A full pipe already wakes the poll.
  [[maybe_unused]] const ssize_t n = ::write(fds_[1], &byte, 1);
}

void Wakeups::drain() const {
  char bytes[64];
  while (::read(fds_[0], bytes, sizeof bytes) > 0) {
  }
}

int Wakeups::stopSignal() {
  return gStopSignal.load();
}

bool Wakeups::takeResized() {
  return gResized.exchange(false);
}

// --- The session -------------------------------------------------------------------

bool TerminalSession::enter(std::string& error) {
  if (::tcgetattr(in_, &saved_) != 0) {
    error = std::string("the terminal refuses its settings (") + std::strerror(errno) + ")";
    return false;
  }
  termios raw = saved_;
  // Every byte as it comes, nothing echoed, no signals from Ctrl+C or Ctrl+Z
  // (they are keys of the game), no flow control, no output processing.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(in_, TCSANOW, &raw) != 0) {
    error = std::string("the terminal refuses raw mode (") + std::strerror(errno) + ")";
    return false;
  }
  entered_ = true;
  write(kEnter);
  return true;
}

void TerminalSession::leave() {
  if (!entered_) return;
  entered_ = false;
  if (!lost_) {
    std::string_view rest = kLeave;
    while (!rest.empty()) {
      pollfd p{out_, POLLOUT, 0};
      if (::poll(&p, 1, kLeaveWait_ms) <= 0 || (p.revents & (POLLERR | POLLHUP))) break;
      const ssize_t n = ::write(out_, rest.data(), rest.size());
      if (n < 0 && errno != EINTR && errno != EAGAIN) break;
      if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Even a lost terminal gets its settings back: it may be a pty that
  // someone reopens.
  ::tcsetattr(in_, TCSANOW, &saved_);
}

WriteResult TerminalSession::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (lost_) return WriteResult::Lost;
    if (Wakeups::stopSignal() != 0) return WriteResult::Stopped;
    const ssize_t n = ::write(out_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Someone made the terminal non-blocking: wait until it takes more.
      pollfd p{out_, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    lost_ = true;
    return WriteResult::Lost;
  }
  return WriteResult::Written;
}

}  // namespace terminal
