#include "host/sdl/presenter.h"

#include <algorithm>

namespace sdlhost {

namespace {

// The window's first size: the largest multiple of 320 x 240 within this
// share of the usable desktop, and never smaller than 640 x 480.
constexpr double kDesktopShare = 0.9;
constexpr int kStepWidth = 320, kStepHeight = 240;
constexpr int kFallbackSteps = 3;  // 960 x 720 where the desktop says nothing

int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

SDL_Rect letterbox(int width, int height) {
  // 4:3 in whole pixels: the width a multiple of 4, the height of 3.
  const int unit = std::max(0, std::min(width / 4, height / 3));
  const int w = unit * 4, h = unit * 3;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

std::unique_ptr<Presenter> Presenter::open(const std::string& title, std::string& error) {
  int steps = kFallbackSteps;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int fitW = static_cast<int>(usable.w * kDesktopShare) / kStepWidth;
    const int fitH = static_cast<int>(usable.h * kDesktopShare) / kStepHeight;
    steps = std::max(2, std::min(fitW, fitH));
  }
  SDL_Window* window = SDL_CreateWindow(
      title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, steps * kStepWidth,
      steps * kStepHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<Presenter>(new Presenter(window, renderer));
}

Presenter::Presenter(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    targetsSupported_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    maxTextureSize_ = std::min(info.max_texture_width, info.max_texture_height);
  }
  if (maxTextureSize_ <= 0) maxTextureSize_ = 4096;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
      mode.refresh_rate > 0)
    refreshRate_hz_ = mode.refresh_rate;
  SDL_SetWindowMinimumSize(window_, kStepWidth, kStepHeight);
}

Presenter::~Presenter() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (source_) SDL_DestroyTexture(source_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

bool Presenter::prepareTextures(int width, int height, const SDL_Rect& dest) {
  if (!source_ || width != sourceWidth_ || height != sourceHeight_) {
    if (source_) SDL_DestroyTexture(source_);
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (!source_) return false;
    sourceWidth_ = width;
    sourceHeight_ = height;
    scaleX_ = scaleY_ = 0;
  }
  // Whole multiples at least as large as the picture on show, so that the
  // linear filter only shrinks a little: every source row and column keeps
  // the same weight, and edges stay sharp.
  const int sx = std::clamp(ceilDiv(dest.w, width), 1, std::max(1, maxTextureSize_ / width));
  const int sy = std::clamp(ceilDiv(dest.h, height), 1, std::max(1, maxTextureSize_ / height));
  const bool needScaled = targetsSupported_;
  SDL_SetTextureScaleMode(source_, needScaled ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  if (needScaled && (!scaled_ || sx != scaleX_ || sy != scaleY_)) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                width * sx, height * sy);
    if (scaled_) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    scaleX_ = sx;
    scaleY_ = sy;
  }
  return true;
}

void Presenter::present(const render::Image& image) {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const SDL_Rect dest = letterbox(outW, outH);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (prepareTextures(image.width, image.height, dest)) {
    SDL_UpdateTexture(source_, nullptr, image.rgb.data(),
                      image.width * static_cast<int>(sizeof(std::uint32_t)));
    if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, scaled_, nullptr, &dest);
    } else {
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, source_, nullptr, &dest);
    }
  }
  SDL_RenderPresent(renderer_);
}

void Presenter::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace sdlhost
