// The number format of printNumber: a sign character ("-" or a space), the
// digits, and one trailing space.
#pragma once

#include <cstdint>
#include <string>

namespace con {

std::string formatNumber(std::int32_t value);
std::string formatNumber(float value);

}  // namespace con
