// The web page's host: the console on the page's real clock, in one thread.
// The program's blocking waits rest in the browser (page::rest, the stack
// unwound by ASYNCIFY), and while they rest the browser runs the page's
// events: key events reach the console's counted intake as the window's do,
// and each animation frame shows the screen where the program rests, since
// the program can only be resting while the page runs anything at all.
//
// The tone player runs on the host's clock (tone waits last as long as on
// the PC); its timeline sounds through the page's speaker (WebSpeaker).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "console/console.h"
#include "host/common/script_player.h"
#include "host/common/typematic.h"
#include "host/render/render.h"
#include "host/render/sharp_scale.h"
#include "host/web/web_speaker.h"

namespace web {

using con::Clocks;

class WebHost : public con::Host {
 public:
  // `volume` and `heard` as WebSpeaker takes them.
  WebHost(PageSound sound, int volume, audio::Sound heard);

  // The console this host drives; set before Console::run.
  void attach(con::Console& console) { console_ = &console; }
  // A script played by its times on the host's clock, as the window plays
  // one; its captures are not written (the page writes no files).
  void play(const common::Script& script);

  // The page's key input (PageKeys), called by the browser while the
  // program rests. A press starts the keyboard's typematic repeat, whose
  // repeats carry the press's character (the browser's own repeats are not
  // passed on); losing the focus releases every held key.
  void keyDown(const con::PcKeyEvent& press);
  void keyUp(con::PcKey key);
  void focusLost();
  // The page was hidden or lost the focus: the held keys are released and
  // the game pauses, as a press of Pause does (a recording shows it so).
  void pageLeft();
  // The page's first key or click (called inside the gesture, as browsers
  // require): the sound starts; until then tones keep their time silently.
  void gestureCame();

  // Called on each animation frame: shows what changed on the screen since
  // the last frame, and the blinking's phase, scaled as the window scales
  // it to the canvas's size (everything again when that changed).
  void presentFrame();

  // The screen as a headless screenshot renders it, as RGBA bytes.
  struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
  };
  Rgba screenshot() const;
  std::uint64_t operations() const;
  // For the page's figures: the game's timed waits so far (the shooter's
  // passes), and the tone ticks run.
  std::uint64_t timedWaits() const;
  std::uint64_t toneTicksRun() const { return toneTicksRun_; }

  // Called at the end of the run, after the final screen was taken, with
  // how it ended (a recording's end line).
  std::function<void(con::RunEnd)> onProgramEnding;

  // con::Host
  Clocks now() override;
  void sleepUntil(Clocks deadline, con::WaitReason why) override;
  void screenChanged(const con::Screen& screen, con::ScreenMoment moment) override;
  void toneClockStarted() override {}
  con::SpeakerSink& speaker() override { return speaker_; }
  // The page's speaker, for the mute hotkey.
  WebSpeaker& pageSpeaker() { return speaker_; }
  void programEnding(const con::Screen& screen, con::RunEnd how) override;

 private:
  void post(const con::PcKeyEvent& event);
  // The script's events and the keys' repeats due by `now`, and the first
  // tone tick due; whether any of them happened.
  bool runDue(Clocks now);
  // When the next of them is due.
  Clocks nextDueAt() const;
  const con::Screen& shownScreen() const;

  con::Console* console_ = nullptr;
  double start_ms_ = 0;
  WebSpeaker speaker_;
  // The screen the program last rested on, or the final one once it ended
  // (the console puts the text mode back after that).
  const con::Screen* screen_ = nullptr;
  std::unique_ptr<con::Screen> finalScreen_;
  bool screenDirty_ = true;
  render::DisplayPhase phase_{};
  render::Picture picture_;
  // The window's sharp scaling of the picture to the canvas, for the sizes
  // of both; rebuilt when either changes.
  std::unique_ptr<render::SharpScale> scale_;
  std::vector<std::uint32_t> scaled_;
  std::vector<std::uint8_t> rgba_;
  bool firstFrameShown_ = false;

  std::unique_ptr<common::ScriptPlayer> script_;
  common::TypematicRepeat typematic_;
  std::set<std::pair<std::uint8_t, bool>> held_;
  // The last press's character and how Ctrl or Alt read it, for its repeats.
  std::optional<std::uint8_t> repeatCharacter_;
  bool repeatPcWithCtrlAlt_ = false;
  // A key event came in while the program rested: the rest ends.
  bool keysCame_ = false;
  std::uint64_t toneTicksRun_ = 0;
};

}  // namespace web
