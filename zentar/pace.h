// The game's pace: the idle wait of every play step.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace zentar {

// The real time one count of the idle wait takes. Nothing else in a plain
// step takes time, so at 50 us a step at score 0 lasts 2000 counts, 100 ms:
// ten steps a second, a fall from row 8 to row 24 in nine steps, 0.9 s, slow
// enough to follow a glyph down and step out from under it. By a score of
// 300000 (about 80 s of unbroken play) the wait is 50 ms, twenty steps a
// second and a fall in 0.45 s: plainly faster. The tones add little: the only
// tone of a plain step, 57 ms in glyph 2's column, holds the next step back
// only once the steps are shorter than it; a lost life pauses 55 ms, or
// 110 ms under the "#".
inline constexpr std::int64_t countTime_us = 50;

// The idle wait of play step 6: delayIndex counts from 1 to delayCount doing
// nothing else, done as one sleep of delayCount counts on the host's clock.
// Returns delayIndex as the counting loop leaves it. Called by playStep.
float idleWait(con::Console& console, float delayCount);

}  // namespace zentar
