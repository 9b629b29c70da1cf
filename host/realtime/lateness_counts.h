// How late something ran against its time, counted in steps of milliseconds:
// for the figures of the tone clock and the audio callback.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace realtime {

struct LatenessCounts {
  // The upper bounds of the steps; the last step counts everything beyond.
  static constexpr std::array<double, 9> kBounds_ms{0.1, 0.25, 0.5, 1, 2, 5, 10, 20, 50};
  std::array<std::int64_t, kBounds_ms.size() + 1> counts{};
  double worst_ms = 0;

  void add(double ms) {
    std::size_t i = 0;
    while (i < kBounds_ms.size() && ms >= kBounds_ms[i]) ++i;
    ++counts[i];
    worst_ms = std::max(worst_ms, ms);
  }
  std::int64_t total() const {
    std::int64_t n = 0;
    for (const std::int64_t c : counts) n += c;
    return n;
  }
  // How many came this late or later.
  std::int64_t atLeast(double ms) const {
    std::int64_t n = 0;
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (i > 0 && kBounds_ms[i - 1] >= ms) n += counts[i];
    return n;
  }
  // "<0.1 ms 123, <0.25 ms 4, ..., >=50 ms 0; worst 0.31 ms"
  std::string text() const {
    std::string s;
    char part[48];
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (i < kBounds_ms.size())
        std::snprintf(part, sizeof part, "<%g ms %lld, ", kBounds_ms[i],
                      static_cast<long long>(counts[i]));
      else
        std::snprintf(part, sizeof part, ">=%g ms %lld; ", kBounds_ms.back(),
                      static_cast<long long>(counts[i]));
      s += part;
    }
    std::snprintf(part, sizeof part, "worst %.3f ms", worst_ms);
    return s + part;
  }
};

}  // namespace realtime
