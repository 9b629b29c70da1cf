#include "console/console.h"
#include "console/number_format.h"

namespace con {

std::int16_t roundToInt(Real x, Loc) { return static_cast<std::int16_t>(x); }
Real floorOf(Real x) { return x; }
float toSingle(Real x, Loc) { return static_cast<float>(x); }
Real divide(Real a, Real b, Loc) { return a / b; }
float RandomGenerator::next() { return 0; }

}  // namespace con
