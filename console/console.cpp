#include "console/console.h"

namespace con {

Console::Console(Host& host, ProgramInfo info)
    : host_(host), info_(std::move(info)), tonePlayer_(host.speaker()) {}

void Console::sleepUntil(Clocks deadline, WaitReason why) {
  clockSeenAt_ = operationCount();
  changed();
  while (host_.now() < deadline) host_.sleepUntil(deadline, why);
}

void Console::waitUntil(Clocks deadline) {
  beginOperation();
  sleepUntil(deadline, WaitReason::Pace);
}

}  // namespace con
