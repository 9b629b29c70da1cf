#include "console/key_intake.h"

#include "console/screen.h"
#include "console/tones.h"

namespace con {

namespace {

// While paused the program looks for the key that ends the pause this often;
// a host wakes it at once when a key comes in, so this only bounds a sleep.
constexpr Clocks kPauseKeyWait = clocksFromMs(100);

}  // namespace

void KeyIntake::rest(Clocks deadline, WaitReason why) {
  const std::uint64_t position = operations_.load(std::memory_order_relaxed);
  if (position >= intakeAt_.load(std::memory_order_relaxed) && intake(IntakePoint::Wait)) return;
  host_.sleepUntil(deadline, why);
  if (position >= intakeAt_.load(std::memory_order_relaxed)) intake(IntakePoint::Wait);
}

void KeyIntake::take(const PcKeyEvent& event) {
  const PcKeyEvent resolved = keyboard_.resolved(event);
  if (watcher_) watcher_->keyTakenIn(resolved, operations_.load(std::memory_order_relaxed));
  keyboard_.keyEvent(resolved);
  keysTaken_ = true;
  // Outside an intake (the headless host's sleep) the next intake point
  // shows the watcher these keys and pauses if one was Pause.
  intakeAt_.store(0, std::memory_order_relaxed);
}

void KeyIntake::watch(OperationWatcher* watcher, std::uint64_t firstWanted) {
  watcher_ = watcher;
  watchAt_ = firstWanted;
  inbox_.rearm(intakeAt_, watchAt_);
}

bool KeyIntake::takeInKeys(IntakePoint where) {
  const std::uint64_t position = operations_.load(std::memory_order_relaxed);
  inbox_.takeAll(inboxTaken_);
  for (const PcKeyEvent& event : inboxTaken_) take(event);
  inboxTaken_.clear();
  bool keys = keysTaken_;
  if (watcher_ && (keysTaken_ || position >= watchAt_)) {
    keysTaken_ = false;
    watchAt_ = watcher_->positionReached(position, where);
    keys = keys || keysTaken_;
  }
  keysTaken_ = false;
  inbox_.rearm(intakeAt_, watchAt_);
  return keys;
}

bool KeyIntake::intake(IntakePoint where) {
  const bool keys = takeInKeys(where);
  if (keyboard_.paused()) [[unlikely]]
    pauseProgram();
  return keys;
}

void KeyIntake::pauseProgram() {
  // The program stands still where it is: the tone player with it, and the
  // program's clock leaves the paused time out.
  const Clocks began = host_.now();
  tonePlayer_.suspend(began);
  host_.screenChanged(screen_, ScreenMoment::Resting);
  while (keyboard_.paused()) {
    host_.sleepUntil(host_.now() + kPauseKeyWait, WaitReason::Key);
    takeInKeys(IntakePoint::Wait);
  }
  const Clocks ended = host_.now();
  pausedClocks_ += ended - began;
  if (tonePlayer_.resume(ended)) host_.toneClockStarted();
}

}  // namespace con
