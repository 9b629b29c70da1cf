// The page's start: a game's main() calls launch::launch as on the desktop;
// in the web build this is the whole of it. The address's parameters stand
// for the command line (?script=NAME, a script or a recording, or one
// dropped on the page, ?opened=NAME; ?mute=1); the page's local storage for
// the settings file (web_settings.h).
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "host/common/key_maps.h"
#include "host/common/replay.h"
#include "host/common/replay_and_recording.h"
#include "host/common/script.h"
#include "host/launch/launch.h"
#include "host/web/browser_keys.h"
#include "host/web/page.h"
#include "host/web/page_keys.h"
#include "host/web/web_host.h"
#include "host/web/web_settings.h"

namespace {

// The host and console of the page's one run. They outlive main(): the page
// goes on showing the final screen, and the test hooks go on reading it.
web::WebHost* theHost = nullptr;
con::Console* theConsole = nullptr;
// The page's key input, with the settings' maps, and the game's name, whose
// settings the mute hotkey keeps.
web::PageKeys* theKeys = nullptr;
std::string theGame;

// A Left Ctrl held back to see whether AltGr's Right Alt follows: a few
// milliseconds are time enough for the browser to hand over the event
// stamped with the same millisecond.
constexpr double kHeldBackCtrl_ms = 5;

// The session's recording, kept in memory as the run writes it, and a
// recording the page plays (as the window's --script of one does: each key
// at the count at which it took effect in the recorded run, whatever the
// page's clock says, to the recorded end).
struct Recording {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = nullptr;  // open until the run has ended
  std::optional<common::Script> replayed;
  std::unique_ptr<common::ReplayAndRecording> recordings;
};
Recording* theRecording = nullptr;

// Once the script, if any, is read: the console's watchers are the
// replay's feed and the recorder, the replay first, as in the window.
void startRecording(const std::string& programName, std::optional<common::Script> replayed) {
  theRecording = new Recording;
  theRecording->replayed = std::move(replayed);
  theRecording->recordings = std::make_unique<common::ReplayAndRecording>(*theConsole, programName);
  theRecording->stream = open_memstream(&theRecording->text, &theRecording->size);
  if (theRecording->stream) theRecording->recordings->recordTo(theRecording->stream);
  if (theRecording->replayed)
    theRecording->recordings->replay(
        *theRecording->replayed,
        // The page writes no files: the recording's dumps and screenshots
        // are passed over.
        [](const common::ScriptEvent&, std::string&) { return true; }, [](const std::string&) {});
  theRecording->recordings->watch();
  theHost->onProgramEnding = [](con::RunEnd how) { theRecording->recordings->programEnded(how); };
}

void finishRecording() {
  if (!theRecording) return;
  theRecording->recordings->finish();
  theRecording->stream = nullptr;
}

// The game's screen is the console's alone: the page's log says it, as the
// window's standard error does; the storage keeps it for the next visit.
void toggleMute() {
  web::WebSpeaker& speaker = theHost->pageSpeaker();
  const audio::Sound heard =
      speaker.heard() == audio::Sound::On ? audio::Sound::Muted : audio::Sound::On;
  speaker.setHeard(heard);
  web::keepMute(theGame, heard);
  std::printf("%s: sound %s\n", theGame.c_str(), heard == audio::Sound::Muted ? "off" : "on");
}

// Ctrl+Alt with F, S or M: the page's own, as in the window; with R, the
// page's alone. They never reach the game.
void onHotkey(web::PageHotkey hotkey) {
  switch (hotkey) {
    case web::PageHotkey::Fullscreen:
      web::page::toggleFullscreen();
      break;
    case web::PageHotkey::Screenshot:
      web::page::saveScreenshot();
      break;
    case web::PageHotkey::Recording:
      web::page::saveRecording();
      break;
    case web::PageHotkey::Mute:
      toggleMute();
      break;
  }
}

web::PageKeys* makeKeys(const common::Settings& settings) {
  return new web::PageKeys(common::KeyMaps(settings.keyMaps),
                           {.press = [](const con::PcKeyEvent& press) { theHost->keyDown(press); },
                            .release = [](con::PcKey key) { theHost->keyUp(key); },
                            .hotkey = onHotkey,
                            .flushSoon =
                                [] {
                                  emscripten_set_timeout([](void*) { theKeys->flush(); },
                                                         kHeldBackCtrl_ms, nullptr);
                                }});
}

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
  bool ours = false;
  if (eventType == EMSCRIPTEN_EVENT_KEYDOWN) {
    // A hotkey runs first, so that unmuting opens the sound in its own gesture.
    ours = event->repeat ? web::pcKeyOfCode(event->code).has_value()
                         : theKeys->keyDown(event->code, event->key, event->timestamp);
    theHost->gestureCame();
  } else {
    ours = theKeys->keyUp(event->code);
  }
  // The page's own use of the key (scrolling, the browser's find) would
  // take it from the game.
  return ours ? EM_TRUE : EM_FALSE;
}

EM_BOOL onClick(int, const EmscriptenMouseEvent*, void*) {
  theHost->gestureCame();
  return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
  theKeys->focusLost();
  theHost->pageLeft();
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (event->hidden) {
    theKeys->focusLost();
    theHost->pageLeft();
  }
  return EM_FALSE;
}

EM_BOOL onFrame(double, void*) {
  theHost->presentFrame();
  return EM_TRUE;
}

}  // namespace

// The test hooks of window.pcArcade (shell.html).
extern "C" {
EMSCRIPTEN_KEEPALIVE double pcArcadeOperations() {
  return static_cast<double>(theHost ? theHost->operations() : 0);
}
// The game's timed waits so far (the shooter's passes) and the tone ticks
// run, for the page's figures.
EMSCRIPTEN_KEEPALIVE double pcArcadeTimedWaits() {
  return static_cast<double>(theHost ? theHost->timedWaits() : 0);
}
EMSCRIPTEN_KEEPALIVE double pcArcadeToneTicks() {
  return static_cast<double>(theHost ? theHost->toneTicksRun() : 0);
}
// How the page's speaker follows its audio clock, into the five doubles at
// `out` (web::WebSpeaker::Figures in order).
EMSCRIPTEN_KEEPALIVE void pcArcadeSoundFigures(double* out) {
  if (!theHost) return;
  const web::WebSpeaker::Figures f = theHost->pageSpeaker().figures();
  out[0] = f.outputRate;
  out[1] = f.delay_ms;
  out[2] = f.lastOffset_ms;
  out[3] = f.windows;
  out[4] = f.moves;
}
// Whether the page's sound is silenced (the settings' mute, then Ctrl+Alt+M).
EMSCRIPTEN_KEEPALIVE int pcArcadeMuted() {
  return theHost && theHost->pageSpeaker().heard() == audio::Sound::Muted ? 1 : 0;
}
// The screenshot's bytes, valid until the next call; width and height in
// the two ints at `size`.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* pcArcadePicture(int* size) {
  static web::WebHost::Rgba shot;
  shot = theHost ? theHost->screenshot() : web::WebHost::Rgba{};
  size[0] = shot.width;
  size[1] = shot.height;
  return shot.bytes.data();
}
// The recording so far as text, valid until the next call; nullptr without
// one. While the program runs it ends as a window closed now would: the
// page is always between two operations when it is asked.
EMSCRIPTEN_KEEPALIVE const char* pcArcadeRecording() {
  common::Recorder* recorder = theRecording ? theRecording->recordings->recorder() : nullptr;
  if (!recorder) return nullptr;
  static std::string text;
  if (theRecording->stream) std::fflush(theRecording->stream);
  text.assign(theRecording->text ? theRecording->text : "", theRecording->size);
  if (theRecording->stream) text += recorder->endLineNow(con::RunEnd::Closed);
  return text.c_str();
}
}

namespace launch {

int launch(int, char**, const Program& program) {
  const bool muted = web::page::parameter("mute") == std::optional<std::string>("1");
  theGame = program.name;
  const common::Settings settings = web::loadPageSettings(theGame);
  theKeys = makeKeys(settings);
  theHost =
      new web::WebHost(muted ? web::PageSound::Muted : web::PageSound::Opened, settings.volume,
                       settings.mute ? audio::Sound::Muted : audio::Sound::On);
  theConsole = new con::Console(*theHost, program.info);
  theHost->attach(*theConsole);

  // A script or recording beside the page (?script=NAME), or one dropped
  // on it (?opened=NAME).
  std::optional<std::string> name = web::page::parameter("script");
  std::optional<std::string> text;
  if (name) {
    std::string error;
    text = web::page::fetchText(*name, error);
    if (!text) {
      web::page::showMessage(*name + ": cannot be read: " + error);
      return 2;
    }
  } else if ((name = web::page::parameter("opened"))) {
    text = web::page::openedText(theGame);
    if (!text) {
      web::page::showMessage(*name + ": no longer kept by this tab: drop it on the page again");
      return 2;
    }
  }
  std::optional<common::Script> replayed;
  if (name) {
    try {
      common::Script script = common::parseScript(*text, *name);
      if (script.stamped) {
        replayed = std::move(script);
      } else {
        theHost->play(script);
      }
    } catch (const std::exception& e) {
      web::page::showMessage(e.what());
      return 2;
    }
  }

  startRecording(program.name, std::move(replayed));
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
  emscripten_set_mousedown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onClick);
  emscripten_set_touchstart_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                     [](int, const EmscriptenTouchEvent*, void*) -> EM_BOOL {
                                       theHost->gestureCame();
                                       return EM_FALSE;
                                     });
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onBlur);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
  emscripten_request_animation_frame_loop(onFrame, nullptr);

  theConsole->run(program.body);
  finishRecording();
  return 0;
}

}  // namespace launch
