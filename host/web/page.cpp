#include "host/web/page.h"

#include <emscripten.h>

#include <cstdlib>

// The JavaScript side. Each function is called only from the game thread's
// own calls below; Module.pcArcade is made by the page (shell.html).

// clang-format off
// A rest's timer ends it through a message to the page itself: the program
// then goes on in a message's task, not the timer's, so that its next rest's
// timer is not nested in this one. Browsers hold timers nested five deep to
// at least 4 ms, which a program resting a millisecond at a time (the
// shooter's passes, a run of one-tick tones) would meet on every rest.
EM_ASYNC_JS(void, pageRest, (double wait_ms), {
  if (!Module.pcRestEnds) {
    const channel = new MessageChannel();
    Module.pcRestEnds = {port: channel.port2, waiting: []};
    channel.port1.onmessage = () => Module.pcRestEnds.waiting.shift()();
  }
  const ends = Module.pcRestEnds;
  await new Promise((resolve) => {
    // Whole milliseconds, rounded up: a timer drops the fraction, and one of
    // 0 ms would end the rest at once, again and again until its time.
    const timer = setTimeout(() => { ends.waiting.push(resolve); ends.port.postMessage(0); },
                             Math.ceil(wait_ms));
    Module.pcWake = () => { clearTimeout(timer); resolve(); };
  });
  Module.pcWake = null;
});

EM_JS(void, pageWake, (), {
  if (Module.pcWake) Module.pcWake();
});

EM_JS(char*, pageParameter, (const char* name), {
  const value = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (value === null) return 0;
  const bytes = lengthBytesUTF8(value) + 1;
  const text = _malloc(bytes);
  stringToUTF8(value, text, bytes);
  return text;
});

// Returns the file's text, or 0 with the reason in Module.pcFetchError.
EM_ASYNC_JS(char*, pageFetchText, (const char* name), {
  try {
    const response = await fetch(UTF8ToString(name));
    if (!response.ok) throw new Error(response.status + " " + response.statusText);
    const value = await response.text();
    const bytes = lengthBytesUTF8(value) + 1;
    const text = _malloc(bytes);
    stringToUTF8(value, text, bytes);
    return text;
  } catch (e) {
    Module.pcFetchError = String(e.message || e);
    return 0;
  }
});

EM_JS(char*, pageFetchError, (), {
  const value = Module.pcFetchError || "";
  const bytes = lengthBytesUTF8(value) + 1;
  const text = _malloc(bytes);
  stringToUTF8(value, text, bytes);
  return text;
});

// The canvas's size in the screen's own pixels: the CSS box (the largest
// 4:3 picture that fits the page) times the device's pixel ratio.
EM_JS(void, pageCanvasSize, (int* size), {
  const box = Module.canvas.getBoundingClientRect();
  HEAP32[size >> 2] = Math.max(1, Math.round(box.width * devicePixelRatio));
  HEAP32[(size >> 2) + 1] = Math.max(1, Math.round(box.height * devicePixelRatio));
});

EM_JS(void, pageDrawCanvas, (const std::uint8_t* rgba, int width, int height, int x, int y,
                             int w, int h), {
  const canvas = Module.canvas;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
});

EM_JS(void, pageFirstFrameShown, (), {
  Module.pcFirstFrame();
});

EM_JS(void, pageToggleFullscreen, (), {
  Module.pcToggleFullscreen();
});

EM_JS(void, pageSaveScreenshot, (), {
  Module.pcSaveScreenshot();
});

EM_JS(void, pageSaveRecording, (), {
  Module.pcSaveRecording();
});

// The audio clock's time in seconds, or -1 without audio. With ?sound-log=1
// the page keeps every buffer it schedules, for the tests.
EM_JS(double, pageOpenSound, (int sampleRate, double sampleNow), {
  try {
    const context = new AudioContext({sampleRate, latencyHint: "interactive"});
    context.resume();
    const log = new URLSearchParams(location.search).get("sound-log") === "1" ? [] : null;
    Module.pcSound = {context, sampleRate, log, startSample: sampleNow,
                      startTime: context.currentTime};
    return context.currentTime;
  } catch (e) {
    console.error("no sound: " + (e.message || e));
    return -1;
  }
});

EM_JS(void, pagePlaySound, (const float* samples, int count, double firstSample, double atFrame), {
  const sound = Module.pcSound;
  const buffer = sound.context.createBuffer(1, count, sound.sampleRate);
  buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
  const source = sound.context.createBufferSource();
  source.buffer = buffer;
  source.connect(sound.context.destination);
  source.start(Math.max(atFrame / sound.sampleRate, sound.context.currentTime));
  if (sound.log) sound.log.push({firstSample, atFrame, samples: buffer.getChannelData(0).slice()});
});

// The output's own timestamp where the browser gives one: the page's clock
// and the audio clock at one moment as heard, which the audio clock's time
// alone (it moves in steps of the output's buffers) does not give.
EM_JS(int, pageAudioMoment, (double* moment), {
  const sound = Module.pcSound;
  const context = sound.context;
  if (context.state !== "running") return 0;
  let heard_ms = performance.now(), time_s = context.currentTime;
  if (context.getOutputTimestamp) {
    const stamp = context.getOutputTimestamp();
    heard_ms = stamp.performanceTime;
    time_s = stamp.contextTime;
  }
  if (!(heard_ms > 0) || !(time_s > 0)) return 0;
  HEAPF64[moment >> 3] = heard_ms;
  HEAPF64[(moment >> 3) + 1] = time_s * sound.sampleRate;
  return 1;
});

EM_JS(double, pageAudioFrameNow, (), {
  const sound = Module.pcSound;
  return sound.context.currentTime * sound.sampleRate;
});

EM_JS(void, pageShowMessage, (const char* text), {
  Module.pcShowMessage(UTF8ToString(text));
});
EM_JS(void, pageShowNote, (const char* text), {
  Module.pcShowNote(UTF8ToString(text));
});

// Storage can be refused (a browser's privacy settings): then there is none.
// `session`: the tab's session storage, else the page's local storage.
EM_JS(char*, pageStoredText, (const char* key, int session), {
  let value = null;
  try {
    value = (session ? sessionStorage : localStorage).getItem(UTF8ToString(key));
  } catch (e) {
    console.error("no " + (session ? "session" : "local") + " storage: " + (e.message || e));
  }
  if (value === null) return 0;
  const bytes = lengthBytesUTF8(value) + 1;
  const text = _malloc(bytes);
  stringToUTF8(value, text, bytes);
  return text;
});

EM_JS(void, pageStoreText, (const char* key, const char* text), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
  } catch (e) {
    console.error("the settings cannot be kept: " + (e.message || e));
  }
});
// clang-format on

namespace web::page {
namespace {

std::optional<std::string> takeText(char* text) {
  if (!text) return std::nullopt;
  std::string value(text);
  std::free(text);
  return value;
}

}  // namespace

void rest(double wait_ms) {
  pageRest(wait_ms);
}
void wake() {
  pageWake();
}
double now_ms() {
  return emscripten_get_now();
}

std::optional<std::string> parameter(const char* name) {
  return takeText(pageParameter(name));
}

std::optional<std::string> fetchText(const std::string& name, std::string& error) {
  std::optional<std::string> text = takeText(pageFetchText(name.c_str()));
  if (!text) error = takeText(pageFetchError()).value_or("");
  return text;
}

std::optional<std::string> openedText(const std::string& game) {
  // The key the page's drop handler (shell.html) keeps the file under.
  return takeText(pageStoredText((game + "/opened").c_str(), 1));
}

CanvasSize canvasSize() {
  int size[2] = {0, 0};
  pageCanvasSize(size);
  return {size[0], size[1]};
}
void drawCanvas(const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h) {
  pageDrawCanvas(rgba, width, height, x, y, w, h);
}
void firstFrameShown() {
  pageFirstFrameShown();
}
void toggleFullscreen() {
  pageToggleFullscreen();
}
void saveScreenshot() {
  pageSaveScreenshot();
}
void saveRecording() {
  pageSaveRecording();
}
std::optional<double> openSound(int sampleRate_Hz, double sampleNow) {
  const double time_s = pageOpenSound(sampleRate_Hz, sampleNow);
  if (time_s < 0) return std::nullopt;
  return time_s;
}
void playSound(const float* samples, std::size_t count, std::int64_t firstSample,
               std::int64_t atFrame) {
  pagePlaySound(samples, static_cast<int>(count), static_cast<double>(firstSample),
                static_cast<double>(atFrame));
}
std::optional<AudioMoment> audioMoment() {
  double moment[2] = {0, 0};
  if (!pageAudioMoment(moment)) return std::nullopt;
  return AudioMoment{moment[0], moment[1]};
}
double audioFrameNow() {
  return pageAudioFrameNow();
}
void showMessage(const std::string& text) {
  pageShowMessage(text.c_str());
}
void showNote(const std::string& text) {
  pageShowNote(text.c_str());
}
std::optional<std::string> storedText(const std::string& key) {
  return takeText(pageStoredText(key.c_str(), 0));
}
void storeText(const std::string& key, const std::string& text) {
  pageStoreText(key.c_str(), text.c_str());
}

}  // namespace web::page
