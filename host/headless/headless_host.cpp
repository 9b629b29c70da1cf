#include "host/headless/headless_host.h"

#include <algorithm>

namespace hl {

namespace {
Clocks notBefore(Clocks t, Clocks now) {
  return t == con::kNever ? t : std::max(t, now);
}
}  // namespace

void HeadlessHost::stop(Clocks at, con::HostStopReason reason) {
  now_ = at;
  stopReason_ = reason;
  throw con::HostStop{reason};
}

void HeadlessHost::sleepUntil(Clocks deadline, con::WaitReason why) {
  const bool keyWait = why == con::WaitReason::Key;
  if (!keyWait) idleKeyWait_ = 0;
  deadline = std::max(deadline, now_);
  // Runs what is due up to the deadline in time order, at equal times the
  // tone tick first, then the script, then the repeat. Returns after a tick or
  // a key event, as a real sleep would be woken.
  for (;;) {
    const Clocks nextEvent = events_.empty() ? con::kNever : notBefore(events_.front().at, now_);
    const Clocks nextTick =
        console_ ? notBefore(console_->tonePlayer().nextTickAt(), now_) : con::kNever;
    const Clocks nextRepeat = notBefore(typematic_.nextRepeatAt(), now_);
    const Clocks next = std::min({nextEvent, nextTick, nextRepeat, deadline});

    const bool countsIdle = keyWait && events_.empty();
    const Clocks giveUpAt = countsIdle ? now_ + (kInputGiveUp - idleKeyWait_) : con::kNever;
    if (timeLimit_ <= next && timeLimit_ <= giveUpAt) {
      stop(std::max(timeLimit_, now_), con::HostStopReason::TimeLimit);
    }
    if (giveUpAt <= next) stop(giveUpAt, con::HostStopReason::WaitingForInput);
    if (next == con::kNever) {
      // Nothing will ever happen: a wait no event, tick or deadline can end.
      stop(now_, con::HostStopReason::WaitingForInput);
    }
    if (countsIdle) idleKeyWait_ += next - now_;
    now_ = next;

    if (next == nextTick) {
      console_->tonePlayer().tick();
      return;
    }
    if (next == nextEvent) {
      TimedEvent event = std::move(events_.front());
      events_.pop_front();
      idleKeyWait_ = 0;
      if (event.action && console_) event.action(console_->screen());
      if (event.key) {
        keyEventNow(*event.key);
        return;
      }
      continue;
    }
    if (next == nextRepeat) {
      const con::PcKey key = typematic_.takeRepeat();
      if (console_) console_->keyboard().keyEvent({key, con::KeyAction::Repeat, std::nullopt});
      return;
    }
    return;  // the deadline
  }
}

void HeadlessHost::keyEventNow(const con::PcKeyEvent& event) {
  if (event.action == con::KeyAction::Press) typematic_.pressed(event.key, now_);
  if (event.action == con::KeyAction::Release) typematic_.released(event.key);
  if (console_) console_->keyboard().keyEvent(event);
}

void HeadlessHost::toneStarted(Clocks at, std::uint16_t divisor, std::uint16_t length) {
  for (auto* l : listeners_) l->toneStarted(at, divisor, length);
}

void HeadlessHost::playerStopped(Clocks at) {
  for (auto* l : listeners_) l->playerStopped(at);
}

}  // namespace hl
