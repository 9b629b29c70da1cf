// The window's gamepads: SDL's game controllers, opened as they are plugged
// in and closed as they go, their buttons and their sticks' directions as
// presses and releases of pad controls for the key input (key_input.h),
// which makes keys of them by the player's pad maps.
//
// Called by the window's main thread for each SDL event (handle) and when
// the window loses the focus (releaseAll). SDL's game-controller subsystem
// must be up for any pad to be seen; without it nothing comes.
#pragma once

#include <SDL.h>

#include <array>
#include <map>

#include "host/common/pad_maps.h"
#include "host/common/stick_axis.h"
#include "host/sdl/key_input.h"

namespace sdl {

class Gamepads {
 public:
  explicit Gamepads(KeyInput& keyInput) : keyInput_(keyInput) {}
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Takes the controller events (added, removed, buttons, axes); `now` is
  // the host's time. Other events are left alone.
  void handle(const SDL_Event& event, con::Clocks now);
  // Every pad's controls count as released; a control still held is pressed
  // again by its next event.
  void releaseAll();

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    std::array<bool, common::kPadControlCount> held{};
    std::array<common::StickAxis, SDL_CONTROLLER_AXIS_MAX> axes{};
  };
  void set(Pad& pad, common::PadControl control, bool down, con::Clocks now);
  void axisMoved(Pad& pad, SDL_GameControllerAxis axis, int value, con::Clocks now);
  void releaseHeld(Pad& pad);

  KeyInput& keyInput_;
  std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace sdl
