// The window itself: shows the rendered screen at 4:3, crisp, letterboxed in
// a resizable window, and switches to fullscreen and back.
//
// Called by the main thread only (SDL's video side lives there).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/render/render.h"

namespace sdlhost {

class Presenter {
 public:
  // Opens the window, sized to fit the display. Returns nullptr and sets
  // `error` when no window can be made.
  static std::unique_ptr<Presenter> open(const std::string& title, std::string& error);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Shows `image` (720 x 400 or 320 x 200) filling the largest 4:3 picture
  // that fits the window, black bars around it.
  void present(const render::Image& image);
  void toggleFullscreen();
  // The frames a second the display shows (60 where it does not say).
  int refreshRate_hz() const { return refreshRate_hz_; }
  std::uint32_t windowId() const { return SDL_GetWindowID(window_); }

 private:
  Presenter(SDL_Window* window, SDL_Renderer* renderer);
  // The textures for a picture of `width` x `height` shown in `dest`.
  bool prepareTextures(int width, int height, const SDL_Rect& dest);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;  // the picture at scale 1
  SDL_Texture* scaled_ = nullptr;  // the picture at whole multiples, nearest neighbour
  int sourceWidth_ = 0, sourceHeight_ = 0;
  int scaleX_ = 0, scaleY_ = 0;
  bool targetsSupported_ = false;
  int maxTextureSize_ = 0;
  int refreshRate_hz_ = 60;
};

// The largest 4:3 rectangle that fits an output of `width` x `height`, centred.
SDL_Rect letterbox(int width, int height);

}  // namespace sdlhost
