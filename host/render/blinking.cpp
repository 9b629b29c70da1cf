/*
 * Derives the blink phases from host time alone, keeping no state, and tests a screen for
 * blinking.
 */
#include "host/render/blinking.h"

#include <algorithm>

namespace render {

// At three cursor phases, 3 / 2 = 1 and 3 % 2 = 1, so both are off.
DisplayPhase displayPhaseAt(con::Clocks at) {
  return {.blinkOn = (at / kBlinkPhaseClocks) % 2 == 0,
          .cursorOn = (at / kCursorPhaseClocks) % 2 == 0};
}

bool anyBlinking(const con::Screen& screen) {
  return screen.mode == con::ScreenMode::Text &&
         std::any_of(screen.cells.begin(), screen.cells.end(),
                     [](const con::TextCell& c) { return (c.attribute & 0x80) != 0; });
}

bool cursorMarkShown(const con::Screen& screen) {
  return screen.mode == con::ScreenMode::Text &&
         (screen.programEnded || screen.cursorShape != con::CursorShape::Hidden);
}

}  // namespace render
