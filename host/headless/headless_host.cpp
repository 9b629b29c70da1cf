#include "host/headless/headless_host.h"

#include <algorithm>

namespace headless {

namespace {
Clocks notBefore(Clocks t, Clocks now) {
  return t == con::kNever ? t : std::max(t, now);
}
}  // namespace

void HeadlessHost::moveClockTo(Clocks to) {
  if (to > now_ && onClockMoving && console_) onClockMoving(console_->screen(), to);
  now_ = to;
}

void HeadlessHost::stop(Clocks at, con::RunEnd how) {
  moveClockTo(at);
  stopReason_ = how;
  throw con::HostStop{how};
}

void HeadlessHost::sleepUntil(Clocks deadline, con::WaitReason why) {
  const bool keyWait = why == con::WaitReason::Key;
  if (!keyWait) idleKeyWait_ = 0;
  if (replayPending_ && console_ && replayPending_() &&
      console_->operationCount() != idlePosition_) {
    idlePosition_ = console_->operationCount();
    idleKeyWait_ = 0;
  }
  deadline = std::max(deadline, now_);
  // Runs what is due up to the deadline in time order, at equal times the
  // tone tick first, then the script's events, then the repeat. Returns after
  // a tick or key events, as a real sleep would be woken, with every event
  // due by then played.
  for (;;) {
    const Clocks nextScript = notBefore(nextEventAt(), now_);
    const Clocks nextTick =
        console_ ? notBefore(console_->port().tones().nextTickAt(), now_) : con::kNever;
    const Clocks next = std::min({nextScript, nextTick, deadline});

    const bool countsIdle = keyWait && nothingToCome();
    const Clocks giveUpAt = countsIdle ? inputGiveUpAt() : con::kNever;
    if (timeLimit_ <= next && timeLimit_ <= giveUpAt) {
      stop(std::max(timeLimit_, now_), con::RunEnd::TimeLimit);
    }
    if (giveUpAt <= next) stop(giveUpAt, con::RunEnd::Input);
    if (next == con::kNever) {
      // Nothing will ever happen: a wait no event, tick or deadline can end.
      stop(now_, con::RunEnd::Input);
    }
    if (countsIdle) idleKeyWait_ += next - now_;
    moveClockTo(next);
    ++rests_;

    bool woken = false;
    if (next == nextTick) {
      console_->port().tones().tick();
      woken = true;
    }
    if (next == nextScript) {
      const common::ScriptPlayer::Played played = playDue();
      if (played.events) idleKeyWait_ = 0;
      woken = woken || played.keys;
    }
    if (woken || next == deadline) return;
  }
}

std::uint64_t HeadlessHost::passOverWaitTurns(Clocks turn, std::uint64_t mostTurns) {
  // The first moment a turn's rest could be woken or stopped; the second of
  // waiting for a key counts only once the script has nothing left.
  const bool countsIdle = nothingToCome();
  const Clocks nextTick =
      console_ ? notBefore(console_->port().tones().nextTickAt(), now_) : con::kNever;
  const Clocks giveUpAt = countsIdle ? inputGiveUpAt() : con::kNever;
  const Clocks next =
      std::min({notBefore(nextEventAt(), now_), nextTick, std::max(timeLimit_, now_), giveUpAt});
  if (turn <= 0 || next == con::kNever || next - now_ <= turn) return 0;
  // The turns that end before it: each would have slept to its own deadline
  // and found nothing.
  const auto passed = std::min(static_cast<std::uint64_t>((next - now_ - 1) / turn), mostTurns);
  const Clocks span = static_cast<Clocks>(passed) * turn;
  if (countsIdle) idleKeyWait_ += span;
  moveClockTo(now_ + span);
  return passed;
}

bool HeadlessHost::nothingToCome() const {
  // A replay's repeats are the keyboard's, as they were in the recorded
  // run: the second of waiting counts through them.
  return !script_.eventsLeft() && replayScriptKeys_ == 0 && !(replayKeysLeft_ && replayKeysLeft_());
}

Clocks HeadlessHost::nextEventAt() const {
  return std::min(script_.nextAt(), replayKeys_.empty() ? con::kNever : replayKeys_.front().at);
}

Clocks HeadlessHost::inputGiveUpAt() const {
  return std::max(now_ + (kInputGiveUp - idleKeyWait_), giveUpNotBefore_);
}

common::ScriptPlayer::Played HeadlessHost::playDue() {
  static const con::Screen kNoScreen;
  common::ScriptPlayer::Played played =
      script_.runDue(now_, console_ ? console_->screen() : kNoScreen);
  // A replay's keys, each popped before it is given: giving one may hand
  // over the next.
  while (!replayKeys_.empty() && replayKeys_.front().at <= now_) {
    const con::PcKeyEvent event = replayKeys_.front().event;
    replayKeys_.pop_front();
    if (event.action != con::KeyAction::Repeat) --replayScriptKeys_;
    played.keys = true;
    // As a script's key events do, and its repeats do not, a key starts the
    // second of waiting anew.
    if (event.action != con::KeyAction::Repeat) played.events = true;
    console_->port().takeKey(event);
  }
  return played;
}

void HeadlessHost::keyAt(const con::PcKeyEvent& event, Clocks at) {
  if (event.action != con::KeyAction::Repeat) ++replayScriptKeys_;
  replayKeys_.push_back({event, replayKeys_.empty() ? at : std::max(at, replayKeys_.back().at)});
}

void HeadlessHost::giveKeysNow() {
  while (!replayKeys_.empty()) {
    const con::PcKeyEvent event = replayKeys_.front().event;
    replayKeys_.pop_front();
    if (event.action != con::KeyAction::Repeat) --replayScriptKeys_;
    console_->port().takeKey(event);
  }
}

void HeadlessHost::programStarting() {
  // Keys typed ahead, before the program began, wait for its first operation.
  if (playDue().events) idleKeyWait_ = 0;
}

void HeadlessHost::keyEventNow(const con::PcKeyEvent& event) {
  script_.keyEventNow(event, now_);
}

void HeadlessHost::toneStarted(Clocks at, std::uint16_t divisor, std::uint16_t length) {
  for (auto* l : listeners_) l->toneStarted(at, divisor, length);
}

void HeadlessHost::playerStopped(Clocks at) {
  for (auto* l : listeners_) l->playerStopped(at);
}

}  // namespace headless
