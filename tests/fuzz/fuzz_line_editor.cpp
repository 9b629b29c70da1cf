// The line editor fed any key sequence: presses, holds (with the keyboard's
// repeat), bare repeats and releases of every key of the keyboard, in mode 0
// and mode 7, from any cursor position. Whatever is typed, the screen stays
// within its rules after every change, every answer is at most 255
// characters, and the run ends: by Ctrl+C, or at the time limit just after
// the last key.
//
// Input: a mode byte (bit 0: mode 7), the start row and column, then two
// bytes an event: the key (an index into every key), and the action (low
// two bits: press, down, up, repeat) with the time before it (the other six
// bits: 0-55 ms, or 150-1200 ms for the top eight values, so that a key held
// over a few events repeats).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/common/key_names.h"
#include "host/headless/headless_host.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The time before an event. Mostly short: a virtual second of waiting costs
// the editor's hundred looks at the key buffer, each with a look at the
// screen.
con::Clocks delayOf(std::uint8_t bits) {
  constexpr int kFirstLongDelay = 56;
  constexpr std::int64_t kLongStep_ms = 150;
  return bits < kFirstLongDelay ? con::clocksFromMs(bits)
                                : con::clocksFromMs((bits - kFirstLongDelay + 1) * kLongStep_ms);
}

// What any screen the editor leaves must show. The program sets no colours,
// so every cell keeps attribute 7 and the picture holds only the text colour
// 15 and the background 0 (the cursor mark is their exclusive or). In a run
// that stays in mode 0 the picture is never written; in mode 7 the cells
// never are.
FUZZ_NO_COVERAGE void checkScreen(const con::Screen& s, bool raster) {
  FUZZ_CHECK(s.cursorRow >= 1 && s.cursorRow <= con::kTextRows);
  FUZZ_CHECK(s.cursorColumn >= 1 && s.cursorColumn <= s.columns + 1);
  // Eight pixels at a time: each byte 0 or 15 is 15 times its lowest bit.
  constexpr std::uint64_t kLowBits = 0x0101010101010101;
  std::uint64_t picture = 0;  // the bits of pixels other than 0 and 15
  std::uint64_t lit = 0;      // the bits of every pixel
  for (std::size_t i = 0; i < s.pixels.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, &s.pixels[i], 8);
    picture |= w ^ (w & kLowBits) * 15;
    lit |= w;
  }
  if (s.mode == con::ScreenMode::Text) {
    FUZZ_CHECK(s.columns == con::kTextColumnsMax);
    for (const con::TextCell& cell : s.cells) FUZZ_CHECK(cell.attribute == 7);
    if (!raster) FUZZ_CHECK(lit == 0);
  } else {
    FUZZ_CHECK(s.mode == con::ScreenMode::Raster && s.columns == 40);
    FUZZ_CHECK(picture == 0);
    for (const con::TextCell& cell : s.cells)
      FUZZ_CHECK(cell.character == ' ' && cell.attribute == 7);
  }
}

class CheckingHost : public headless::HeadlessHost {
 public:
  explicit CheckingHost(bool raster) : raster_(raster) {}
  // The editor reports the screen before every wait for a key, a hundred
  // times a virtual second, and nearly every edit moves the cursor or
  // redraws its cell: a screen is checked again when the cursor, the cells
  // or, in mode 7, the pixel lines of the cursor's row changed since the
  // last check. Any broken rule stays broken until it is checked.
  FUZZ_NO_COVERAGE void screenChanged(const con::Screen& screen, con::ScreenMoment) override {
    constexpr std::size_t kRowBytes = 8 * con::kRasterWidth;
    const std::size_t band = static_cast<std::size_t>(screen.cursorRow - 1) * kRowBytes;
    const bool same = seen_ && screen.mode == last_.mode && screen.columns == last_.columns &&
                      screen.cursorRow == last_.cursorRow &&
                      screen.cursorColumn == last_.cursorColumn &&
                      screen.cursorShape == last_.cursorShape &&
                      std::memcmp(&screen.cells, &last_.cells, sizeof screen.cells) == 0 &&
                      (screen.mode == con::ScreenMode::Text ||
                       (band + kRowBytes <= screen.pixels.size() &&
                        std::memcmp(&screen.pixels[band], &last_.pixels[band], kRowBytes) == 0));
    if (same) return;
    checkScreen(screen, raster_);
    last_ = screen;
    seen_ = true;
  }

 private:
  bool raster_;
  bool seen_ = false;
  con::Screen last_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return -1;
  const bool raster = (data[0] & 1) != 0;
  const int columns = raster ? 40 : 80;
  const auto row = static_cast<std::int16_t>(1 + data[1] % con::kTextRows);
  const auto column = static_cast<std::int16_t>(1 + data[2] % columns);

  CheckingHost host(raster);
  const auto keys = common::everyKey();
  con::Clocks at = 0;
  for (std::size_t i = 3; i + 1 < size; i += 2) {
    const con::PcKey key = keys[data[i] % keys.size()];
    const std::uint8_t action = data[i + 1] & 3;
    at += delayOf(static_cast<std::uint8_t>(data[i + 1] >> 2));
    auto add = [&](con::KeyAction a) {
      common::TimedEvent event;
      event.at = at;
      event.key = con::PcKeyEvent{key, a, std::nullopt};
      host.addEvent(std::move(event));
    };
    if (action == 0) {
      add(con::KeyAction::Press);
      add(con::KeyAction::Release);
    } else {
      add(action == 1   ? con::KeyAction::Press
          : action == 2 ? con::KeyAction::Release
                        : con::KeyAction::Repeat);
    }
  }
  // The run ends a little after the last event (a wait for more keys would
  // only spend the fuzzer's time), or earlier by Ctrl+C.
  const con::Clocks limit = at + con::clocksFromMs(100);
  host.setTimeLimit(limit);
  con::Console console(host, {"fuzz", false});
  host.attach(console);

  console.run([&](con::Console& c) {
    try {
      c.setScreenMode(raster ? 7 : 0);
      c.setCursor(row, column);
      for (;;) {
        const std::string answer = c.inputLine("Like to play again (Y/N)");
        FUZZ_CHECK(answer.size() <= 255);
        FUZZ_CHECK(c.screen().cursorShape == con::CursorShape::Hidden);
        checkScreen(c.screen(), raster);
      }
    } catch (const con::RunTimeError&) {
      FUZZ_CHECK(false);  // the line editor raises no run-time error
    }
  });
  FUZZ_CHECK(console.screen().programEnded);
  FUZZ_CHECK(host.now() <= limit);
  return 0;
}
