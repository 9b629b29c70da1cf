/*
 * Keeps a program's console running on the page's clock, measured in Clocks since construction.
 * The program's waits come in through sleepUntil, which runs what is due, renders sound as far as
 * the timeline is settled, and rests in the browser until the next thing is due. During that rest
 * the browser's key handlers pass events to the console through post, whose keysCame_ flag ends
 * the wait. Animation frames meanwhile draw from screen_, which screenChanged and programEnding
 * set.
 */
#include "host/web/web_host.h"

#include <algorithm>

#include "host/render/blinking.h"
#include "host/web/page.h"

namespace web {

// start_ms_ is declared before speaker_ in the class, so it is already set when the speaker takes
// it as the start of the shared clock. Swapping the two members would hand over an unset value.
WebHost::WebHost(PageSound sound, int volume, audio::Sound heard)
    : start_ms_(page::now_ms()), speaker_(sound, volume, heard, start_ms_) {}

// The script's keys go straight to post, past keyDown, so they start no typematic repeat and are
// not counted as held.
void WebHost::play(const common::Script& script) {
  script_ =
      std::make_unique<common::ScriptPlayer>([this](const con::PcKeyEvent& event) { post(event); });
  script_->play(script, [](const common::ScriptEvent&, std::size_t, const con::Screen&) {});
}

Clocks WebHost::now() {
  const double elapsed_us = (page::now_ms() - start_ms_) * 1000.0;
  return con::clocksFromUs(static_cast<std::int64_t>(elapsed_us));
}

void WebHost::post(const con::PcKeyEvent& event) {
  if (!console_) return;
  console_->port().postKey(event);
  keysCame_ = true;
}

void WebHost::keyDown(const con::PcKeyEvent& press) {
  held_.insert({press.key.scanCode, press.key.extended});
  typematic_.pressed(press.key, now());
  repeatCharacter_ = press.character;
  repeatPcWithCtrlAlt_ = press.pcCharacterWithCtrlAlt;
  post(press);
  page::wake();
}

void WebHost::keyUp(con::PcKey key) {
  // A key already released by focusLost is no longer in held_, so a keyup that arrives afterwards
  // does not post a second release.
  if (held_.erase({key.scanCode, key.extended}) == 0) return;
  typematic_.released(key);
  post({key, con::KeyAction::Release, std::nullopt, false});
  page::wake();
}

void WebHost::focusLost() {
  typematic_.releaseAll();
  for (const auto& [scanCode, extended] : held_)
    post({{scanCode, extended}, con::KeyAction::Release, std::nullopt, false});
  held_.clear();
  page::wake();
}

void WebHost::pageLeft() {
  focusLost();
  post({con::kPauseKey, con::KeyAction::Press, std::nullopt, false});
  post({con::kPauseKey, con::KeyAction::Release, std::nullopt, false});
}

void WebHost::gestureCame() {
  speaker_.start(now());
}

bool WebHost::runDue(Clocks at) {
  bool happened = false;
  // The script needs a screen to run against, so none of its events run before the first
  // screenChanged.
  if (script_ && screen_) {
    const common::ScriptPlayer::Played played = script_->runDue(at, *screen_);
    happened = played.keys || played.events;
  }
  // A page that woke late may owe several repeats; all of them due by `at` are posted in this one
  // call.
  while (typematic_.nextRepeatAt() <= at) {
    post({typematic_.takeRepeat(), con::KeyAction::Repeat, repeatCharacter_, repeatPcWithCtrlAlt_});
    happened = true;
  }
  if (console_) {
    // One tick, and the program goes on before the next, as the window's
    // tone clock wakes the game after each: a tone() waiting for the player
    // queues its tone before the following tick runs, so a run of one-tick
    // tones never finds the queue dry because the page woke late. The player
    // stamps each tick with its own due time, so ticks run late still sound
    // at their times.
    con::ToneTicks tones = console_->port().tones();
    if (tones.nextTickAt() <= at) {
      tones.tick();
      ++toneTicksRun_;
      happened = true;
    }
  }
  return happened;
}

Clocks WebHost::nextDueAt() const {
  Clocks next = typematic_.nextRepeatAt();
  if (script_) next = std::min(next, script_->nextAt());
  if (console_) next = std::min(next, console_->port().tones().nextTickAt());
  return next;
}

// May return well before the deadline: any event that ran, or a key that came, ends the wait so
// that the program can react to it.
void WebHost::sleepUntil(Clocks deadline, con::WaitReason) {
  for (;;) {
    const Clocks at = now();
    const bool happened = runDue(at);
    // Every event before `at` and before the next tick still to run is in
    // the timeline now.
    const Clocks toneTickDue = console_ ? console_->port().tones().nextTickAt() : con::kNever;
    // With `at` at 1000 and a tick still due at 900, sound is rendered only to 900, since that
    // tick may yet change the tone from there on.
    const Clocks renderAgainAt = speaker_.renderUpTo(std::min(at, toneTickDue));
    if (happened || keysCame_ || at >= deadline) {
      keysCame_ = false;
      return;
    }
    const Clocks wakeAt = std::min({deadline, nextDueAt(), renderAgainAt});
    // One microsecond over, so that the rest does not end before its time; a
    // timer that fires early only brings another rest.
    const double wait_ms = static_cast<double>(con::usFromClocks(wakeAt - at) + 1) / 1000.0;
    page::rest(wait_ms);
  }
}

void WebHost::screenChanged(const con::Screen& screen, con::ScreenMoment) {
  // Once the final screen is kept, later changes by the console no longer reach the page.
  if (finalScreen_) return;
  screen_ = &screen;
  screenDirty_ = true;
}

void WebHost::programEnding(const con::Screen& screen, con::RunEnd how) {
  // A copy, because the console goes on changing its own screen after this; screen_ must point at
  // the copy from here on.
  finalScreen_ = std::make_unique<con::Screen>(screen);
  screen_ = finalScreen_.get();
  screenDirty_ = true;
  if (onProgramEnding) onProgramEnding(how);
}

const con::Screen& WebHost::shownScreen() const {
  return *screen_;
}

void WebHost::presentFrame() {
  if (!screen_) return;
  const render::DisplayPhase phase = render::displayPhaseAt(now());
  const page::CanvasSize canvas = page::canvasSize();
  // Also true on the first frame, when scale_ is still null; the test for `rebuilt` below relies
  // on that before it reads scale_.
  const bool resized =
      !scale_ || scale_->dest().w != canvas.width || scale_->dest().h != canvas.height;
  if (!screenDirty_ && phase == phase_ && !resized) return;
  screenDirty_ = false;
  phase_ = phase;
  const std::vector<render::Rect>& changed = picture_.update(shownScreen(), phase);
  const render::Image& image = picture_.image();
  const bool rebuilt =
      resized || scale_->pictureWidth() != image.width || scale_->pictureHeight() != image.height;
  if (rebuilt) {
    scale_ = std::make_unique<render::SharpScale>(image.width, image.height,
                                                  render::Rect{0, 0, canvas.width, canvas.height});
    const std::size_t pixels = static_cast<std::size_t>(canvas.width) * canvas.height;
    scaled_.assign(pixels, 0);
    // Sets every alpha byte to opaque once; the conversion below writes only the three colour
    // bytes of a pixel.
    rgba_.assign(pixels * 4, 0xFF);
  }
  // Scales one area of the picture, then converts and draws only the canvas pixels it reached. On
  // a canvas 800 wide, the pixel at x 5, y 2 is number 1605, with its bytes starting at 6420.
  const auto show = [&](render::Rect area) {
    const render::Rect reached = scale_->scale(image, area, scaled_.data(), canvas.width);
    for (int y = reached.y; y < reached.y + reached.h; ++y) {
      for (int x = reached.x; x < reached.x + reached.w; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * canvas.width + x;
        const std::uint32_t rgb = scaled_[at];
        rgba_[at * 4 + 0] = static_cast<std::uint8_t>(rgb >> 16);
        rgba_[at * 4 + 1] = static_cast<std::uint8_t>(rgb >> 8);
        rgba_[at * 4 + 2] = static_cast<std::uint8_t>(rgb);
      }
    }
    page::drawCanvas(rgba_.data(), canvas.width, canvas.height, reached.x, reached.y, reached.w,
                     reached.h);
  };
  // New buffers hold nothing of the picture yet, so the changed areas alone would leave the rest
  // of the canvas black.
  if (rebuilt) {
    show({0, 0, image.width, image.height});
  } else {
    for (const render::Rect& area : changed) show(area);
  }
  if (!firstFrameShown_) {
    firstFrameShown_ = true;
    page::firstFrameShown();
  }
}

WebHost::Rgba WebHost::screenshot() const {
  Rgba shot;
  if (!screen_) return shot;
  // Rendered with a fixed phase and at the picture's own size, so neither the blinking nor the
  // canvas affects the result. Before the first screen the shot stays empty, 0 by 0.
  const render::Image image = render::renderScreen(shownScreen(), render::kAllShown);
  shot.width = image.width;
  shot.height = image.height;
  shot.bytes.reserve(image.rgb.size() * 4);
  for (const std::uint32_t rgb : image.rgb) {
    shot.bytes.push_back(static_cast<std::uint8_t>(rgb >> 16));
    shot.bytes.push_back(static_cast<std::uint8_t>(rgb >> 8));
    shot.bytes.push_back(static_cast<std::uint8_t>(rgb));
    shot.bytes.push_back(0xFF);
  }
  return shot;
}

std::uint64_t WebHost::operations() const {
  return console_ ? console_->port().operationCount() : 0;
}

std::uint64_t WebHost::timedWaits() const {
  return console_ ? console_->timedWaitCount() : 0;
}

}  // namespace web
