#include "display/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "display/errors.h"
#include "display/palette.h"
#include "display/presentation_geometry.h"

namespace vesk {
namespace {

// Room for the title bar, which the usable bounds of a display do not leave out.
constexpr int kTitleBarAllowance = 48;
constexpr int kFullscreenFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;

struct TextureDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

std::uint32_t argb(Rgb colour) {
  return 0xFF000000U | static_cast<std::uint32_t>(colour.red) << 16 |
         static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
}

std::vector<PixelRect> display_bounds() {
  std::vector<PixelRect> displays;
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) == 0) {
      displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
  }
  return displays;
}

void tell_default_window_opens(const std::string& why) {
  std::fprintf(stderr, "%s; the default window opens instead\n", why.c_str());
}

// SDL falls back to drivers that draw into memory when there is no display; such a window is
// no graphics display at all, unless someone asked for that driver by name.
bool is_virtual_video(const char* driver) {
  if (driver == nullptr) {
    return true;
  }
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy" && name != "evdev") {
    return false;
  }
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  return requested == nullptr || std::string(requested).find(name) == std::string::npos;
}

// A Wayland client library that finds no runtime folder complains on standard error before it
// gives up; where it cannot connect anyway, SDL is told not to try it. A driver the player
// chose by SDL_VIDEODRIVER is left alone.
void leave_out_unreachable_wayland() {
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && *chosen != '\0') {
    return;
  }
  const char* socket = SDL_getenv("WAYLAND_DISPLAY");
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  const bool reachable =
      (socket != nullptr && socket[0] == '/') || (runtime != nullptr && *runtime != '\0');
  if (reachable) {
    return;
  }
  std::string drivers;
  for (int index = 0; index < SDL_GetNumVideoDrivers(); ++index) {
    const std::string name = SDL_GetVideoDriver(index);
    if (name != "wayland") {
      drivers += (drivers.empty() ? "" : ",") + name;
    }
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

WindowSize size_for_first_display() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    return {kDefaultWindowWidth, kDefaultWindowHeight};
  }
  return default_window_size(usable.w, usable.h - kTitleBarAllowance);
}

}  // namespace

struct SdlWindow::State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool video_started = false;
  bool targets_supported = false;
  int largest_texture = 4096;
  Texture source;
  int source_width = 0;
  int source_height = 0;
  Texture scaled;
  int scaled_width = 0;
  int scaled_height = 0;
  std::vector<std::uint32_t> pixels;
  WindowPlacement windowed{};
  std::string failure_reason;

  bool is_fullscreen() const {
    return window != nullptr && (SDL_GetWindowFlags(window) & kFullscreenFlags) != 0;
  }

  // `reason` is for the player: "" where there is no graphics display at all.
  [[noreturn]] void fail(const std::string& reason) {
    failure_reason = reason;
    shut();
    throw ProgramError(kIllegalFunction, "NO GRAPHICS DISPLAY");
  }

  void shut() {
    scaled.reset();
    source.reset();
    if (renderer != nullptr) {
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
    if (window != nullptr) {
      SDL_DestroyWindow(window);
      window = nullptr;
    }
    if (video_started) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      video_started = false;
    }
  }

  // Makes the window and its renderer, at `placement` or as the default window; "" once
  // made, else why the system refused (and nothing is left made).
  std::string create(const std::string& title, const std::optional<WindowPlacement>& placement) {
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    const WindowSize size = size_for_first_display();
    int width = size.width;
    int height = size.height;
    std::uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (placement) {
      x = placement->x;
      y = placement->y;
      width = placement->width;
      height = placement->height;
      if (placement->fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      }
    }
    window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (window == nullptr) {
      return SDL_GetError();
    }
    SDL_SetWindowMinimumSize(window, kMinimumWindowWidth, kMinimumWindowHeight);
    renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr) {
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
      std::string reason = SDL_GetError();
      SDL_DestroyWindow(window);
      window = nullptr;
      return reason;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
      targets_supported = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
      const int largest = std::min(info.max_texture_width, info.max_texture_height);
      largest_texture = largest > 0 ? largest : 16384;
    }
    windowed = {x, y, width, height, false};
    return "";
  }

  bool ensure_source(int width, int height) {
    if (source && source_width == width && source_height == height) {
      return true;
    }
    source.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   width, height));
    if (!source) {
      return false;
    }
    SDL_SetTextureScaleMode(source.get(), SDL_ScaleModeNearest);
    source_width = width;
    source_height = height;
    return true;
  }

  bool ensure_scaled(int width, int height) {
    if (scaled && scaled_width == width && scaled_height == height) {
      return true;
    }
    scaled.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   width, height));
    if (!scaled) {
      return false;
    }
    SDL_SetTextureScaleMode(scaled.get(), SDL_ScaleModeLinear);
    scaled_width = width;
    scaled_height = height;
    return true;
  }

  void fill_pixels(const Screen* screen, BlinkPhase phase, int width, int height) {
    pixels.assign(static_cast<std::size_t>(width) * height, argb(kPalette[0]));
    if (screen == nullptr) {
      return;
    }
    if (screen->mode() == ScreenMode::graphics) {
      const auto& indices = screen->pixels();
      for (std::size_t index = 0; index < indices.size(); ++index) {
        pixels[index] = argb(kPalette[indices[index] & 15]);
      }
      return;
    }
    const RgbImage image = text_screen_image(*screen, text_screen_font(), phase);
    for (std::size_t index = 0; index < image.pixels.size(); ++index) {
      pixels[index] = argb(image.pixels[index]);
    }
  }
};

SdlWindow::SdlWindow() : state_(std::make_unique<State>()) {}
SdlWindow::~SdlWindow() {
  close();
}

void SdlWindow::open(const std::string& title, std::optional<std::string_view> handed_over) {
  State& state = *state_;
  if (state.window != nullptr) {
    return;
  }
  state.failure_reason.clear();
  // Presenting must never wait for the display's refresh on the program's thread.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  leave_out_unreachable_wayland();
  // No window system to talk to: the error trap's own message says all there is to say.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.fail("");
  }
  state.video_started = true;
  if (is_virtual_video(SDL_GetCurrentVideoDriver())) {
    state.fail("");
  }

  const WindowOpening opening = choose_window_opening(handed_over, display_bounds());
  if (!opening.why_default.empty()) {
    tell_default_window_opens(opening.why_default);
  }
  std::string refused = state.create(title, opening.placement);
  if (!refused.empty() && opening.placement) {
    // The default window may still be possible where the handed-over one was not.
    tell_default_window_opens("The window " + std::string(kWindowPlacementVariable) +
                              " asked for could not be opened (" + refused + ")");
    refused = state.create(title, std::nullopt);
  }
  if (!refused.empty()) {
    state.fail(refused);
  }
  note_moved_or_resized();
  SDL_StartTextInput();
  present(nullptr, BlinkPhase::shown);
}

void SdlWindow::close() {
  state_->shut();
}

const std::string& SdlWindow::failure_reason() const {
  return state_->failure_reason;
}

void SdlWindow::set_title(const std::string& title) {
  if (state_->window != nullptr) {
    SDL_SetWindowTitle(state_->window, title.c_str());
  }
}

bool SdlWindow::is_open() const {
  return state_->window != nullptr;
}

std::uint32_t SdlWindow::id() const {
  return state_->window != nullptr ? SDL_GetWindowID(state_->window) : 0;
}

void SdlWindow::present(const Screen* screen, BlinkPhase phase) {
  State& state = *state_;
  if (state.renderer == nullptr) {
    return;
  }
  int output_width = 0;
  int output_height = 0;
  if (SDL_GetRendererOutputSize(state.renderer, &output_width, &output_height) != 0 ||
      output_width <= 0 || output_height <= 0) {
    return;
  }
  const bool graphics = screen != nullptr && screen->mode() == ScreenMode::graphics;
  const int source_width = graphics ? kScreenWidth : kTextImageWidth;
  const int source_height = graphics ? kScreenHeight : kTextImageHeight;
  const Presentation presentation = presentation_for(output_width, output_height, source_width,
                                                     source_height, state.largest_texture);
  const SDL_Rect target{presentation.target.x, presentation.target.y, presentation.target.width,
                        presentation.target.height};

  SDL_SetRenderTarget(state.renderer, nullptr);
  SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
  if (!state.ensure_source(source_width, source_height)) {
    SDL_RenderClear(state.renderer);
    SDL_RenderPresent(state.renderer);
    return;
  }
  state.fill_pixels(screen, phase, source_width, source_height);
  SDL_UpdateTexture(state.source.get(), nullptr, state.pixels.data(),
                    source_width * static_cast<int>(sizeof(std::uint32_t)));

  // Whole-factor enlargement into a target texture, then linear filtering to 4:3.
  bool drawn = false;
  if (state.targets_supported &&
      state.ensure_scaled(presentation.scaled_width, presentation.scaled_height) &&
      SDL_SetRenderTarget(state.renderer, state.scaled.get()) == 0) {
    SDL_RenderCopy(state.renderer, state.source.get(), nullptr, nullptr);
    SDL_SetRenderTarget(state.renderer, nullptr);
    SDL_RenderClear(state.renderer);
    drawn = SDL_RenderCopy(state.renderer, state.scaled.get(), nullptr, &target) == 0;
  }
  if (!drawn) {
    // No render targets: nearest neighbour straight to 4:3, rows a little uneven.
    SDL_SetRenderTarget(state.renderer, nullptr);
    SDL_RenderClear(state.renderer);
    SDL_RenderCopy(state.renderer, state.source.get(), nullptr, &target);
  }
  SDL_RenderPresent(state.renderer);
}

void SdlWindow::toggle_fullscreen() {
  State& state = *state_;
  if (state.window == nullptr) {
    return;
  }
  if (state.is_fullscreen()) {
    SDL_SetWindowFullscreen(state.window, 0);
  } else {
    note_moved_or_resized();
    SDL_SetWindowFullscreen(state.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

void SdlWindow::note_moved_or_resized() {
  State& state = *state_;
  if (state.window == nullptr || state.is_fullscreen() ||
      (SDL_GetWindowFlags(state.window) & SDL_WINDOW_MINIMIZED) != 0) {
    return;
  }
  // SDL gives the position of the window's own area, but a window manager places a new window
  // by its frame: the frame's corner is what the next program asks for, so that the
  // decorations are not added a second time. Without decorations (or a window manager) the two
  // are the same.
  int client_x = 0;
  int client_y = 0;
  SDL_GetWindowPosition(state.window, &client_x, &client_y);
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(state.window, &top, &left, &bottom, &right) != 0) {
    top = 0;
    left = 0;
  }
  state.windowed.x = client_x - left;
  state.windowed.y = client_y - top;
  SDL_GetWindowSize(state.window, &state.windowed.width, &state.windowed.height);
}

void SdlWindow::discard_textures() {
  state_->scaled.reset();
  state_->source.reset();
}

WindowPlacement SdlWindow::placement() {
  note_moved_or_resized();
  WindowPlacement placement = state_->windowed;
  placement.width = std::max(placement.width, kMinimumWindowWidth);
  placement.height = std::max(placement.height, kMinimumWindowHeight);
  placement.fullscreen = state_->is_fullscreen();
  return placement;
}

double SdlWindow::refresh_interval_ms() const {
  SDL_DisplayMode mode;
  const int display = state_->window != nullptr ? SDL_GetWindowDisplayIndex(state_->window) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
    return 1000.0 / mode.refresh_rate;
  }
  return 1000.0 / 60.0;
}

}  // namespace vesk
