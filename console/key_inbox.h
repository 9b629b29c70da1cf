// Key events on their way from the host's input side to the game thread, and
// whoever follows the program's operations (a recording, a replay).
//
// A key event takes effect on the game thread, at a point of the program that
// the operation count names exactly: at an operation boundary (before the
// next operation begins) or while the program waits inside an operation.
// So a run is fixed by its key events and the counts at which they took
// effect, whatever the machine's timing was.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "console/keyboard.h"

namespace con {

// No position at all: nothing is wanted.
inline constexpr std::uint64_t kNoPosition = UINT64_MAX;

// Where in the program keys are taken in.
enum class IntakePoint : std::uint8_t {
  Boundary,  // operation `position` has ended and the next has not begun
  Wait,      // the program waits inside operation `position`
};

// Follows the program's operations on the game thread. Set with
// Console::watchOperations before the program starts.
class OperationWatcher {
 public:
  virtual ~OperationWatcher() = default;
  // A key event took effect at `position` (the operation count then), as
  // the keyboard took it (Keyboard::resolved).
  virtual void keyTakenIn(const PcKeyEvent& event, std::uint64_t position) = 0;
  // Called at an intake point once the count has reached the position this
  // watcher last asked for, and at every intake point where key events took
  // effect. Returns the next position it wants (kNoPosition for none). May
  // hand in key events (Console::takeKey) and may end the run (HostStop).
  virtual std::uint64_t positionReached(std::uint64_t position, IntakePoint where) = 0;
};

// The inbox: the input side posts, the game thread takes everything at once.
// `due` is the console's intake position, which a post sets to 0 so that
// the next operation takes the event in.
class KeyInbox {
 public:
  // Input side, any thread.
  void post(const PcKeyEvent& event, std::atomic<std::uint64_t>& due) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    due.store(0, std::memory_order_relaxed);
  }
  // Game thread: swaps the waiting events into `out` (empty on entry), so
  // that neither side allocates once both vectors have grown.
  void takeAll(std::vector<PcKeyEvent>& out) {
    std::lock_guard lock(mutex_);
    events_.swap(out);
  }
  // Game thread: the next intake is due at `wanted`, or at once if events
  // came in meanwhile.
  void rearm(std::atomic<std::uint64_t>& due, std::uint64_t wanted) {
    std::lock_guard lock(mutex_);
    due.store(events_.empty() ? wanted : 0, std::memory_order_relaxed);
  }

 private:
  std::mutex mutex_;
  std::vector<PcKeyEvent> events_;
};

}  // namespace con
