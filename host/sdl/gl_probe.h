// Which OpenGL this display has: a GPU's, a software rasterizer, or none.
// Asking costs a context, and a software rasterizer's context keeps some
// 80 MB of the process's memory for good once made; so a child process asks
// and tells, and the window's own process never loads it unless it uses it.
//
// Called by the main thread before SDL starts (the child is forked while the
// process has that one thread): start, then answer when the window opens.
#pragma once

#include <sys/types.h>

#include <string>

namespace sdl {

enum class OpenGlKind { Gpu, Software, None };

class OpenGlProbe {
 public:
  // Forks the child that asks; call before SDL_Init.
  static OpenGlProbe start();
  OpenGlProbe(OpenGlProbe&& other) noexcept;
  OpenGlProbe& operator=(OpenGlProbe&&) = delete;
  ~OpenGlProbe();

  // Waits for the child's answer (two seconds at most). `renderer` gets the
  // OpenGL renderer's own name where there is one.
  OpenGlKind answer(std::string* renderer = nullptr);

 private:
  OpenGlProbe(pid_t child, int fd) : child_(child), fd_(fd) {}
  void reap();

  pid_t child_ = -1;
  int fd_ = -1;
  bool answered_ = false;
  OpenGlKind kind_ = OpenGlKind::None;
  std::string renderer_;
};

// Whether an OpenGL renderer's name is one of the software rasterizers.
bool isSoftwareRasterizer(const std::string& renderer);

}  // namespace sdl
