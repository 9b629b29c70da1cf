// One axis of a gamepad's stick (or a trigger) as a held key: the stick's
// direction is pressed once it is pushed well out, and released only once it
// is back near the centre, so that a stick resting at the edge of the press
// point does not chatter. Inside the dead zone nothing is held, whatever the
// stick's wear makes its rest position.
//
// Called by the window's gamepad input for each of SDL's axis events, with
// SDL's value (-32768 to 32767; a trigger 0 to 32767).
#pragma once

#include <cstdint>

namespace common {

// Pushed this far (about half way) a direction is pressed...
inline constexpr int kStickPressAt = 16000;
// ...and it stays pressed until the stick is back inside this dead zone.
inline constexpr int kStickDeadZone = 10000;

enum class AxisSide : std::uint8_t { Centre, Negative, Positive };

class StickAxis {
 public:
  // The side the axis is held to once it is at `value`.
  AxisSide moved(int value);
  AxisSide side() const { return side_; }

 private:
  AxisSide side_ = AxisSide::Centre;
};

}  // namespace common
