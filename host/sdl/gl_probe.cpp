#include "host/sdl/gl_probe.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace sdl {

namespace {

// A software rasterizer's context takes about 0.1 s to make; a driver that
// takes twenty times that is not one to wait for (the window then scales
// on the CPU, which works everywhere).
constexpr int kAnswerWait_ms = 2000;

// The names Mesa gives its software rasterizers.
constexpr std::array kSoftwareNames = {"llvmpipe", "softpipe",      "swrast", "Software Rasterizer",
                                       "Mesa X11", "Mesa OffScreen"};

// In the child: makes a context on the display and writes the renderer's
// name into `fd` (nothing when there is none). Never returns.
[[noreturn]] void askInChild(int fd) {
  // What drivers say while they load is not the player's business.
  const int quiet = ::open("/dev/null", O_WRONLY);
  if (quiet >= 0) {
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
  }
  std::string name;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    using GetString = const GLubyte* (*)(GLenum);
    auto getString =
        context ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
    const GLubyte* renderer = getString ? getString(GL_RENDERER) : nullptr;
    if (renderer) name = reinterpret_cast<const char*>(renderer);
  }
  const char* at = name.data();
  std::size_t left = name.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n <= 0) break;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  // No exit handlers: they belong to the parent's copy of everything.
  ::_exit(0);
}

}  // namespace

bool isSoftwareRasterizer(const std::string& renderer) {
  for (const char* name : kSoftwareNames)
    if (renderer.find(name) != std::string::npos) return true;
  return false;
}

OpenGlProbe OpenGlProbe::start() {
  int fds[2];
  if (::pipe(fds) != 0) return OpenGlProbe(-1, -1);
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    askInChild(fds[1]);
  }
  ::close(fds[1]);
  if (child < 0) {
    ::close(fds[0]);
    return OpenGlProbe(-1, -1);
  }
  return OpenGlProbe(child, fds[0]);
}

OpenGlProbe::OpenGlProbe(OpenGlProbe&& other) noexcept
    : child_(other.child_),
      fd_(other.fd_),
      answered_(other.answered_),
      kind_(other.kind_),
      renderer_(std::move(other.renderer_)) {
  other.child_ = -1;
  other.fd_ = -1;
}

OpenGlProbe::~OpenGlProbe() {
  reap();
}

void OpenGlProbe::reap() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ > 0) {
    // Still asking after the wait: it is not waited for any longer.
    int status = 0;
    if (::waitpid(child_, &status, WNOHANG) == 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, &status, 0);
    }
  }
  child_ = -1;
}

OpenGlKind OpenGlProbe::answer(std::string* renderer) {
  if (!answered_) {
    answered_ = true;
    std::string name;
    const auto giveUpAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWait_ms);
    bool complete = false;
    while (fd_ >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            giveUpAt - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) {
        complete = n == 0;  // the child wrote all it had and ended
        break;
      }
      name.append(buffer, static_cast<std::size_t>(n));
    }
    reap();
    renderer_ = complete ? name : std::string();
    kind_ = renderer_.empty()            ? OpenGlKind::None
            : isSoftwareRasterizer(name) ? OpenGlKind::Software
                                         : OpenGlKind::Gpu;
  }
  if (renderer) *renderer = renderer_;
  return kind_;
}

}  // namespace sdl
