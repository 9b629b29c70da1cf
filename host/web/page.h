// What the web host asks of the page it runs in: the browser's side, written
// in JavaScript (page.cpp) and reached from the one game thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace web::page {

// Called by WebHost::sleepUntil: the program rests for up to `wait_ms`; the
// browser runs its events meanwhile (keys, frames), and wake() ends the rest
// early. The game's stack unwinds here and is wound back afterwards.
void rest(double wait_ms);
// Called by the key input when a key event came in during a rest.
void wake();

// Milliseconds of the page's high-resolution clock since navigation.
double now_ms();

// The value of the page address's parameter `name`, or nullopt.
std::optional<std::string> parameter(const char* name);
// Called once before the program starts: the text of the file `name` beside
// the page, or nullopt with `error` set when it cannot be fetched.
std::optional<std::string> fetchText(const std::string& name, std::string& error);

// Called once before the program starts: the text of the file dropped on
// the page for `game` (kept for the tab), or nullopt when there is none.
std::optional<std::string> openedText(const std::string& game);

// Called by the frame loop: the canvas's size in the screen's pixels (the
// largest 4:3 box that fits the page), and `rgba` (width x height x 4
// bytes, that size) put on it in the area given.
struct CanvasSize {
  int width = 0;
  int height = 0;
};
CanvasSize canvasSize();
void drawCanvas(const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h);
// Called once the first frame is on the canvas: window.pcArcade.ready resolves.
void firstFrameShown();
// The page's own hotkeys (Ctrl+Alt+F, Ctrl+Alt+S, as the window's; and
// Ctrl+Alt+R): the page fills the screen or leaves it; the screen as a
// screenshot renders it is saved as a PNG download; the session's recording
// so far is saved as a download, to replay or verify headless.
void toggleFullscreen();
void saveScreenshot();
void saveRecording();
// Called by the speaker at the page's first key or click, inside the
// gesture: opens the page's audio at `sampleRate_Hz`, when the timeline is
// at `sampleNow`; the audio clock's time now, in seconds, or nullopt when
// the browser has no audio.
std::optional<double> openSound(int sampleRate_Hz, double sampleNow);
// Called by the speaker during the program's rests: `count` samples, sample
// `firstSample` of the timeline on, played from frame `atFrame` of the audio
// clock (at once, whole, when that has passed).
void playSound(const float* samples, std::size_t count, std::int64_t firstSample,
               std::int64_t atFrame);
// Called by the speaker during the program's rests, once the audio is open:
// when frame `frame` of the audio clock reaches the speakers, on the page's
// clock (now_ms); nullopt while the audio gives no such moment (not yet
// running).
struct AudioMoment {
  double heard_ms = 0;
  double frame = 0;
};
std::optional<AudioMoment> audioMoment();
// The frame of the audio clock the browser renders next: a buffer scheduled
// before it comes late.
double audioFrameNow();

// A message for the player on the page (a script that cannot be read).
void showMessage(const std::string& text);
// A note for the player on the page, for a page that goes on (a bad line of
// the settings): the page still starts.
void showNote(const std::string& text);

// The page's local storage (kept by the browser for the page's address):
// the text under `key`, or nullopt when there is none or no storage.
std::optional<std::string> storedText(const std::string& key);
// Keeps `text` under `key`; without storage, nothing is kept.
void storeText(const std::string& key, const std::string& text);

}  // namespace web::page
