#include "veldrak/pace.h"

namespace veldrak {

void PassPace::beginPass(con::Console& console) {
  const con::Clocks now = console.now();
  const con::Clocks due = lastBegan_ + passPeriod;
  con::Clocks begins = now;
  if (started_ && now < due) {
    // Timed from when the pass was due, not from when the sleep happened to
    // end, so that a host's late wake-ups do not add up.
    begins = due;
  } else if (started_ && now - lastStarted_ < passPeriod && now - due < kLatestMadeUp) {
    // Past due though the last pass ran shorter than a period: its sleep woke
    // late (a busy machine), not a tone. The passes keep their times.
    begins = due;
  }
  // Otherwise the first pass, or one that a tone's wait made longer: the
  // passes are timed from now on, and the time lost is not made up.
  //
  // One wait every pass, also one that is already over, so that every pass
  // holds the same operations however the machine keeps time: a recording
  // made in the window replays headless at the same counts.
  console.waitUntil(begins);
  lastBegan_ = begins;
  lastStarted_ = console.now();
  started_ = true;
}

}  // namespace veldrak
