// What the text, keyboard and line editor tests share: a console on the
// headless host, the text of a screen row, and typing on the host's clock.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "host/headless/headless_host.h"
#include "tests/support/headless_console.h"

namespace texttest {

// The PC keys the tests press, by scan code.
namespace key {
inline constexpr con::PcKey escape{1}, backspace{14}, tab{15}, enter{28}, lctrl{29}, lshift{42};
inline constexpr con::PcKey rshift{54}, lalt{56}, capslock{58}, numlock{69}, scrolllock{70};
inline constexpr con::PcKey f1{59}, f10{68}, f11{87}, f12{88}, space{57}, a{30}, c{46};
inline constexpr con::PcKey kp7{71}, kp8{72}, kp9{73}, kpMinus{74}, kp4{75}, kp5{76}, kp6{77};
inline constexpr con::PcKey kpPlus{78}, kp1{79}, kp2{80}, kp3{81}, kp0{82}, kpPeriod{83};
inline constexpr con::PcKey kpMultiply{55};
inline constexpr con::PcKey kpEnter{28, true}, rctrl{29, true}, kpDivide{53, true};
inline constexpr con::PcKey ralt{56, true}, home{71, true}, up{72, true}, pgup{73, true};
inline constexpr con::PcKey left{75, true}, right{77, true}, end{79, true}, down{80, true};
inline constexpr con::PcKey pgdn{81, true}, insert{82, true}, del{83, true};
}  // namespace key

struct Bench : test_support::HeadlessConsole {
  Bench() : HeadlessConsole({"TEST    ", true}) {}
};

// The characters of one screen row, as wide as the mode's grid.
inline std::string rowText(const con::Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen.columns; ++column) {
    text.push_back(static_cast<char>(screen.cell(row, column).character));
  }
  return text;
}

// The row's text without its trailing blanks.
inline std::string rowTrimmed(const con::Screen& screen, int row) {
  std::string text = rowText(screen, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The US-layout key that types `c`, and whether it needs Shift.
inline std::optional<std::pair<con::PcKey, bool>> keyTyping(char c) {
  for (int shifted = 0; shifted < 2; ++shifted) {
    for (int code = 1; code <= 88; ++code) {
      const con::PcKey k{static_cast<std::uint8_t>(code), false};
      if (code >= 71 && code <= 83) continue;  // the keypad types its digits only with NumLock
      const auto entry = con::usLayoutEntry(k, shifted ? con::shift::kShift : 0);
      if (entry && entry->character == static_cast<std::uint8_t>(c)) {
        return std::pair{k, shifted == 1};
      }
    }
  }
  return std::nullopt;
}

// Key events on the host's clock, one every `step` ms, as a player types them.
class Typist {
 public:
  explicit Typist(headless::HeadlessHost& host, double startMs = 1, double stepMs = 1)
      : host_(host), atMs_(startMs), stepMs_(stepMs) {}

  Typist& down(con::PcKey k) { return event(k, con::KeyAction::Press); }
  Typist& up(con::PcKey k) { return event(k, con::KeyAction::Release); }
  Typist& press(con::PcKey k) { return down(k).up(k); }
  Typist& with(con::PcKey modifier, con::PcKey k) { return down(modifier).press(k).up(modifier); }
  Typist& type(std::string_view text) {
    for (char c : text) {
      const auto found = keyTyping(c);
      if (!found) throw std::invalid_argument("no key types this character");
      if (found->second) {
        with(key::lshift, found->first);
      } else {
        press(found->first);
      }
    }
    return *this;
  }
  Typist& enter() { return press(key::enter); }
  // Calls `look` with the screen at this point of the typing.
  Typist& look(std::function<void(const con::Screen&)> look) {
    host_.addEvent({clocks(), std::nullopt, std::move(look)});
    atMs_ += stepMs_;
    return *this;
  }
  Typist& pause(double ms) {
    atMs_ += ms;
    return *this;
  }

 private:
  con::Clocks clocks() const {
    return static_cast<con::Clocks>(std::ceil(atMs_ * static_cast<double>(con::kPitHz) / 1000.0));
  }
  Typist& event(con::PcKey k, con::KeyAction action) {
    host_.addEvent({clocks(), con::PcKeyEvent{k, action, std::nullopt}, {}});
    atMs_ += stepMs_;
    return *this;
  }
  headless::HeadlessHost& host_;
  double atMs_;
  double stepMs_;
};

}  // namespace texttest
