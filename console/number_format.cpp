#include "console/console.h"
#include "console/number_format.h"

namespace con {

std::string formatNumber(std::int32_t) { return " 0 "; }
std::string formatNumber(float) { return " 0 "; }

}  // namespace con
