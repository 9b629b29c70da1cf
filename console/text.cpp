#include "console/console.h"
#include "console/number_format.h"

namespace con {

void Console::setScreenMode(std::int16_t, Loc) { beginOperation(); }
void Console::setTextColour(std::int16_t, std::int16_t, Loc) { beginOperation(); }
void Console::clearScreen() { beginOperation(); }
void Console::setCursor(std::int16_t, std::int16_t, Loc) { beginOperation(); }
void Console::printString(std::string_view) { beginOperation(); }
void Console::printLine(std::string_view) { beginOperation(); }
void Console::printNumber(float) { beginOperation(); }
void Console::printNumber(std::int32_t) { beginOperation(); }
void Console::restoreTextMode() {}
std::string Console::pollKey() { beginOperation(); return {}; }

}  // namespace con
