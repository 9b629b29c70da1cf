#include "veldrak/pace.h"

namespace veldrak {

void PassPace::beginPass(con::Console& console) {
  const con::Clocks due = lastBegan_ + passPeriod;
  if (started_ && console.now() < due) {
    // Timed from when the pass was due, not from when the sleep happened to
    // end, so that a host's late wake-ups do not add up.
    console.waitUntil(due);
    lastBegan_ = due;
  } else {
    lastBegan_ = console.now();
  }
  started_ = true;
}

}  // namespace veldrak
