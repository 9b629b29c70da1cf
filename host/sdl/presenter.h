// The window itself: shows the rendered screen at 4:3, crisp, letterboxed in
// a resizable window, and switches to fullscreen and back.
//
// Two ways to put the picture on the screen, the same picture either way:
// - WindowSurface: our own scaling on the CPU (render::SharpScale) into the
//   window's framebuffer, redoing and sending only the window pixels that a
//   changed part of the picture reaches. The cheapest where the only OpenGL
//   is a software rasterizer, which would redo the whole window each frame.
// - Renderer: SDL's renderer (a GPU's OpenGL, with the display's vsync): the
//   picture's changed parts uploaded and pre-scaled by whole multiples in a
//   texture, which the GPU then filters to the window.
//
// Called by the main thread only (SDL's video side lives there).
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/render/render.h"
#include "host/render/sharp_scale.h"

namespace sdl {

enum class PresentPath { WindowSurface, Renderer };

// The smallest window: the text mode's picture at scale 1 and 4:3, its 720
// columns each one pixel of the window (a narrower one would blend nine dots
// into eight and blur the glyphs); mode 7's picture at 2.25 times. One size
// for both, so the window does not change size when the mode changes.
inline constexpr int kMinimumWidth = 720, kMinimumHeight = 540;

class Presenter {
 public:
  // Opens the window, sized to fit the display and at least the minimum
  // size above, drawn the way `path` says (the renderer where the window's
  // framebuffer cannot be had). Returns nullptr and sets `error` when no
  // window can be made.
  static std::unique_ptr<Presenter> open(const std::string& title, PresentPath path,
                                         std::string& error);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Shows `image` (720 x 400 or 320 x 200) filling the largest 4:3 picture
  // that fits the window, black bars around it. `changed` are the areas of
  // the picture that differ from the one shown last (render::Picture says);
  // all of it is shown again when its size, the window's size or the
  // window's contents changed.
  void present(const render::Image& image, const std::vector<render::Rect>& changed);
  // Shows all of `image`.
  void present(const render::Image& image);
  // The window was resized, exposed or restored, or the renderer lost its
  // textures: the next present draws everything.
  void windowChanged() { repaintAll_ = true; }
  // The window's icon, `icon` in 0xRRGGBB (opaque).
  void setIcon(const render::Image& icon);
  // The window's size changed: one made smaller than the minimum (by a
  // desktop that ignores the minimum it was told, or with none) is put back
  // to it.
  void keepMinimumSize();
  void toggleFullscreen();
  PresentPath path() const { return path_; }
  // What the window shows, as 0xRRGGBB rows of `width` (tests read it back).
  std::vector<std::uint32_t> shown(int& width, int& height);
  // The frames a second the display shows (60 where it does not say).
  int refreshRate_hz() const { return refreshRate_hz_; }
  std::uint32_t windowId() const { return SDL_GetWindowID(window_); }

 private:
  Presenter(SDL_Window* window, SDL_Renderer* renderer, PresentPath path);
  void presentOnSurface(const render::Image& image, const std::vector<render::Rect>& changed);
  void presentWithRenderer(const render::Image& image, const std::vector<render::Rect>& changed);
  // The textures for a picture of `width` x `height` shown in `dest`; those
  // made anew hold nothing yet, and set repaintAll_.
  bool prepareTextures(int width, int height, const SDL_Rect& dest);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  PresentPath path_;
  bool repaintAll_ = true;
  int refreshRate_hz_ = 60;

  // WindowSurface: the scaling for the surface's size, and where the scaled
  // picture is written: straight into the surface when it holds 0xRRGGBB
  // pixels, else into `converted_`, from which changed areas are converted.
  std::optional<render::SharpScale> scale_;
  SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0, surfaceHeight_ = 0;
  std::vector<std::uint32_t> converted_;
  std::vector<SDL_Rect> sent_;

  // Renderer.
  SDL_Texture* source_ = nullptr;  // the picture at scale 1
  SDL_Texture* scaled_ = nullptr;  // the picture at whole multiples, nearest neighbour
  int sourceWidth_ = 0, sourceHeight_ = 0;
  int scaleX_ = 0, scaleY_ = 0;
  bool targetsSupported_ = false;
  int maxTextureSize_ = 0;
};

// The largest 4:3 rectangle that fits an output of `width` x `height`, centred.
SDL_Rect letterbox(int width, int height);

}  // namespace sdl
