// The catch tests of a play step: which glyph above which cell of the ship
// catches, in the order the tests are made, and what each catch does.
#pragma once

#include <array>

#include "zentar/dodge.h"

namespace zentar {

enum class CatchEffect : std::uint8_t {
  LifeLostLong,  // lives - 1, a tone of 2 ticks, and the life starts again
  Alarm,         // lives = 0 and the alarm of 100 tones; the step goes on
  LifeLost,      // lives - 1, a tone of 1 tick, and the life starts again
};

struct CatchTest {
  float DodgeState::*glyphColumn;
  int shipCell;  // added to shipColumn: 1 the first "*", 2 the "#", 4 the ">"
  CatchEffect effect;
};

// Only the cells + 1, + 2 and + 4 catch; "<" and the second "*" never do.
inline constexpr std::array<CatchTest, 11> kCatchTests = {{
    {&DodgeState::glyphColumn1, 2, CatchEffect::LifeLostLong},
    {&DodgeState::glyphColumn2, 2, CatchEffect::Alarm},
    {&DodgeState::glyphColumn1, 4, CatchEffect::LifeLost},
    {&DodgeState::glyphColumn2, 4, CatchEffect::LifeLost},
    {&DodgeState::glyphColumn1, 1, CatchEffect::LifeLost},
    {&DodgeState::glyphColumn3, 1, CatchEffect::LifeLost},
    {&DodgeState::glyphColumn3, 2, CatchEffect::LifeLost},
    {&DodgeState::glyphColumn3, 4, CatchEffect::LifeLost},
    {&DodgeState::glyphColumn4, 1, CatchEffect::LifeLost},
    {&DodgeState::glyphColumn4, 2, CatchEffect::LifeLost},
    {&DodgeState::glyphColumn4, 4, CatchEffect::LifeLost},
}};

// The row just above the ship: the only row on which a glyph is caught.
inline constexpr float kCatchRow = 22;

}  // namespace zentar
