#include <cstdio>

#include "host/launch/launch.h"

namespace launch {

int runWindow(const Options&, const Program& program) {
  std::fprintf(stderr, "%s: the window is not built yet; use --headless\n", program.name.c_str());
  return 2;
}

}  // namespace launch
