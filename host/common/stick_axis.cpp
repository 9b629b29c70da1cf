#include "host/common/stick_axis.h"

namespace common {

AxisSide StickAxis::moved(int value) {
  const AxisSide towards = value < 0 ? AxisSide::Negative : AxisSide::Positive;
  const int distance = value < 0 ? -value : value;
  if (distance >= kStickPressAt)
    side_ = towards;
  else if (distance < kStickDeadZone || side_ != towards)
    // Back in the dead zone, or swept across it between two events.
    side_ = AxisSide::Centre;
  return side_;
}

}  // namespace common
