#include "console/console.h"
#include "console/number_format.h"

namespace con {

std::string Console::inputLine(std::string_view) { beginOperation(); return {}; }

}  // namespace con
