#include "host/sdl/window_loop.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "console/scan_codes.h"
#include "host/common/exit_status.h"
#include "host/common/output_files.h"
#include "host/common/pictures_folder.h"
#include "host/render/blinking.h"
#include "host/render/end_screen.h"

namespace sdl {

namespace {

// The event wait wakes at least this often, whatever it waits for.
constexpr int kLongestWait_ms = 500;
// How long before a frame is due the game is asked for its newest screen:
// time for it to copy one (a few microseconds) and for the main thread to
// wake (the event wait counts whole milliseconds).
constexpr con::Clocks kFrameRequestLead = con::clocksFromMs(2);

// The keys whose release changes the keyboard's state.
constexpr con::PcKey kModifierKeys[] = {
    {con::scan::kLeftShift, false}, {con::scan::kRightShift, false}, {con::scan::kCtrl, false},
    {con::scan::kCtrl, true},       {con::scan::kAlt, false},        {con::scan::kAlt, true},
};

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

WindowLoop::WindowLoop(const WindowOptions& options, const common::HostedProgram& program,
                       std::optional<common::Script> script)
    : options_(options), program_(program), script_(std::move(script)) {}

bool WindowLoop::open(PresentPath path, const std::optional<render::Image>& icon,
                      std::string& error) {
  wakeEvent_ = SDL_RegisterEvents(1);
  presenter_ = Presenter::open(program_.name, path, error);
  if (!presenter_) return false;
  if (icon) presenter_->setIcon(*icon);
  showPointer();
  framePeriod_ = con::kPitHz / std::max(1, presenter_->refreshRate_hz());
  if (options_.fullscreen) presenter_->toggleFullscreen();

  const std::uint32_t wakeType = wakeEvent_;
  auto onEnding = [this](const con::Screen& screen, con::RunEnd how) {
    recordings_->programEnded(how);
    if (!options_.screenshot) return;
    std::string failure;
    if (!common::writeScreenshot(*options_.screenshot, screen, failure)) {
      std::fprintf(stderr, "%s: %s\n", program_.name.c_str(), failure.c_str());
      screenshotFailed_ = true;
    }
  };
  run_ = std::make_unique<realtime::RealClockRun>(
      options_.sound, program_.info,
      [wakeType] {
        SDL_Event e{};
        e.type = wakeType;
        SDL_PushEvent(&e);
      },
      onEnding);
  keyInput_ = std::make_unique<KeyInput>(
      common::KeyMaps(options_.keyMaps), common::PadMaps(options_.padMaps),
      KeyInput::Hooks{
          .deliver = [this](const con::PcKeyEvent& e) { deliver(e); },
          // As releases of the modifiers, which is all a release changes, so
          // that a recording holds nothing but key events.
          .releaseAll =
              [this] {
                for (const con::PcKey key : kModifierKeys)
                  deliver({key, con::KeyAction::Release, std::nullopt, false});
              },
          .hotkey = [this](Hotkey h) { onHotkey(h); },
      });
  gamepads_ = std::make_unique<Gamepads>(*keyInput_);
  recordings_ = std::make_unique<common::ReplayAndRecording>(console(), program_.name);
  if (options_.record && !recordings_->record(*options_.record, error)) return false;
  if (script_ && script_->stamped) {
    recordings_->replay(
        *script_, common::captureWriterOf(console().screen(), [this] { return host().now(); }),
        [this](const std::string& failure) {
          std::fprintf(stderr, "%s: %s\n", program_.name.c_str(), failure.c_str());
        });
  }
  recordings_->watch();
  if (script_ && !script_->stamped) {
    scriptPlayer_ = common::playWithCaptures(
        *script_, [this](const con::PcKeyEvent& e) { deliver(e); }, [this] { return host().now(); },
        [this](const std::string& failure) {
          std::fprintf(stderr, "%s: %s\n", program_.name.c_str(), failure.c_str());
          captureFailed_ = true;
        });
  }
  SDL_StartTextInput();
  return true;
}

void WindowLoop::deliver(const con::PcKeyEvent& event) {
  console().port().postKey(event);
  host().wakeGame();
}

void WindowLoop::onHotkey(Hotkey hotkey) {
  switch (hotkey) {
    case Hotkey::Fullscreen:
      presenter_->toggleFullscreen();
      dirty_ = true;
      break;
    case Hotkey::Screenshot:
      saveScreenshot();
      break;
    case Hotkey::Mute: {
      // The game's screen is the console's alone: the window says it here.
      realtime::SdlAudioOutput& audio = host().audio();
      audio.setMuted(!audio.muted());
      std::fprintf(stderr, "%s: sound %s\n", program_.name.c_str(), audio.muted() ? "off" : "on");
      break;
    }
  }
}

void WindowLoop::saveScreenshot() {
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base =
      common::freshScreenshotBase(common::picturesFolder(), program_.name, stamp, fileExists);
  // In the shown phase of the blinking, as every screenshot of ours is.
  saveScreenshotAs(base + ".png", common::PictureScale::One);
  if (options_.screenshots == common::ScreenshotForms::PictureAndShown)
    saveScreenshotAs(base + "-4x3.png", common::PictureScale::AsShown);
}

void WindowLoop::saveScreenshotAs(const std::string& path, common::PictureScale scale) {
  std::string error;
  if (common::writeScreenshot(path, shown_, error, scale))
    std::fprintf(stderr, "%s: screenshot %s\n", program_.name.c_str(), path.c_str());
  else
    std::fprintf(stderr, "%s: %s\n", program_.name.c_str(), error.c_str());
}

void WindowLoop::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        keyInput_->focusLost();
        gamepads_->releaseAll();
        // As a press of Pause: a recording shows it so.
        if (options_.pauseOnFocusLoss) {
          deliver({con::kPauseKey, con::KeyAction::Press, std::nullopt, false});
          deliver({con::kPauseKey, con::KeyAction::Release, std::nullopt, false});
        }
      }
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) presenter_->keepMinimumSize();
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          presenter_->windowChanged();  // draw it all again
          dirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      presenter_->windowChanged();
      dirty_ = true;
      break;
    case SDL_KEYDOWN:
      if (!event.key.repeat)  // keys repeat on the PC's own timer
        keyInput_->keyDown(event.key.keysym.scancode, event.key.timestamp, host().now());
      break;
    case SDL_KEYUP:
      keyInput_->keyUp(event.key.keysym.scancode);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      gamepads_->handle(event, host().now());
      break;
    case SDL_MOUSEMOTION:
      pointer_.moved(host().now());
      showPointer();
      break;
    case SDL_TEXTINPUT:
      keyInput_->text(event.text.text, (SDL_GetModState() & KMOD_MODE) != 0
                                           ? KeyInput::RightAlt::AltGr
                                           : KeyInput::RightAlt::Alt);
      break;
    default:
      break;
  }
}

void WindowLoop::runScript(con::Clocks now) {
  if (scriptPlayer_) scriptPlayer_->runDue(now, shown_);
}

int WindowLoop::waitTimeout_ms(con::Clocks now) const {
  con::Clocks due = now + con::clocksFromMs(kLongestWait_ms);
  if (dirty_) due = std::min(due, lastPresent_ + framePeriod_);
  if (!frameRequested_) due = std::min(due, lastPresent_ + framePeriod_ - kFrameRequestLead);
  if (phaseMatters_) {
    const con::Clocks step =
        render::cursorMarkShown(shown_) ? render::kCursorPhaseClocks : render::kBlinkPhaseClocks;
    due = std::min(due, (now / step + 1) * step);
  }
  due = std::min(due, keyInput_->nextRepeatAt());
  due = std::min(due, pointer_.nextChangeAt());
  if (scriptPlayer_) due = std::min(due, scriptPlayer_->nextAt());
  if (due <= now) return 0;
  // Rounded up, so the loop does not wake just before the moment and spin.
  return static_cast<int>(std::min<con::Clocks>(kLongestWait_ms, con::msFromClocks(due - now) + 1));
}

void WindowLoop::showPointer() {
  if (pointer_.shown() == pointerShown_) return;
  pointerShown_ = pointer_.shown();
  SDL_ShowCursor(pointerShown_ ? SDL_ENABLE : SDL_DISABLE);
}

void WindowLoop::presentFrame(con::Clocks now) {
  const render::DisplayPhase phase = render::displayPhaseAt(now);
  const std::vector<render::Rect>& changed = picture_.update(shown_, phase);
  presenter_->present(picture_.image(), changed);
  lastPhase_ = phase;
  lastPresent_ = now;
  dirty_ = false;
  frameRequested_ = false;
}

int WindowLoop::run() {
  // Keys the script typed ahead wait in the key buffer before the game's
  // first operation, as they do headless.
  runScript(host().now());
  run_->startGame(program_.body);

  bool ended = false;
  std::uint64_t pressesAtEnd = 0;
  for (;;) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitTimeout_ms(host().now()))) {
      handle(event);
      while (SDL_PollEvent(&event)) handle(event);
    }
    keyInput_->flush();
    const con::Clocks now = host().now();
    if (closed_) break;
    keyInput_->runRepeats(now);
    runScript(now);
    pointer_.update(now);
    showPointer();

    // Read before the snapshot: the program's last screen is handed over
    // before the end is flagged, so it is in shown_ once this is seen.
    const bool endedNow = !ended && host().programHasEnded();
    if (host().takeSnapshot(shown_)) {
      dirty_ = true;
      phaseMatters_ = render::cursorMarkShown(shown_) || render::anyBlinking(shown_);
    }
    if (endedNow) {
      ended = true;
      pressesAtEnd = keyInput_->keyPresses();
      pointer_.programEnded();
      showPointer();
      // The screen the program left stays as long as it shows anything.
      if (!render::screenShowsSomething(shown_)) break;
    }
    if (ended && keyInput_->keyPresses() != pressesAtEnd) break;
    if (phaseMatters_ && render::displayPhaseAt(now) != lastPhase_) dirty_ = true;
    if (dirty_ && now >= lastPresent_ + framePeriod_) presentFrame(now);
    if (!frameRequested_ && now >= lastPresent_ + framePeriod_ - kFrameRequestLead) {
      frameRequested_ = true;
      host().requestFrame();
    }
  }

  if (!ended) {
    // Closed while the game runs: it ends as endProgram does, at its next sleep.
    if (!run_->stopGame()) {
      std::fprintf(stderr, "%s: the game did not stop after the window closed\n",
                   program_.name.c_str());
      std::fflush(stderr);
      std::_Exit(common::kExitEnded);
    }
  }
  run_->joinGame();
  if (!recordings_->finish()) recordingFailed_ = true;
  if (!run_->writeSpeakerLog(program_.name)) recordingFailed_ = true;
  return screenshotFailed_ || captureFailed_ || recordingFailed_ ? common::kExitBadInput
                                                                 : common::kExitEnded;
}

}  // namespace sdl
