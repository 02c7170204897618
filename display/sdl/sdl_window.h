#pragma once
// The SDL backend's window: SDL video, one resizable window with its renderer, and the sharp
// 4:3 picture of the screen. Private to the backend; no SDL header here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/console_font.h"
#include "display/rgb_image.h"
#include "display/screen.h"
#include "display/text_screen_image.h"
#include "display/window_placement.h"

namespace vesk {

class SdlWindow {
 public:
  SdlWindow();
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts SDL video and opens the window titled `title`, at the place `handed_over` (the
  // text of VESK_WINDOW) gives where the desktop can show it and the system makes it, else as
  // the default window, saying why on standard error. Throws ProgramError(kIllegalFunction)
  // when no window can be opened.
  void open(const std::string& title, std::optional<std::string_view> handed_over);
  // Why the last open() failed where a window system was there but would not give a window
  // (worth telling the player); "" when there was no graphics display at all.
  const std::string& failure_reason() const;
  void set_title(const std::string& title);
  // Closes the window and shuts SDL video; open() may follow.
  void close();
  bool is_open() const;
  std::uint32_t id() const;

  // Draws `screen` (black when null) and shows it; never waits for the display's refresh.
  void present(const Screen* screen, BlinkPhase phase);
  void toggle_fullscreen();
  // Call on every move and resize, to remember the windowed place and size.
  void note_moved_or_resized();
  // The renderer lost its textures (targets or device reset): make them again.
  void discard_textures();

  WindowPlacement placement();
  double refresh_interval_ms() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vesk
