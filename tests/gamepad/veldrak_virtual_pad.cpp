// The shooter as the window test of gamepads runs it (tests/window/
// veldrak_gamepad.sh): the game itself, with the command line and the
// settings file of the real one, beside a thread that plays one of SDL's
// virtual game controllers as the test tells it. SDL's virtual pads live in
// the process that made them, so the test cannot plug one into the real
// program; this one is built for the test only and never installed.
//
// The test writes one command a line to the FIFO that VIRTUAL_PAD_COMMANDS
// names:
//   attach                 plugs the pad in (SDL sends its hot-plug event)
//   detach                 pulls it out
//   button NAME 0|1        SDL's name of a button: a, b, x, y, start, dpleft, ...
//   axis NAME VALUE        SDL's name of an axis: leftx, lefty, ...; -32768-32767
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/launch/launch.h"
#include "veldrak/icon.h"
#include "veldrak/shooter.h"

namespace {

// SDL's joysticks are up once the window has started SDL; until then an
// attach waits, a little at a time.
constexpr auto kStartWait = std::chrono::milliseconds(20);

void fail(const std::string& what) {
  std::fprintf(stderr, "virtual pad: %s\n", what.c_str());
  std::_Exit(2);
}

void playPad(const std::string& fifo) {
  std::ifstream commands(fifo);
  if (!commands) fail("cannot read " + fifo);
  SDL_Joystick* pad = nullptr;
  int deviceIndex = -1;
  for (std::string line; std::getline(commands, line);) {
    std::istringstream words(line);
    std::string verb, name;
    int value = 0;
    words >> verb >> name >> value;
    if (verb == "attach") {
      while (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) std::this_thread::sleep_for(kStartWait);
      deviceIndex = SDL_JoystickAttachVirtual(
          SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
      if (deviceIndex < 0) fail(std::string("cannot attach: ") + SDL_GetError());
      pad = SDL_JoystickOpen(deviceIndex);
      if (pad == nullptr) fail(std::string("cannot open: ") + SDL_GetError());
    } else if (verb == "detach" && pad != nullptr) {
      SDL_JoystickClose(pad);
      pad = nullptr;
      SDL_JoystickDetachVirtual(deviceIndex);
    } else if (verb == "button" && pad != nullptr) {
      const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
      if (button == SDL_CONTROLLER_BUTTON_INVALID) fail("no button " + name);
      SDL_JoystickSetVirtualButton(pad, button, static_cast<Uint8>(value));
    } else if (verb == "axis" && pad != nullptr) {
      const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
      if (axis == SDL_CONTROLLER_AXIS_INVALID) fail("no axis " + name);
      SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(value));
    } else if (!verb.empty()) {
      fail("cannot do '" + line + "'");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* fifo = std::getenv("VIRTUAL_PAD_COMMANDS");
  if (fifo == nullptr) fail("VIRTUAL_PAD_COMMANDS names no FIFO");
  std::thread(playPad, std::string(fifo)).detach();
  return launch::launch(
      argc, argv, {"veldrak", veldrak::shooterInfo(), veldrak::runShooter, veldrak::iconScene});
}
