#include "console/console.h"

namespace con {

Console::Console(Host& host, ProgramInfo info)
    : host_(host), info_(std::move(info)), tonePlayer_(host.speaker()) {}

void Console::sleepUntil(Clocks deadline, WaitReason why) {
  waitLoops_.clockSeen(operationCount());
  changed(ScreenMoment::Resting);
  while (host_.now() < deadline) rest(deadline, why);
}

void Console::waitUntil(Clocks deadline) {
  beginOperation();
  ++timedWaits_;
  changed(ScreenMoment::Resting);
  // The deadline is on the program's clock: a pause during the wait moves
  // it on by the paused time.
  while (now() < deadline) rest(deadline + intake_.pausedClocks(), WaitReason::Pace);
}

}  // namespace con
