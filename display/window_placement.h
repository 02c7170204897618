#pragma once
// The window's place, size and fullscreen state, handed from one program to the next it
// starts, so that the new window opens where the old one was.

#include <optional>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr const char* kWindowPlacementVariable = "VESK_WINDOW";

struct WindowPlacement {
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

}  // namespace vesk
