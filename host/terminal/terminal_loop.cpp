#include "host/terminal/terminal_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/common/exit_status.h"
#include "host/common/output_files.h"
#include "host/render/blinking.h"
#include "host/render/end_screen.h"

namespace terminal {

namespace {

// At most one frame every 1/60 s: a terminal, and the line to it over SSH,
// need no more, and a frame of the dodging game's play is a few dozen bytes.
constexpr con::Clocks kFramePeriod = con::kPitHz / 60;
// The poll wakes at least this often, whatever it waits for.
constexpr con::Clocks kLongestWait = con::clocksFromMs(500);
constexpr std::size_t kReadChunk = 4096;

bool tooSmall(TerminalSize size) {
  return size.rows < kLeastRows || size.columns < kLeastColumns;
}

}  // namespace

std::string tooSmallText(const std::string& who, TerminalSize size) {
  return who + " needs a terminal of at least " + std::to_string(kLeastColumns) + " x " +
         std::to_string(kLeastRows) + " characters; this one is " + std::to_string(size.columns) +
         " x " + std::to_string(size.rows) + ". Make it bigger.";
}

Origin originIn(TerminalSize size) {
  return {std::max(0, size.rows - kRows) / 2 + 1, std::max(0, size.columns - kColumns) / 2 + 1};
}

TerminalLoop::TerminalLoop(const TerminalOptions& options, const common::HostedProgram& program,
                           std::optional<common::Script> script)
    : options_(options), program_(program), script_(std::move(script)), keyMaps_(options.keyMaps) {}

TerminalLoop::~TerminalLoop() = default;

bool TerminalLoop::open(std::string& error) {
  // The sound is SDL's audio alone; --mute opens no sound device at all.
  realtime::takeSdlAudioAlone(options_.sound.atStart == realtime::Sound::Muted
                                  ? realtime::AudioDevice::None
                                  : realtime::AudioDevice::Open);
  // Every thread made from here on (the sound's, the tone clock, the game)
  // leaves the signals to the main thread.
  Wakeups::blockSignals();

  auto onEnding = [this](const con::Screen& screen, con::RunEnd how) {
    // Stopped by a signal, a lost terminal or a switch to mode 7, the run
    // ends in the recording as a closed window's does.
    recordings_->programEnded(how);
    if (!options_.screenshot) return;
    std::string failure;
    if (!common::writeScreenshot(*options_.screenshot, screen, failure)) {
      note(failure);
      std::lock_guard lock(notesMutex_);
      screenshotFailed_ = true;
    }
  };
  // The host comes before the terminal is taken over: what the sound says on
  // standard error (no device) stays readable on the player's own screen.
  run_ = std::make_unique<realtime::RealClockRun>(
      options_.sound, program_.info, [this] { wakeups_.wake(); }, onEnding);
  recordings_ = std::make_unique<common::ReplayAndRecording>(console(), program_.name);
  if (options_.record && !recordings_->record(*options_.record, error)) return false;
  // A recording's keys take effect at their counts, on the game thread; a
  // script's on the real clock, from this one.
  if (script_ && script_->stamped)
    recordings_->replay(
        *script_, common::captureWriterOf(console().screen(), [this] { return host().now(); }),
        [this](const std::string& failure) { note(failure); });
  recordings_->watch();
  if (script_ && !script_->stamped) {
    scriptPlayer_ = common::playWithCaptures(
        *script_, [this](const con::PcKeyEvent& e) { deliver(e); }, [this] { return host().now(); },
        [this](const std::string& failure) {
          note(failure);
          std::lock_guard lock(notesMutex_);
          captureFailed_ = true;
        });
  }

  size_ = terminalSize(STDOUT_FILENO).value_or(TerminalSize{});
  session_ = std::make_unique<TerminalSession>(STDIN_FILENO, STDOUT_FILENO);
  return session_->enter(error);
}

void TerminalLoop::note(const std::string& message) {
  std::lock_guard lock(notesMutex_);
  notes_.push_back(message);
}

// As in the window: the event waits in the console's inbox and takes effect
// at the game's next operation, stamped with its count for a recording.
void TerminalLoop::deliver(const con::PcKeyEvent& event) {
  console().port().postKey(event);
  host().wakeGame();
}

void TerminalLoop::takeKeys(const std::vector<TerminalKey>& keys) {
  for (const TerminalKey& key : keys) {
    if (ended_) {
      ++keysAfterEnd_;
      continue;
    }
    for (const con::PcKeyEvent& e : keyEventsOf(key, keyMaps_)) deliver(e);
  }
}

void TerminalLoop::readTerminal() {
  char bytes[kReadChunk];
  const ssize_t n = ::read(session_->in(), bytes, sizeof bytes);
  if (n > 0) {
    takeKeys(decoder_.feed({bytes, static_cast<std::size_t>(n)}, host().now()));
    return;
  }
  // End of file or an error other than an interruption: the terminal is gone.
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) session_->lost();
}

void TerminalLoop::runScript(con::Clocks now) {
  if (scriptPlayer_) scriptPlayer_->runDue(now, shown_);
}

int TerminalLoop::pollTimeout_ms(con::Clocks now) const {
  con::Clocks due = now + kLongestWait;
  if (dirty_) due = std::min(due, lastPresent_ + kFramePeriod);
  if (blinking_)
    due = std::min(due, (now / render::kBlinkPhaseClocks + 1) * render::kBlinkPhaseClocks);
  due = std::min(due, decoder_.pendingUntil());
  if (scriptPlayer_) due = std::min(due, scriptPlayer_->nextAt());
  if (due <= now) return 0;
  // Rounded up, so the loop does not wake just before the moment and spin.
  return static_cast<int>(con::msFromClocks(due - now) + 1);
}

void TerminalLoop::write(const std::string& bytes) {
  if (!bytes.empty()) session_->write(bytes);
}

void TerminalLoop::present(con::Clocks now) {
  lastPresent_ = now;
  dirty_ = false;
  if (tooSmall(size_)) {
    if (!messageShown_) {
      write(messageScreen(tooSmallText(program_.name, size_), size_.rows, size_.columns));
      messageShown_ = true;
      written_.reset();
    }
  } else if (shown_.mode == con::ScreenMode::Text) {
    messageShown_ = false;
    const render::DisplayPhase phase = render::displayPhaseAt(now);
    const Frame frame = frameOf(shown_, phase);
    write(frameUpdate(written_ ? &*written_ : nullptr, frame, originIn(size_)));
    written_ = frame;
    lastPhase_ = phase;
  }
  host().requestFrame();
}

int TerminalLoop::run() {
  // Keys the script typed ahead wait in the key buffer before the game's
  // first operation, as they do headless and in the window.
  runScript(host().now());
  run_->startGame(program_.body);
  wakeups_.listen();

  for (;;) {
    pollfd fds[2] = {{session_->in(), POLLIN, 0}, {wakeups_.readFd(), POLLIN, 0}};
    if (::poll(fds, 2, pollTimeout_ms(host().now())) > 0) {
      if (fds[1].revents != 0) wakeups_.drain();
      if (fds[0].revents & POLLIN)
        readTerminal();
      else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
        session_->lost();
    }
    if (Wakeups::stopSignal() != 0 || session_->isLost()) break;
    if (Wakeups::takeResized()) {
      size_ = terminalSize(STDOUT_FILENO).value_or(size_);
      written_.reset();
      messageShown_ = false;
      dirty_ = true;
    }
    const con::Clocks now = host().now();
    takeKeys(decoder_.expire(now));
    runScript(now);

    // Read before the snapshot: the program's last screen is handed over
    // before the end is flagged, so it is in shown_ once this is seen.
    const bool endedNow = !ended_ && host().programHasEnded();
    if (host().takeSnapshot(shown_)) {
      dirty_ = true;
      blinking_ = render::anyBlinking(shown_);
    }
    // A picture of mode 7 has no form in a terminal's cells: the program
    // ends, as in a closed window, and says where to play it.
    if (!endedNow && !ended_ && shown_.mode != con::ScreenMode::Text) {
      needsWindow_ = true;
      break;
    }
    if (endedNow) {
      ended_ = true;
      // The screen the program left stays, as in the window, as long as it
      // shows anything.
      if (!render::screenShowsSomething(shown_)) break;
    }
    if (ended_ && keysAfterEnd_ > 0) break;
    if (blinking_) {
      const render::DisplayPhase phase = render::displayPhaseAt(now);
      if (phase.blinkOn != lastPhase_.blinkOn) dirty_ = true;
    }
    if (dirty_ && now >= lastPresent_ + kFramePeriod) present(now);
  }

  if (!ended_) {
    // Ended from outside while the game runs: it ends as endProgram does, at
    // its next sleep.
    run_->stopGame();
  }
  session_->leave();
  if (needsWindow_)
    note(
        "the game draws a picture (screen mode 7) that a terminal cannot show; play it in its "
        "window, without --terminal");
  {
    std::lock_guard lock(notesMutex_);
    for (const std::string& n : notes_)
      std::fprintf(stderr, "%s: %s\n", program_.name.c_str(), n.c_str());
  }
  if (!host().programHasEnded()) {
    std::fprintf(stderr, "%s: the game did not stop\n", program_.name.c_str());
    std::fflush(stderr);
    std::_Exit(common::kExitEnded);
  }
  run_->joinGame();
  if (!recordings_->finish()) recordingFailed_ = true;
  const bool logFailed = !run_->writeSpeakerLog(program_.name);
  std::lock_guard lock(notesMutex_);
  if (screenshotFailed_ || captureFailed_ || recordingFailed_ || logFailed)
    return common::kExitBadInput;
  return needsWindow_ ? common::kExitNoDisplay : common::kExitEnded;
}

}  // namespace terminal
