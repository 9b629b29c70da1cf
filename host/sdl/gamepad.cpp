#include "host/sdl/gamepad.h"

#include <optional>

namespace sdl {

namespace {

using common::PadControl;

std::optional<PadControl> controlOfButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadControl::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadControl::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadControl::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadControl::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadControl::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return PadControl::Guide;
    case SDL_CONTROLLER_BUTTON_START:
      return PadControl::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return PadControl::LeftStickPress;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return PadControl::RightStickPress;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadControl::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadControl::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadControl::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadControl::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadControl::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadControl::DpadRight;
    default:
      return std::nullopt;  // the paddles and the touchpad of some pads
  }
}

// The controls of an axis's two sides; a trigger has none below its rest.
struct AxisControls {
  std::optional<PadControl> negative;
  PadControl positive;
};
std::optional<AxisControls> controlsOfAxis(SDL_GameControllerAxis axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return AxisControls{PadControl::LeftStickLeft, PadControl::LeftStickRight};
    case SDL_CONTROLLER_AXIS_LEFTY:  // SDL's y grows downwards
      return AxisControls{PadControl::LeftStickUp, PadControl::LeftStickDown};
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return AxisControls{PadControl::RightStickLeft, PadControl::RightStickRight};
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return AxisControls{PadControl::RightStickUp, PadControl::RightStickDown};
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return AxisControls{std::nullopt, PadControl::LeftTrigger};
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return AxisControls{std::nullopt, PadControl::RightTrigger};
    default:
      return std::nullopt;
  }
}

}  // namespace

Gamepads::~Gamepads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

void Gamepads::handle(const SDL_Event& event, con::Clocks now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is the device's index here, its instance id from now on.
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (controller == nullptr) return;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (pads_.contains(id)) {
        SDL_GameControllerClose(controller);  // seen at start-up and added again
        return;
      }
      pads_[id].controller = controller;
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto pad = pads_.find(event.cdevice.which);
      if (pad == pads_.end()) return;
      // SDL lets go of a vanishing pad's buttons and axes first; whatever
      // it left held goes here.
      releaseHeld(pad->second);
      SDL_GameControllerClose(pad->second.controller);
      pads_.erase(pad);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto pad = pads_.find(event.cbutton.which);
      const std::optional<PadControl> control = controlOfButton(event.cbutton.button);
      if (pad != pads_.end() && control)
        set(pad->second, *control, event.type == SDL_CONTROLLERBUTTONDOWN, now);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto pad = pads_.find(event.caxis.which);
      if (pad != pads_.end())
        axisMoved(pad->second, static_cast<SDL_GameControllerAxis>(event.caxis.axis),
                  event.caxis.value, now);
      return;
    }
    default:
      return;
  }
}

void Gamepads::set(Pad& pad, PadControl control, bool down, con::Clocks now) {
  bool& held = pad.held[static_cast<std::size_t>(control)];
  if (held == down) return;
  held = down;
  if (down)
    keyInput_.padPressed(control, now);
  else
    keyInput_.padReleased(control);
}

void Gamepads::axisMoved(Pad& pad, SDL_GameControllerAxis axis, int value, con::Clocks now) {
  const std::optional<AxisControls> controls = controlsOfAxis(axis);
  if (!controls) return;
  const common::AxisSide side = pad.axes[axis].moved(value);
  // Released before pressed, so that a stick swung across the centre lets
  // go of one direction before it takes the other.
  const bool negative = side == common::AxisSide::Negative;
  const bool positive = side == common::AxisSide::Positive;
  if (controls->negative && !negative) set(pad, *controls->negative, false, now);
  if (!positive) set(pad, controls->positive, false, now);
  if (controls->negative && negative) set(pad, *controls->negative, true, now);
  if (positive) set(pad, controls->positive, true, now);
}

void Gamepads::releaseHeld(Pad& pad) {
  for (std::size_t i = 0; i < pad.held.size(); ++i)
    if (pad.held[i]) set(pad, static_cast<PadControl>(i), false, 0);
  pad.axes.fill({});
}

void Gamepads::releaseAll() {
  // The key input has let go of its keys already: only the pads' own record.
  for (auto& [id, pad] : pads_) {
    pad.held.fill(false);
    pad.axes.fill({});
  }
}

}  // namespace sdl
