#include "zentar/pace.h"

namespace zentar {

float idleWait(con::Console& console, float delayCount) {
  // delayCount is a whole number (2000 less a floor); below 1 the loop's body
  // never runs and the counter keeps its first value.
  if (delayCount < 1) return 1;
  const auto counts = static_cast<std::int64_t>(delayCount);
  console.waitUntil(console.now() + con::clocksFromUs(counts * countTime_us));
  return static_cast<float>(counts + 1);
}

}  // namespace zentar
