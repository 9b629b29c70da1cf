/*
 * Opens the window and puts the game's picture in it, either scaled by the processor into the
 * window's surface or drawn through an SDL renderer with textures. open settles which of the two a
 * Presenter uses, and present follows that choice for each frame. Both ways keep the last picture
 * and redraw only the areas named as changed. repaintAll_ overrides that: whatever loses or
 * resizes the kept pixels sets it, and the next frame drawn paints everything and clears it.
 */
#include "host/sdl/presenter.h"

#include <algorithm>

namespace sdl {

namespace {

// The window's first size: the largest multiple of 320 x 240 within this
// share of the usable desktop, and never smaller than the minimum below.
constexpr double kDesktopShare = 0.9;
// Both steps are 4:3, so a window of whole steps has no bars.
constexpr int kStepWidth = 320, kStepHeight = 240;
constexpr int kFallbackSteps = 3;  // 960 x 720 where the desktop says nothing

// Division rounded up, for a of zero or more and b above zero: 1440 by 320 gives 5, 960 by 320
// gives 3.
int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}

// The picture's pixel format: 0xRRGGBB in 32 bits.
constexpr Uint32 kPictureFormat = SDL_PIXELFORMAT_RGB888;

// Where this holds, the picture is scaled straight into the surface; otherwise it goes through
// converted_ and a pixel conversion.
bool holdsPictureFormat(const SDL_Surface* surface) {
  // The byte that is not a colour is never read by the window.
  return surface->format->format == SDL_PIXELFORMAT_RGB888 ||
         surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

SDL_Rect toSdl(const render::Rect& r) {
  return {r.x, r.y, r.w, r.h};
}

}  // namespace

// At 1920 x 1080 the unit is min(480, 360) = 360, so the picture is 1440 x 1080 at x 240, y 0. An
// odd pixel left over goes to the right or the bottom. An area less than 4 wide or 3 high gives an
// empty rectangle.
SDL_Rect letterbox(int width, int height) {
  // 4:3 in whole pixels: the width a multiple of 4, the height of 3.
  const int unit = std::max(0, std::min(width / 4, height / 3));
  const int w = unit * 4, h = unit * 3;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

// Returns null with the reason in error when no window or no way to draw in it can be had. The
// path is a wish: the Presenter may come back using the renderer instead.
std::unique_ptr<Presenter> Presenter::open(const std::string& title, PresentPath path,
                                           std::string& error) {
  int steps = kFallbackSteps;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int fitW = static_cast<int>(usable.w * kDesktopShare) / kStepWidth;
    const int fitH = static_cast<int>(usable.h * kDesktopShare) / kStepHeight;
    // A usable desktop of 1920 x 1040 gives 1728 / 320 = 5 across and 936 / 240 = 3 down, so 3
    // steps: 960 x 720. Small desktops still get 2.
    steps = std::max(2, std::min(fitW, fitH));
  }
  SDL_Window* window = SDL_CreateWindow(
      title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
      std::max(steps * kStepWidth, kMinimumWidth), std::max(steps * kStepHeight, kMinimumHeight),
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  if (path == PresentPath::WindowSurface) {
    // SDL would otherwise make an OpenGL context to find out whether to put
    // the framebuffer in a texture, and keep it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a surface, control falls through to the renderer below, and the Presenter is told
    // that path, not the one asked for.
    if (SDL_GetWindowSurface(window))
      return std::unique_ptr<Presenter>(new Presenter(window, nullptr, path));
  }
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // The second try takes SDL's own software renderer, so a machine without acceleration still gets
  // a picture.
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    // No Presenter owns the window yet, so it has to be destroyed here.
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<Presenter>(new Presenter(window, renderer, PresentPath::Renderer));
}

// Takes over the window and the renderer, which the destructor destroys. The renderer is null on
// the surface path.
Presenter::Presenter(SDL_Window* window, SDL_Renderer* renderer, PresentPath path)
    : window_(window), renderer_(renderer), path_(path) {
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    targetsSupported_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    maxTextureSize_ = std::min(info.max_texture_width, info.max_texture_height);
  }
  // With no known limit, prepareTextures could not enlarge the picture at all: its upper bound
  // would come out as 1.
  if (maxTextureSize_ <= 0) maxTextureSize_ = 4096;
  SDL_DisplayMode mode;
  // A display index of -1 means SDL could not tell, and the first display is asked instead. A rate
  // of 0 means unknown and leaves refreshRate_hz_ as it was.
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
      mode.refresh_rate > 0)
    refreshRate_hz_ = mode.refresh_rate;
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
}

void Presenter::setIcon(const render::Image& icon) {
  // SDL copies the pixels into the window's icon: the surface may go at once.
  std::vector<std::uint32_t> argb(icon.rgb.size());
  // The image has no alpha, and a zero top byte would make the icon fully transparent.
  std::transform(icon.rgb.begin(), icon.rgb.end(), argb.begin(),
                 [](std::uint32_t p) { return 0xFF000000u | p; });
  // The surface borrows argb's memory instead of copying it, so argb must live until
  // SDL_FreeSurface.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      argb.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;  // the desktop's own icon, then
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void Presenter::keepMinimumSize() {
  // The flag's bit is also part of SDL_WINDOW_FULLSCREEN_DESKTOP, so this covers both kinds of
  // full screen.
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w < kMinimumWidth || h < kMinimumHeight)
    SDL_SetWindowSize(window_, std::max(w, kMinimumWidth), std::max(h, kMinimumHeight));
}

// Textures belong to the renderer and the renderer to the window, hence the order. The window's
// surface is SDL's and goes with the window.
Presenter::~Presenter() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (source_) SDL_DestroyTexture(source_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

// The empty list does not mean that nothing changed here, because repaintAll_ is set first.
void Presenter::present(const render::Image& image) {
  repaintAll_ = true;
  present(image, {});
}

// The areas are in the picture's pixels, not the window's, and must cover all that differs from
// the picture last shown.
void Presenter::present(const render::Image& image, const std::vector<render::Rect>& changed) {
  if (path_ == PresentPath::WindowSurface)
    presentOnSurface(image, changed);
  else
    presentWithRenderer(image, changed);
}

void Presenter::presentOnSurface(const render::Image& image,
                                 const std::vector<render::Rect>& changed) {
  // Asked for at each frame, because SDL drops the old surface when the window changes size.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;  // tried again at the next frame
  const bool direct = holdsPictureFormat(surface);
  // A new surface (the window was resized) holds nothing yet.
  if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_ ||
      !scale_ || scale_->pictureWidth() != image.width || scale_->pictureHeight() != image.height) {
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    repaintAll_ = true;
  }
  const SDL_Rect box = letterbox(surface->w, surface->h);
  std::uint32_t* pixels = nullptr;
  int pitch = 0;
  if (direct) {
    pixels = static_cast<std::uint32_t*>(surface->pixels);
    // Counted in pixels here, while SDL gives it in bytes.
    pitch = surface->pitch / 4;
  } else {
    // The buffer keeps the last picture between frames, so only changed areas need scaling into
    // it. A new size comes with a full repaint, which fills it afresh.
    converted_.resize(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
    pixels = converted_.data();
    pitch = surface->w;
  }
  sent_.clear();
  if (repaintAll_) {
    repaintAll_ = false;
    // The scaler is fixed to one picture size and one box, so it is made anew here. The first
    // frame comes this way too, so the partial branch below has one to use.
    scale_.emplace(image.width, image.height, render::Rect{box.x, box.y, box.w, box.h});
    // The bars are black; the picture is drawn over the rest.
    for (int y = 0; y < surface->h; ++y)
      std::fill_n(pixels + static_cast<std::ptrdiff_t>(y) * pitch, surface->w, 0u);
    scale_->scale(image, {0, 0, image.width, image.height}, pixels, pitch);
    sent_.push_back({0, 0, surface->w, surface->h});
  } else {
    for (const render::Rect& area : changed) {
      // Returns the window area it wrote, which is what must be converted and sent on.
      const render::Rect reached = scale_->scale(image, area, pixels, pitch);
      if (reached.w > 0 && reached.h > 0) sent_.push_back(toSdl(reached));
    }
  }
  if (sent_.empty()) return;
  if (!direct) {
    // The source offset is in pixels and the target's in bytes. For x 10, y 2 in a window 960
    // wide, the source starts at 2 * 960 + 10 = 1930; on a 16-bit surface with a pitch of 1920,
    // the target starts at 2 * 1920 + 10 * 2 = 3860.
    for (const SDL_Rect& r : sent_)
      SDL_ConvertPixels(r.w, r.h, kPictureFormat,
                        pixels + static_cast<std::ptrdiff_t>(r.y) * pitch + r.x, pitch * 4,
                        surface->format->format,
                        static_cast<Uint8*>(surface->pixels) + r.y * surface->pitch +
                            r.x * surface->format->BytesPerPixel,
                        surface->pitch);
  }
  SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
}

// Makes the textures fit the picture and its place in the window, and asks for a full repaint when
// it replaces one. False means there is no source texture and nothing to draw from. A missing
// scaled_ is no failure, as the caller then draws from source_.
bool Presenter::prepareTextures(int width, int height, const SDL_Rect& dest) {
  if (!source_ || width != sourceWidth_ || height != sourceHeight_) {
    if (source_) SDL_DestroyTexture(source_);
    source_ =
        SDL_CreateTexture(renderer_, kPictureFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!source_) return false;
    sourceWidth_ = width;
    sourceHeight_ = height;
    // Neither multiple can be 0, so this makes the test below replace scaled_ for the new picture
    // size.
    scaleX_ = scaleY_ = 0;
    repaintAll_ = true;
  }
  // Whole multiples at least as large as the picture on show, so that the
  // linear filter only shrinks a little: every source row and column keeps
  // the same weight, and edges stay sharp.
  const int sx = std::clamp(ceilDiv(dest.w, width), 1, std::max(1, maxTextureSize_ / width));
  // A 320 x 200 picture shown at 1440 x 1080 gets sx 5 and sy 6, a texture of 1600 x 1200. The
  // texture limit may hold the multiples below what the window needs.
  const int sy = std::clamp(ceilDiv(dest.h, height), 1, std::max(1, maxTextureSize_ / height));
  const bool needScaled = targetsSupported_;
  // On the way into scaled_ pixels are only repeated. Without render targets the source is
  // stretched to the window in one go, and the linear filter has to do it all.
  SDL_SetTextureScaleMode(source_, needScaled ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  if (needScaled && (!scaled_ || sx != scaleX_ || sy != scaleY_)) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, kPictureFormat, SDL_TEXTUREACCESS_TARGET, width * sx,
                                height * sy);
    if (scaled_) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    scaleX_ = sx;
    scaleY_ = sy;
    repaintAll_ = true;
  }
  return true;
}

void Presenter::presentWithRenderer(const render::Image& image,
                                    const std::vector<render::Rect>& changed) {
  int outW = 0, outH = 0;
  // The size is in real pixels, which on a high-DPI display can be more than the window's own
  // units.
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const SDL_Rect dest = letterbox(outW, outH);
  SDL_SetRenderTarget(renderer_, nullptr);
  if (!prepareTextures(image.width, image.height, dest)) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return;
  }
  // Read only after prepareTextures, which may have set it.
  const bool all = repaintAll_;
  repaintAll_ = false;
  if (!all && changed.empty()) return;  // the window already shows it
  const int pitch = image.width * static_cast<int>(sizeof(std::uint32_t));
  if (all) {
    SDL_UpdateTexture(source_, nullptr, image.rgb.data(), pitch);
  } else {
    for (const render::Rect& area : changed) {
      const SDL_Rect r = toSdl(area);
      // Points at the area's first pixel within the whole picture, and the pitch stays that of a
      // full row. For x 8, y 2 in a picture 320 wide, that is index 648.
      SDL_UpdateTexture(source_, &r, &image.rgb[static_cast<std::size_t>(r.y * image.width + r.x)],
                        pitch);
    }
  }
  if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
    if (all) {
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    } else {
      for (const render::Rect& area : changed) {
        const SDL_Rect from = toSdl(area);
        // With multiples 5 and 6, an area of 8 x 8 at (10, 20) lands at (50, 120) and measures 40
        // x 48.
        const SDL_Rect to{area.x * scaleX_, area.y * scaleY_, area.w * scaleX_, area.h * scaleY_};
        SDL_RenderCopy(renderer_, source_, &from, &to);
      }
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // After a present, the renderer's back buffer cannot be relied on to hold the last frame, so
    // the bars and the whole picture are drawn again even for a small change.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &dest);
  } else {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, source_, nullptr, &dest);
  }
  SDL_RenderPresent(renderer_);
}

// Reads the window's pixels back, bars included, as rows of 0xRRGGBB without padding. With no
// surface the result is empty and both sizes are 0.
std::vector<std::uint32_t> Presenter::shown(int& width, int& height) {
  std::vector<std::uint32_t> out;
  width = height = 0;
  if (path_ == PresentPath::WindowSurface) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return out;
    width = surface->w;
    height = surface->h;
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                      kPictureFormat, out.data(), width * 4);
  } else {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SDL_RenderReadPixels(renderer_, nullptr, kPictureFormat, out.data(), width * 4);
  }
  // The top byte carries no colour and may hold anything, so it is cleared to let pixels be
  // compared as plain numbers.
  for (auto& p : out) p &= 0xFFFFFF;
  return out;
}

void Presenter::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The window's size changes with the mode, so what was kept of the last frame no longer fits.
  repaintAll_ = true;
}

}  // namespace sdl
