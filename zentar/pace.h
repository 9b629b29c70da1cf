// The game's pace: the idle wait of every play step.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace zentar {

// The real time one count of the idle wait takes. At 50 us a step at score 0
// waits 2000 counts, 100 ms: about ten steps a second, so a fall from row 8 to
// row 24 takes nine steps, about 0.9 s, slow enough to follow a glyph and
// step out from under it. By a score of 300000 the wait has halved to 50 ms,
// twenty steps a second, which a player plainly feels as faster.
inline constexpr std::int64_t countTime_us = 50;

// The idle wait of play step 6: delayIndex counts from 1 to delayCount doing
// nothing else, done as one sleep of delayCount counts on the host's clock.
// Returns delayIndex as the counting loop leaves it. Called by playStep.
float idleWait(con::Console& console, float delayCount);

}  // namespace zentar
