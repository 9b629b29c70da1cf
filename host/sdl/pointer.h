// Whether the mouse pointer shows over the window: hidden while the game
// runs, so that it never stands on the picture; back as soon as the mouse
// moves, and hidden again once it has been still for a while. Once the
// program has ended it stays: the game is over, and the player may reach for
// the window's close button or another window.
//
// Called by the main thread, which shows or hides the pointer as it says.
#pragma once

#include "console/host.h"

namespace sdl {

// How long the pointer stays after the mouse stops: time to see where it is
// and move it on to the title bar or another window, short enough that it is
// gone before the player's eyes are back on the play.
inline constexpr con::Clocks kPointerStillClocks = con::clocksFromMs(2000);

class PointerVisibility {
 public:
  bool shown() const { return shown_; }
  // The mouse moved over the window at host time `now`.
  void moved(con::Clocks now) {
    shown_ = true;
    movedAt_ = now;
  }
  // The program has ended: the pointer shows from now on.
  void programEnded() {
    ended_ = true;
    shown_ = true;
  }
  // At host time `now`: hides a pointer that has been still long enough.
  void update(con::Clocks now) {
    if (shown_ && !ended_ && now >= movedAt_ + kPointerStillClocks) shown_ = false;
  }
  // When update will next hide the pointer, or con::kNever.
  con::Clocks nextChangeAt() const {
    return shown_ && !ended_ ? movedAt_ + kPointerStillClocks : con::kNever;
  }

 private:
  bool shown_ = false;
  bool ended_ = false;
  con::Clocks movedAt_ = 0;
};

}  // namespace sdl
