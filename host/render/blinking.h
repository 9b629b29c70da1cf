// The blinking of the VGA text mode: which phase a picture of the screen is
// drawn in at a moment of host time, and whether a screen blinks at all.
// The window and the terminal ask for the phase of every frame they show,
// and wake for its next change only while the screen on show blinks.
#pragma once

#include "console/host.h"
#include "console/screen.h"
#include "host/render/render.h"

namespace render {

// The blinking counted in frames of the text mode's 70 Hz refresh: the
// cursor mark changes every 8 frames, blinking characters every 16.
inline constexpr con::Clocks kCursorPhaseClocks = con::kPitHz * 8 / 70;
inline constexpr con::Clocks kBlinkPhaseClocks = 2 * kCursorPhaseClocks;

// The phase of the blinking at host time `at`.
DisplayPhase displayPhaseAt(con::Clocks at);

// Whether the screen has characters that blink (attribute bit 7).
bool anyBlinking(const con::Screen& screen);
// Whether the screen shows the blinking cursor mark: in text mode, while the
// cursor is not hidden, and always once the program has ended.
bool cursorMarkShown(const con::Screen& screen);

}  // namespace render
