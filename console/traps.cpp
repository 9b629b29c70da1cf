#include "console/console.h"
#include "console/number_format.h"

namespace con {

bool TrapTable::capture(std::uint8_t, PcKey) { return false; }
void Console::defineTrapKey(std::int16_t, std::string_view, Loc) { beginOperation(); }
void Console::setTrapHandler(std::int16_t, TrapHandler, Loc) { beginOperation(); }
void Console::enableTrap(std::int16_t, Loc) { beginOperation(); }
void Console::disableTrap(std::int16_t, Loc) { beginOperation(); }
void Console::dispatchTraps() {}

}  // namespace con
