// Which OpenGL the display has, asked by a child process: the software
// rasterizers are told from a GPU's by name, and a display without OpenGL
// answers "none", the child gone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "host/sdl/gl_probe.h"

namespace {

TEST(WindowGlProbe, SoftwareRasterizersAreToldByName) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa X11", true},
      // A GPU's driver may name the LLVM it compiles with.
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (AMD Radeon RX 6600)", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sdl::isSoftwareRasterizer(c.renderer), c.software) << c.renderer;
}

TEST(WindowGlProbe, NoOpenGlAnswersNoneAndLeavesNoChild) {
  // SDL's dummy video driver has no OpenGL at all.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string renderer = "unchanged";
  {
    sdl::OpenGlProbe probe = sdl::OpenGlProbe::start();
    EXPECT_EQ(probe.answer(&renderer), sdl::OpenGlKind::None);
    EXPECT_EQ(probe.answer(), sdl::OpenGlKind::None) << "asked once, answered again";
  }
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(renderer, "");
  // The child was waited for: no process of ours is left.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
