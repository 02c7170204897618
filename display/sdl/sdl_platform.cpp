#include "display/sdl/sdl_platform.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "display/errors.h"
#include "display/key_buffer.h"
#include "display/key_mapping.h"
#include "display/local_time.h"
#include "display/refresh_throttle.h"
#include "display/screenshot_files.h"
#include "display/sdl/audio_output.h"
#include "display/sdl/program_start.h"
#include "display/sdl/sdl_keys.h"
#include "display/sdl/sdl_window.h"
#include "display/terminal_text.h"
#include "display/text_screen_image.h"
#include "display/window_placement.h"
#include "display/window_title.h"

namespace vesk {
namespace {

using Clock = std::chrono::steady_clock;

// A poll that finds no key gives the processor away this long: loops still come round well
// inside 5 ms, and a program waiting at a prompt stays under 1 % of a core.
constexpr auto kPollPause = std::chrono::milliseconds(4);
// For the first-frame benchmark (bench/first-frame): when this is set, the first frame of the
// program's screen prints the wall-clock time to standard error. It lives in the players'
// backend on purpose, since the benchmark times the very programs players run; unset, it costs
// one lookup at start and nothing after.
constexpr const char* kFirstFrameClockVariable = "TEST_FIRST_FRAME_CLOCK";
// Window events are fetched at most this often: every third round of a key poll, inside a
// display refresh, so that a program waiting at a prompt costs little more than its sleeps.
constexpr double kPumpIntervalMs = 10.0;

void discard_log_message(void* /*user_data*/, int /*category*/, SDL_LogPriority /*priority*/,
                         const char* /*message*/) {}

// The running program's own name, such as VESKSOLO.
std::string program_name() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string name = error ? std::string() : self.filename().string();
  return name.empty() ? "VESKARON" : name;
}

}  // namespace

struct SdlPlatform::State {
  const Screen* screen = nullptr;
  SdlWindow window;
  AudioOutput audio;
  KeyBuffer keys;
  KeyTranslator translator;
  WindowTitle title{program_name()};
  std::string shown_title;
  std::optional<double> title_changes_ms;  // when a notice leaves the title
  bool report_first_frame = std::getenv(kFirstFrameClockVariable) != nullptr;
  RefreshThrottle throttle{1000.0 / 60.0};
  Clock::time_point started = Clock::now();
  std::optional<Clock::time_point> last_pump;
  std::uint64_t keys_pressed = 0;  // every key text produced, kept or dropped
  bool display_failed = false;
  bool audio_opened = false;
  bool quit_requested = false;
  std::uint64_t blink_checked_change = ~std::uint64_t{0};
  bool blinking = false;

  double now_ms() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  }

  void push_key(std::string key_text) {
    ++keys_pressed;
    keys.push(std::move(key_text));
  }

  void update_title(double now) {
    const std::string text = title.text(now);
    if (text != shown_title) {
      window.set_title(text);
      shown_title = text;
    }
    title_changes_ms = title.notice_ends_ms(now);
  }

  // The current folder, else the home folder; the title says where it went, or why not.
  void take_screenshot() {
    if (screen == nullptr) {
      return;
    }
    const auto current = current_folder();
    const ScreenshotSaving saving = save_screenshot_in(screenshot_folders(current, home_folder()),
                                                       native_screen_image(*screen));
    const double now = now_ms();
    title.show_notice(screenshot_notice(saving, current), now);
    update_title(now);
  }

  void handle_key_down(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // The window's own keys: never passed to the program.
    if (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER))) {
      if (key.repeat == 0) {
        window.toggle_fullscreen();
        throttle.invalidate();
      }
      return;
    }
    if (code == SDLK_F12) {
      if (key.repeat == 0) {
        take_screenshot();
      }
      return;
    }
    for (std::string& text : translator.key_down(
             key_press_of_sdl_key(key.keysym.sym, key.keysym.scancode, key.keysym.mod))) {
      push_key(std::move(text));
    }
  }

  void handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        window.note_moved_or_resized();
        throttle.invalidate();
        break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        throttle.set_refresh_interval(window.refresh_interval_ms());
        throttle.invalidate();
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        throttle.invalidate();
        break;
      case SDL_WINDOWEVENT_CLOSE:
        quit_requested = true;
        break;
      default:
        break;
    }
  }

  // Fetches the window's events; false once the window has been closed.
  bool pump_events() {
    if (!window.is_open()) {
      return !quit_requested;
    }
    last_pump = Clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      switch (event.type) {
        case SDL_QUIT:
          quit_requested = true;
          break;
        case SDL_WINDOWEVENT:
          handle_window_event(event.window);
          break;
        case SDL_KEYDOWN:
          handle_key_down(event.key);
          break;
        case SDL_TEXTINPUT:
          for (std::string& text : translator.text_typed(event.text.text)) {
            push_key(std::move(text));
          }
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          window.discard_textures();
          throttle.invalidate();
          break;
        default:
          break;
      }
    }
    return !quit_requested;
  }

  // What the window would show: the screen's changes, and the blink phase where it matters.
  std::uint64_t picture(BlinkPhase phase) {
    if (screen == nullptr) {
      return 0;
    }
    const std::uint64_t change = screen->change_count();
    if (change != blink_checked_change) {
      blinking = screen->mode() == ScreenMode::text && has_blinking_cells(*screen);
      blink_checked_change = change;
    }
    return change * 2 + (blinking && phase == BlinkPhase::hidden ? 1 : 0);
  }

  void present_if_due() {
    if (!window.is_open()) {
      return;
    }
    const double now = now_ms();
    const BlinkPhase phase = blink_phase_at(static_cast<std::int64_t>(now));
    const std::uint64_t shown = picture(phase);
    if (throttle.due(now, shown)) {
      window.present(screen, phase);
      throttle.presented(now, shown);
      if (report_first_frame) {
        report_first_frame = false;
        timespec clock{};
        clock_gettime(CLOCK_REALTIME, &clock);
        std::fprintf(stderr, "first frame at %lld.%09ld\n", static_cast<long long>(clock.tv_sec),
                     clock.tv_nsec);
      }
    }
    if (title_changes_ms && now >= *title_changes_ms) {
      update_title(now);
    }
  }

  // Keeps the window alive wherever the program polls or waits; ends the program at once
  // when the window has been closed.
  void keep_alive() {
    if (!window.is_open()) {
      return;
    }
    const bool pump_due =
        !last_pump ||
        std::chrono::duration<double, std::milli>(Clock::now() - *last_pump).count() >=
            kPumpIntervalMs;
    if (pump_due && !pump_events()) {
      throw ProgramExit{0};
    }
    if (quit_requested) {
      throw ProgramExit{0};
    }
    present_if_due();
  }

  void shut_down() {
    audio.close();
    audio_opened = false;
    window.close();
    SDL_Quit();
  }
};

SdlPlatform::SdlPlatform(LinkPortOpener port_opener)
    : state_(std::make_unique<State>()), port_opener_(std::move(port_opener)) {
  // SDL's own log lines are not for the player; failures reach the program as results.
  SDL_LogSetOutputFunction(&discard_log_message, nullptr);
}

SdlPlatform::~SdlPlatform() {
  try {
    close_link_port();
  } catch (...) {  // NOLINT(bugprone-empty-catch): a failing hang-up must not stop the exit
  }
  state_->shut_down();
}

void SdlPlatform::pump() {
  state_->keep_alive();
  state_->audio.rest_if_quiet();
  service_link_port();
}

double SdlPlatform::elapsed_ms() {
  return state_->now_ms();
}

std::unique_ptr<LinkPort> SdlPlatform::make_link_port(int number) {
  if (!port_opener_) {
    throw ProgramError(kDeviceUnavailable, "NO LINK PORT " + std::to_string(number));
  }
  return port_opener_(number, port_clock());
}

void SdlPlatform::attach_screen(const Screen& screen) {
  state_->screen = &screen;
}

void SdlPlatform::open_display() {
  State& state = *state_;
  if (state.window.is_open()) {
    return;
  }
  if (state.display_failed) {
    throw ProgramError(kIllegalFunction, "NO GRAPHICS DISPLAY");
  }
  std::optional<std::string_view> handed_over;
  if (const char* text = std::getenv(kWindowPlacementVariable)) {
    handed_over = text;
  }
  try {
    state.window.open(program_name(), handed_over);
  } catch (const ProgramError&) {
    state.display_failed = true;
    // Without any graphics display the error trap's message is the whole story.
    if (const std::string& reason = state.window.failure_reason(); !reason.empty()) {
      std::fprintf(stderr, "The window could not be opened: %s\n", reason.c_str());
    }
    throw;
  }
  state.shown_title = program_name();
  state.update_title(state.now_ms());
  state.throttle.set_refresh_interval(state.window.refresh_interval_ms());
  state.throttle.invalidate();
  state.last_pump.reset();
  if (!state.audio_opened) {
    state.audio.open();  // without a device the tones keep their time on the wall clock
    state.audio_opened = true;
  }
}

bool SdlPlatform::display_open() const {
  return state_->window.is_open();
}

std::string SdlPlatform::read_key() {
  pump();
  if (!state_->keys.empty()) {
    return state_->keys.pop();
  }
  std::this_thread::sleep_for(kPollPause);
  return {};
}

TimeOfDay SdlPlatform::time_of_day() {
  pump();
  return local_time_of_day();
}

void SdlPlatform::idle() {
  pump();
  std::this_thread::sleep_for(kPollPause);
}

void SdlPlatform::queue_tone(int frequency_hz, float duration_ticks) {
  state_->audio.queue_tone(frequency_hz, duration_ticks, [this] { pump(); });
}

void SdlPlatform::wait_for_tones() {
  state_->audio.wait_until_drained([this] { pump(); });
}

void SdlPlatform::start_program(std::string_view name) {
  State& state = *state_;
  exec_program(name, [&state] {
    if (state.window.is_open()) {
      setenv(kWindowPlacementVariable, format_window_placement(state.window.placement()).c_str(),
             1);
    }
    state.shut_down();
    // Should the exec fail, the error report opens a fresh window where this one was.
    state.display_failed = false;
    state.last_pump.reset();
  });
}

void SdlPlatform::show_last_words(const Screen& screen) {
  State& state = *state_;
  if (!state.window.is_open()) {
    const std::string text = terminal_text(screen, isatty(STDOUT_FILENO) != 0);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return;
  }
  std::fputs(terminal_text(screen, false).c_str(), stderr);
  std::fflush(stderr);
  // Only a key pressed from now on ends the wait; one typed earlier was meant for something else.
  state.keys.clear();
  state.title.set_waiting_for_key(true);
  state.update_title(state.now_ms());
  const std::uint64_t pressed_before = state.keys_pressed;
  while (state.pump_events()) {
    state.present_if_due();
    state.audio.rest_if_quiet();
    if (state.keys_pressed != pressed_before) {
      state.keys.clear();
      break;
    }
    std::this_thread::sleep_for(kPollPause);
  }
  state.title.set_waiting_for_key(false);
  state.update_title(state.now_ms());
}

void SdlPlatform::show_status(std::string_view message) {
  state_->title.set_status(message);
  state_->update_title(state_->now_ms());
}

}  // namespace vesk
