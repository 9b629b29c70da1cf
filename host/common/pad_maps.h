// Gamepad maps: a button or a stick's direction of a game controller that
// acts as a PC key (`map pad.dpleft = kp4` in the settings file). The
// window's gamepad input (host/sdl/gamepad.h) turns SDL's controller events
// into presses and releases of these controls; the window's key input then
// hands the key each one acts as to the console as a keyboard key, so the
// console, the game and a recording cannot tell a pad from the keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

namespace common {

// The controls of SDL's standard game controller layout, a stick's four
// directions each a control of its own, and the two triggers.
enum class PadControl : std::uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStickPress,
  RightStickPress,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  LeftStickUp,
  LeftStickDown,
  LeftStickLeft,
  LeftStickRight,
  RightStickUp,
  RightStickDown,
  RightStickLeft,
  RightStickRight,
  LeftTrigger,
  RightTrigger,
};
inline constexpr std::size_t kPadControlCount =
    static_cast<std::size_t>(PadControl::RightTrigger) + 1;

// The settings file's name of a control (`pad.a`, `pad.dpleft`, `pad.lsleft`),
// or nullopt; names are lower case, as parsePadMap lowers them.
std::optional<PadControl> padControlFromName(std::string_view name);
std::string_view nameOfPadControl(PadControl control);
// Every name, comma separated, for the messages of a bad one.
std::string_view padControlNames();

// What a control acts as: a key, or a key with Left Shift held around it
// (`shift+y`, for a game that asks for a capital letter).
struct PadKey {
  con::PcKey key;
  bool withShift = false;
  bool operator==(const PadKey&) const = default;
};

struct PadMap {
  PadControl from;
  PadKey to;
  bool operator==(const PadMap&) const = default;
};

// The maps of a run, looked up per control. Of two maps of one control the
// later wins; a control without a map does nothing.
class PadMaps {
 public:
  PadMaps() = default;
  explicit PadMaps(const std::vector<PadMap>& maps);
  const std::optional<PadKey>& apply(PadControl control) const {
    return to_[static_cast<std::size_t>(control)];
  }

 private:
  std::array<std::optional<PadKey>, kPadControlCount> to_{};
};

}  // namespace common
