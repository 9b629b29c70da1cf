// Key intake: the count of the program's operations, and the key events that
// take effect at the positions it names (console/key_inbox.h says why).
//
// The console owns one, on the game thread. Every operation counts itself
// here; keys posted by the host's input side, a paused program and a
// watcher's wanted position all make the next count an intake point, so that
// the usual case is one load and a compare. Every wait of the console sleeps
// through rest(), which takes in the keys due before and after the sleep.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "console/host.h"
#include "console/key_inbox.h"
#include "console/keyboard.h"

namespace con {

struct Screen;
class TonePlayer;

class KeyIntake {
 public:
  // The references outlive the intake; none is used before the program runs.
  KeyIntake(Host& host, Keyboard& keyboard, TonePlayer& tonePlayer, const Screen& screen)
      : host_(host), keyboard_(keyboard), tonePlayer_(tonePlayer), screen_(screen) {}
  KeyIntake(const KeyIntake&) = delete;
  KeyIntake& operator=(const KeyIntake&) = delete;

  // Called by every operation as it begins; returns the new count. Inline:
  // the shooter makes one before every step.
  std::uint64_t countOperation() {
    const std::uint64_t done = operations_.load(std::memory_order_relaxed);
    if (done >= intakeAt_.load(std::memory_order_relaxed)) [[unlikely]]
      intake(IntakePoint::Boundary);
    operations_.store(done + 1, std::memory_order_relaxed);
    return done + 1;
  }
  // Operations run so far. Safe to read from any thread; only the game
  // thread writes it, so a plain load and store make the increment.
  std::uint64_t operationCount() const { return operations_.load(std::memory_order_relaxed); }
  // Called by a wait loop that passed over turns (WaitLoops): each one
  // stands for an empty look of the program, so the count goes on to
  // `position` as if the program had made them.
  void countLooksUpTo(std::uint64_t position) {
    operations_.store(position, std::memory_order_relaxed);
  }
  // The count at which keys are next taken in: 0 when keys are waiting, the
  // watcher's wanted position, or kNoPosition. A wait loop passes over no
  // turn past it, as the intake there would come late.
  std::uint64_t intakeDueAt() const { return intakeAt_.load(std::memory_order_relaxed); }

  // Input side, any thread: the event waits in the inbox and takes effect on
  // the game thread at the program's next operation, or at once if the
  // program waits (the host wakes it).
  void post(const PcKeyEvent& event) { inbox_.post(event, intakeAt_); }
  // Game thread: the event takes effect now, at the current count.
  void take(const PcKeyEvent& event);
  // Before the program runs: who follows the operations, and the first
  // position it wants (OperationWatcher).
  void watch(OperationWatcher* watcher, std::uint64_t firstWanted);

  // Called by every wait of the console: sleeps on the host's clock until
  // `deadline` at the latest. Keys due are taken in before the sleep (which
  // is then skipped, so that the caller looks at them first) and after it.
  void rest(Clocks deadline, WaitReason why);

  // The time the program stood paused so far, which the program's own clock
  // leaves out.
  Clocks pausedClocks() const { return pausedClocks_; }

 private:
  // Takes in posted keys, lets the watcher see the position, and pauses the
  // program if the keyboard says so. Returns whether key events took effect.
  bool intake(IntakePoint where);
  bool takeInKeys(IntakePoint where);
  void pauseProgram();

  Host& host_;
  Keyboard& keyboard_;
  TonePlayer& tonePlayer_;
  const Screen& screen_;
  std::atomic<std::uint64_t> operations_{0};
  std::atomic<std::uint64_t> intakeAt_{kNoPosition};
  KeyInbox inbox_;
  std::vector<PcKeyEvent> inboxTaken_;
  OperationWatcher* watcher_ = nullptr;
  std::uint64_t watchAt_ = kNoPosition;
  bool keysTaken_ = false;  // key events took effect since the last intake
  Clocks pausedClocks_ = 0;
};

}  // namespace con
