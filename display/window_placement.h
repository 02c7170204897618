#pragma once
// The window's place, size and fullscreen state, handed from one program to the next it
// starts, so that the new window opens where the old one was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/presentation_geometry.h"

namespace vesk {

inline constexpr const char* kWindowPlacementVariable = "VESK_WINDOW";

struct WindowPlacement {
  // Where the window's frame goes: its top left corner with the window manager's decorations
  // (without a window manager there are none, and it is the window's own corner).
  int x = 0;
  int y = 0;
  int width = 0;  // the windowed size, also while fullscreen
  int height = 0;
  bool fullscreen = false;
  bool operator==(const WindowPlacement&) const = default;
};

// "x,y,width,height,fullscreen", e.g. "100,50,1280,960,0".
std::string format_window_placement(const WindowPlacement& placement);
// nullopt for anything malformed or out of range (the new window then opens as usual).
std::optional<WindowPlacement> parse_window_placement(std::string_view text);

// Where a program's window opens: at the handed-over place, or as the default window.
struct WindowOpening {
  std::optional<WindowPlacement> placement;  // nullopt: the default window
  // Why a handed-over place is not used, for standard error; "" when it is, or none was given.
  std::string why_default;
  bool operator==(const WindowOpening&) const = default;
};

// From the text of VESK_WINDOW (nullopt when unset) and the bounds of the displays: the
// handed-over place where it is well formed, no larger than the desktop (all the displays
// together) and a good part of it lands on one display; else the default window, and why.
WindowOpening choose_window_opening(std::optional<std::string_view> handed_over,
                                    const std::vector<PixelRect>& displays);

}  // namespace vesk
