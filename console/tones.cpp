#include "console/console.h"
#include "console/number_format.h"

namespace con {

Clocks TonePlayer::nextTickAt() const { return kNever; }
void TonePlayer::tick() {}
void TonePlayer::stop(Clocks) {}
void Console::beep() {}
void Console::tone(std::int16_t, float, Loc) { beginOperation(); }

}  // namespace con
