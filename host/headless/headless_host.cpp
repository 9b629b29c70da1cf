#include "host/headless/headless_host.h"

#include <algorithm>

namespace hl {

namespace {
// A run that has nothing left to read and waited this long for a key stops.
constexpr Clocks kInputGiveUp = con::kPitHz;  // one virtual second
}  // namespace

void HeadlessHost::sleepUntil(Clocks deadline, con::WaitReason why) {
  // Runs everything due up to the deadline in time order; returns early after a
  // tone tick or a key event, as a real sleep would be woken.
  const Clocks start = now_;
  bool woken = false;
  while (!woken) {
    const Clocks nextEvent = events_.empty() ? con::kNever : std::max(events_.front().at, now_);
    const Clocks nextTick = console_ ? console_->tonePlayer().nextTickAt() : con::kNever;
    const Clocks next = std::min({nextEvent, nextTick, deadline});
    if (next >= timeLimit_) {
      now_ = timeLimit_;
      throw con::HostStop{con::HostStopReason::TimeLimit};
    }
    if (why == con::WaitReason::Key && events_.empty()) {
      idleKeyWait_ += next - now_;
      if (idleKeyWait_ >= kInputGiveUp) {
        now_ += std::max<Clocks>(0, kInputGiveUp - (idleKeyWait_ - (next - now_)));
        throw con::HostStop{con::HostStopReason::WaitingForInput};
      }
    }
    now_ = std::max(now_, next);
    if (next == nextTick && nextTick != con::kNever) {
      console_->tonePlayer().tick();
      woken = true;
    } else if (next == nextEvent && nextEvent != con::kNever) {
      TimedEvent event = std::move(events_.front());
      events_.pop_front();
      runEvent(event);
      idleKeyWait_ = 0;
      woken = true;
    } else {
      break;  // the deadline
    }
  }
  (void)start;
}

void HeadlessHost::runEvent(TimedEvent& event) {
  if (event.key && console_) console_->keyboard().keyEvent(*event.key);
  if (event.action && console_) event.action(console_->screen());
}

void HeadlessHost::toneStarted(Clocks at, std::uint16_t divisor, std::uint16_t length) {
  for (auto* l : listeners_) l->toneStarted(at, divisor, length);
}

void HeadlessHost::playerStopped(Clocks at) {
  for (auto* l : listeners_) l->playerStopped(at);
}

}  // namespace hl
