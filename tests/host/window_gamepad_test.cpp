// Gamepads in the window: a stick's axis as a held key, the pad's controls
// through the pad maps and the window's key input into a real console
// keyboard (what the game would see), and SDL's controller events, from one
// of SDL's virtual pads, made into controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/scan_codes.h"
#include "console/traps.h"
#include "host/common/game_settings.h"
#include "host/common/settings.h"
#include "host/common/stick_axis.h"
#include "host/sdl/gamepad.h"
#include "host/sdl/key_input.h"

namespace {

using common::AxisSide;
using common::PadControl;
using con::PcKey;

TEST(StickAxis, PressesPastHalfWayAndReleasesOnlyInsideTheDeadZone) {
  constexpr AxisSide C = AxisSide::Centre, N = AxisSide::Negative, P = AxisSide::Positive;
  struct Step {
    int value;
    AxisSide side;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"a worn stick at rest, and pushed short of the press point",
       {{3000, C}, {-9999, C}, {15999, C}, {-15999, C}, {0, C}}},
      {"pushed right: held back to the dead zone's edge",
       {{16000, P}, {32767, P}, {12000, P}, {15999, P}, {10000, P}, {9999, C}, {12000, C}}},
      {"pushed left, as far as it goes", {{-32768, N}, {-10000, N}, {-9999, C}}},
      {"swung from one side to the other between two events", {{-20000, N}, {20000, P}}},
      {"swung across the centre short of the press point", {{-20000, N}, {12000, C}, {15000, C}}},
      {"a trigger pulled and let go", {{0, C}, {32767, P}, {11000, P}, {0, C}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common::StickAxis axis;
    for (const Step& s : c.steps) EXPECT_EQ(axis.moved(s.value), s.side) << s.value;
  }
}

constexpr PcKey kKeypad4{con::scan::kLeft, false}, kKeypad8{con::scan::kUp, false};
constexpr PcKey kLeftShift{con::scan::kLeftShift, false};

// The pad maps of settings lines, with a real console keyboard behind the
// window's key input.
class PadKeys {
 public:
  explicit PadKeys(const std::string& lines)
      : input(common::KeyMaps{}, padMapsOf(lines),
              {
                  .deliver =
                      [this](const con::PcKeyEvent& e) {
                        events.push_back(e);
                        keyboard_.keyEvent(e);
                      },
                  .releaseAll = [this] { keyboard_.releaseAll(); },
                  .hotkey = [](sdl::Hotkey) {},
              }) {}

  static common::PadMaps padMapsOf(const std::string& lines) {
    std::vector<std::string> warnings;
    const common::Settings s = common::parseSettings(lines, "maps", warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    return common::PadMaps(s.padMaps);
  }
  void armArrowsAndFire() {
    traps_.bind(15, {con::shift::kExtended, con::scan::kAlt});
    for (int slot : {con::trap::kCursorUp, con::trap::kCursorLeft, 15}) traps_.enable(slot);
  }
  bool captured(int slot) const { return traps_.captured(slot); }
  // The key buffer's characters.
  std::string typed() {
    std::string text;
    while (auto e = buffer_.pop()) text += static_cast<char>(e->character);
    return text;
  }
  struct Event {
    PcKey key;
    con::KeyAction action;
    bool operator==(const Event&) const = default;
  };
  std::vector<Event> eventsSoFar() const {
    std::vector<Event> out;
    for (const con::PcKeyEvent& e : events) out.push_back({e.key, e.action});
    return out;
  }

  std::vector<con::PcKeyEvent> events;

 private:
  con::KeyBuffer buffer_;
  con::TrapTable traps_;
  con::Keyboard keyboard_{buffer_, traps_};

 public:
  sdl::KeyInput input;
};

constexpr con::KeyAction kPress = con::KeyAction::Press, kRelease = con::KeyAction::Release,
                         kRepeat = con::KeyAction::Repeat;

TEST(WindowGamepad, AControlIsItsKeyPressedRepeatedAndReleased) {
  PadKeys keys(std::string(common::gameSettingsOf("veldrak").padMaps));
  keys.armArrowsAndFire();
  keys.input.padPressed(PadControl::LeftStickLeft, 0);
  EXPECT_TRUE(keys.captured(con::trap::kCursorLeft));  // the shooter's handler would move
  // Held, it repeats on the keyboard's own timer.
  EXPECT_EQ(keys.input.nextRepeatAt(), common::kTypematicDelay);
  keys.input.runRepeats(common::kTypematicDelay);
  keys.input.padReleased(PadControl::LeftStickLeft);
  EXPECT_EQ(keys.input.nextRepeatAt(), con::kNever);
  keys.input.padPressed(PadControl::A, 0);
  EXPECT_TRUE(keys.captured(15));  // fire
  keys.input.padReleased(PadControl::A);
  EXPECT_EQ(keys.eventsSoFar(), (std::vector<PadKeys::Event>{{kKeypad4, kPress},
                                                             {kKeypad4, kRepeat},
                                                             {kKeypad4, kRelease},
                                                             {{con::scan::kAlt, true}, kPress},
                                                             {{con::scan::kAlt, true}, kRelease}}));
  // Keys that type: X as Enter, Y and B as y and n, into the key buffer;
  // Start as Pause, which the keyboard keeps to itself.
  for (const PadControl c : {PadControl::Y, PadControl::B, PadControl::X, PadControl::Start}) {
    keys.input.padPressed(c, 0);
    keys.input.padReleased(c);
  }
  EXPECT_EQ(keys.typed(), "yn\r");
  EXPECT_EQ(keys.events.back().key, con::kPauseKey);
  // The end screen waits for a key: the pad's count, as the keyboard's do,
  // but for Right Alt and Pause (kept as Num Lock's scan code).
  EXPECT_EQ(keys.input.keyPresses(), 4u);
}

TEST(WindowGamepad, AKeyHeldByTwoControlsIsPressedOnceAndReleasedWithTheLast) {
  PadKeys keys("map pad.dpup = kp8\nmap pad.lsup = kp8\n");
  keys.input.padPressed(PadControl::DpadUp, 0);
  keys.input.padPressed(PadControl::LeftStickUp, 0);
  keys.input.padPressed(PadControl::LeftStickUp, 0);  // no second press of one control
  keys.input.padReleased(PadControl::DpadUp);
  EXPECT_EQ(keys.eventsSoFar(), (std::vector<PadKeys::Event>{{kKeypad8, kPress}}));
  keys.input.padReleased(PadControl::LeftStickUp);
  keys.input.padReleased(PadControl::LeftStickUp);
  keys.input.padReleased(PadControl::B);  // held by no one, mapped to nothing
  keys.input.padPressed(PadControl::B, 0);
  EXPECT_EQ(keys.eventsSoFar(),
            (std::vector<PadKeys::Event>{{kKeypad8, kPress}, {kKeypad8, kRelease}}));
}

TEST(WindowGamepad, AShiftedMapTypesTheCapitalAndAFocusLossLetsGo) {
  // The dodging game's question wants a capital Y.
  PadKeys keys("map pad.y = shift+y\nmap pad.a = kp8\n");
  keys.input.padPressed(PadControl::Y, 0);
  keys.input.padReleased(PadControl::Y);
  EXPECT_EQ(keys.typed(), "Y");
  EXPECT_EQ(keys.eventsSoFar(), (std::vector<PadKeys::Event>{{kLeftShift, kPress},
                                                             {{21, false}, kPress},
                                                             {{21, false}, kRelease},
                                                             {kLeftShift, kRelease}}));
  // A control held as the focus goes is released with the keyboard's keys;
  // its own release afterwards sends nothing, and it can be pressed again.
  keys.input.padPressed(PadControl::A, 0);
  keys.input.focusLost();
  keys.events.clear();
  keys.input.padReleased(PadControl::A);
  EXPECT_TRUE(keys.events.empty());
  keys.input.padPressed(PadControl::A, 0);
  EXPECT_EQ(keys.eventsSoFar(), (std::vector<PadKeys::Event>{{kKeypad8, kPress}}));
}

// SDL's game controllers with no display: one of SDL's virtual pads,
// plugged in and out while the events go to the window's gamepad input.
class VirtualPad : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    pads_.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  void attach() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index_);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    pump();
  }
  void detach() {
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(index_);
    index_ = -1;
    pump();
  }
  // SDL's events so far, to the gamepad input.
  void pump() {
    SDL_JoystickUpdate();
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads_->handle(e, 0);
  }
  void button(SDL_GameControllerButton b, Uint8 down) {
    SDL_JoystickSetVirtualButton(joystick_, b, down);
    pump();
  }
  void axis(SDL_GameControllerAxis a, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_, a, value);
    pump();
  }

  PadKeys keys{std::string(common::gameSettingsOf("veldrak").padMaps)};
  std::unique_ptr<sdl::Gamepads> pads_ = std::make_unique<sdl::Gamepads>(keys.input);
  SDL_Joystick* joystick_ = nullptr;
  int index_ = -1;
};

TEST_F(VirtualPad, ButtonsAndTheStickArePressesAndAPadPulledOutLetsGo) {
  button(SDL_CONTROLLER_BUTTON_A, 1);  // no pad yet: nothing
  attach();
  button(SDL_CONTROLLER_BUTTON_A, 1);
  button(SDL_CONTROLLER_BUTTON_A, 0);
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
  axis(SDL_CONTROLLER_AXIS_LEFTX, -12000);  // inside the press point
  axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, -12000);  // still held
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);  // down: SDL's y grows downwards
  detach();                                // held as it goes
  EXPECT_EQ(keys.eventsSoFar(),
            (std::vector<PadKeys::Event>{{{con::scan::kAlt, true}, kPress},
                                         {{con::scan::kAlt, true}, kRelease},
                                         {kKeypad8, kPress},
                                         {kKeypad8, kRelease},
                                         {kKeypad4, kPress},
                                         {kKeypad4, kRelease},
                                         {{con::scan::kDown, false}, kPress},
                                         {{con::scan::kDown, false}, kRelease}}));
  // Plugged in again, it plays again.
  keys.events.clear();
  attach();
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  EXPECT_EQ(keys.eventsSoFar(), (std::vector<PadKeys::Event>{{kKeypad4, kPress}}));
}

}  // namespace
