#include "display/web/web_platform.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>

#include "display/errors.h"
#include "display/key_buffer.h"
#include "display/key_mapping.h"
#include "display/local_time.h"
#include "display/presentation_geometry.h"
#include "display/refresh_throttle.h"
#include "display/screenshot_names.h"
#include "display/stepped_clock.h"
#include "display/terminal_text.h"
#include "display/text_screen_image.h"
#include "display/web/browser_calls.h"
#include "display/web/browser_keys.h"
#include "display/web/web_audio.h"
#include "display/window_title.h"

namespace vesk {
namespace {

using Clock = std::chrono::steady_clock;

// A poll that finds no key gives the browser this long: loops still come round about every
// 5 ms, and a page waiting at a prompt costs little.
constexpr int kPollPauseMs = 4;
// A prompt that has found no key for this many polls, with nothing else going on (no sound, no
// link port, nothing blinking), rests: its polls come round every kRestingPollMs, or at once
// when a key goes down, so that a page waiting at a prompt costs the browser next to nothing.
constexpr double kPollsBeforeRest = 250;
constexpr int kRestingPollMs = 20;
// With the clock fixed by a test, the time of day moves only as it is read, so a wait for it to
// change need not sleep; the browser still gets its turn this often.
constexpr double kFixedClockTurnMs = 10.0;
// Keys typed for the player wait for this many polls of the prompt, so that it has been drawn.
constexpr double kPollsBeforeTypingForPlayer = 3;
constexpr const char* kEndedNotice = "the program has ended";
constexpr const char* kLineLost = "the connection is lost";
constexpr const char* kRestartLine = "The program has ended; press a key to start again";

// The picture in the byte order a canvas takes: red, green, blue, opaque.
std::vector<std::uint8_t> rgba_of(const RgbImage& image) {
  std::vector<std::uint8_t> rgba(image.pixels.size() * 4);
  std::uint8_t* out = rgba.data();
  for (const Rgb& pixel : image.pixels) {
    out[0] = pixel.red;
    out[1] = pixel.green;
    out[2] = pixel.blue;
    out[3] = 255;
    out += 4;
  }
  return rgba;
}

std::optional<BrowserKeyEvent> take_browser_key() {
  std::array<char, 64> key{};
  std::array<char, 64> code{};
  const int flags = vesk_web_take_key(key.data(), static_cast<int>(key.size()), code.data(),
                                      static_cast<int>(code.size()));
  if (flags < 0) {
    return std::nullopt;
  }
  BrowserKeyEvent event;
  event.key = key.data();
  event.code = code.data();
  event.shift = (flags & kBrowserShift) != 0;
  event.control = (flags & kBrowserControl) != 0;
  event.left_alt = (flags & kBrowserLeftAlt) != 0;
  event.right_alt = (flags & kBrowserRightAlt) != 0;
  event.alt_graph = (flags & kBrowserAltGraph) != 0;
  return event;
}

}  // namespace

struct WebPlatform::State {
  explicit State(QueueClock queue_clock) : audio(std::move(queue_clock)) {}

  const Screen* screen = nullptr;
  bool display_opened = false;
  KeyBuffer keys;
  KeyTranslator translator;
  std::string program_name = "VESKARON";
  WindowTitle title{program_name};
  std::string shown_title;
  std::optional<double> title_changes_ms;
  RefreshThrottle throttle{1000.0 / 60.0};
  WebAudio audio;
  Clock::time_point started = Clock::now();
  Clock::time_point last_turn = Clock::now();
  std::optional<SteppedClock> fixed_clock;
  int canvas_width = 0;
  int canvas_height = 0;
  int screenshots_offered = 0;
  bool first_frame_shown = false;
  std::uint64_t keys_pressed = 0;  // every key text produced, kept or dropped
  double keys_taken = 0;
  double empty_polls = 0;
  std::uint64_t blink_checked_change = ~std::uint64_t{0};
  bool blinking = false;
  std::vector<KeyForPlayer> keys_for_player;  // in typing order
  std::string typing_notice;
  std::string line;
  std::function<void(std::string_view)> status_listener;
  bool in_call = false;
  bool line_lost_told = false;

  void set_line(std::string text) {
    if (text != line) {
      line = std::move(text);
      vesk_web_set_line(line.c_str());
    }
  }

  // The keys typed for the player are over: their notice goes, unless something replaced it.
  void stop_typing_for_player() {
    keys_for_player.clear();
    if (!typing_notice.empty() && line == typing_notice) {
      set_line("");
    }
    typing_notice.clear();
  }

  double now_ms() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  }

  void update_title(double now) {
    const std::string text = title.text(now);
    if (text != shown_title) {
      vesk_web_set_title(text.c_str());
      shown_title = text;
    }
    title_changes_ms = title.notice_ends_ms(now);
  }

  void take_keys() {
    while (const auto event = take_browser_key()) {
      if (!keys_for_player.empty()) {
        stop_typing_for_player();  // the player takes over
      }
      for (std::string& text : key_texts_of(translator, *event)) {
        ++keys_pressed;
        keys.push(std::move(text));
      }
    }
  }

  // What the canvas would show: the screen's changes, and the blink phase where it matters.
  std::uint64_t picture(BlinkPhase phase) {
    const std::uint64_t change = screen->change_count();
    if (change != blink_checked_change) {
      blinking = screen->mode() == ScreenMode::text && has_blinking_cells(*screen);
      blink_checked_change = change;
    }
    return change * 2 + (blinking && phase == BlinkPhase::hidden ? 1 : 0);
  }

  RgbImage image_of(BlinkPhase phase) const {
    if (screen->mode() == ScreenMode::graphics) {
      return graphics_image(*screen);
    }
    return text_screen_image(*screen, text_screen_font(), phase);
  }

  void present_if_due() {
    if (vesk_web_canvas_changed(&canvas_width, &canvas_height)) {
      throttle.invalidate();
    }
    if (screen == nullptr || !display_opened) {
      return;
    }
    const double now = now_ms();
    const BlinkPhase phase = blink_phase_at(static_cast<std::int64_t>(now));
    const std::uint64_t shown = picture(phase);
    if (!throttle.due(now, shown)) {
      return;
    }
    const RgbImage image = image_of(phase);
    const Presentation where =
        presentation_for(canvas_width, canvas_height, image.width, image.height);
    const std::vector<std::uint8_t> rgba = rgba_of(image);
    vesk_web_present(rgba.data(), image.width, image.height, where.target.x, where.target.y,
                     where.target.width, where.target.height, where.factor);
    throttle.presented(now, shown);
    if (!first_frame_shown) {
      first_frame_shown = true;
      vesk_web_note_first_frame();
    }
  }

  // F12: the screen at its native size, as the desktop saves it, offered as a download.
  void offer_screenshots() {
    for (int request = vesk_web_take_screenshot_requests(); request > 0; --request) {
      if (screen == nullptr || screenshots_offered >= kLastScreenshotNumber) {
        continue;
      }
      const RgbImage image = native_screen_image(*screen);
      const std::string name = screenshot_name(++screenshots_offered);
      vesk_web_offer_png(rgba_of(image).data(), image.width, image.height, name.c_str());
      const double now = now_ms();
      title.show_notice("offered " + name, now);
      update_title(now);
    }
  }

  void answer_tests() {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (vesk_web_take_fixed_clock(&hours, &minutes, &seconds)) {
      fixed_clock.emplace(TimeOfDay{hours, minutes, seconds, 0});
    }
    if (vesk_web_take_screen_request() && screen != nullptr) {
      const RgbImage image = native_screen_image(*screen);
      vesk_web_deliver_screen(rgba_of(image).data(), image.width, image.height);
    }
  }
};

WebPlatform::WebPlatform(WebProgramLookup has_program, WebLinkPortOpener port_opener)
    : has_program_(std::move(has_program)), port_opener_(std::move(port_opener)) {
  QueueClock queue_clock{
      [] { return Clock::now(); },
      [this](Clock::duration pause) {
        yield_to_browser(
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(pause).count()));
      }};
  state_ = std::make_unique<State>(std::move(queue_clock));
  vesk_web_set_up();
}

WebPlatform::~WebPlatform() {
  try {
    close_link_port();
  } catch (...) {  // NOLINT(bugprone-empty-catch): a failing hang-up must not stop the page
  }
}

void WebPlatform::pump() {
  State& state = *state_;
  state.answer_tests();
  state.take_keys();
  state.offer_screenshots();
  state.present_if_due();
  if (state.title_changes_ms && state.now_ms() >= *state.title_changes_ms) {
    state.update_title(state.now_ms());
  }
  state.audio.service();
  try {
    service_link_port();
  } catch (const LineLost&) {
    note_link_state();
    throw;
  }
  note_link_state();
}

void WebPlatform::note_link_state() {
  State& state = *state_;
  LinkPort* port = link_port();
  const bool dropped = port != nullptr && port->carrier_dropped();
  const bool in_call =
      port != nullptr && port->call_direction() != CallDirection::unknown && !dropped;
  if (in_call != state.in_call) {
    state.in_call = in_call;
    vesk_web_note_call(in_call, in_call && port->call_direction() == CallDirection::answered);
  }
  if (dropped && !state.line_lost_told) {
    state.line_lost_told = true;
    state.set_line(kLineLost);
  }
  if (port == nullptr) {
    state.line_lost_told = false;
  }
}

void WebPlatform::type_for_player(std::vector<KeyForPlayer> keys, std::string_view notice) {
  State& state = *state_;
  state.keys_for_player.assign(keys.begin(), keys.end());
  state.typing_notice = std::string(notice);
  state.set_line(state.typing_notice);
}

void WebPlatform::listen_to_status(std::function<void(std::string_view)> listener) {
  state_->status_listener = std::move(listener);
}

void WebPlatform::type_next_key_for_player() {
  State& state = *state_;
  if (state.keys_for_player.empty() || !state.keys.empty() ||
      state.empty_polls < kPollsBeforeTypingForPlayer ||
      state.keys_for_player.front().program != state.program_name) {
    return;
  }
  state.keys.push(std::move(state.keys_for_player.front().key));
  state.keys_for_player.erase(state.keys_for_player.begin());
  if (state.keys_for_player.empty()) {
    state.stop_typing_for_player();
  }
}

// Through the page's own rest, which whatever the page hears ends early (a key, a socket's
// news), so that a hidden page, whose timers the browser slows down, still answers at once.
void WebPlatform::yield_to_browser(int milliseconds) {
  state_->last_turn = Clock::now();
  vesk_web_rest(milliseconds > 0 ? milliseconds : 0);
}

void WebPlatform::begin_program(std::string_view name) {
  State& state = *state_;
  state.program_name = std::string(name);
  state.title = WindowTitle(state.program_name);
  state.shown_title.clear();
  state.update_title(state.now_ms());
  state.take_keys();
  state.keys.clear();
  state.translator = KeyTranslator{};
  state.keys_taken = 0;
  state.empty_polls = 0;
  vesk_web_note_keys(state.keys_taken, state.empty_polls, "", 0);
  state.throttle.invalidate();
  vesk_web_note_program(std::string(name).c_str());
}

void WebPlatform::end_program() {
  state_->audio.cut_off();
  try {
    close_link_port();
  } catch (...) {  // NOLINT(bugprone-empty-catch): the next program starts whatever the hang-up did
  }
}

void WebPlatform::wait_for_key_press() {
  State& state = *state_;
  // Only a key pressed from now on ends the wait; one typed earlier was meant for something else.
  state.take_keys();
  state.keys.clear();
  const std::uint64_t pressed_before = state.keys_pressed;
  while (state.keys_pressed == pressed_before) {
    pump();
    yield_to_browser(kPollPauseMs);
  }
  state.keys.clear();
}

void WebPlatform::wait_for_restart() {
  State& state = *state_;
  state.shown_title = state.program_name + " - " + kEndedNotice;
  vesk_web_set_title(state.shown_title.c_str());
  state.stop_typing_for_player();
  state.set_line(kRestartLine);
  wait_for_key_press();
  state.set_line("");
}

void WebPlatform::attach_screen(const Screen& screen) {
  state_->screen = &screen;
  state_->throttle.invalidate();
}

void WebPlatform::open_display() {
  state_->display_opened = true;
}

bool WebPlatform::display_open() const {
  return state_->display_opened;
}

std::string WebPlatform::read_key() {
  pump();
  State& state = *state_;
  type_next_key_for_player();
  if (!state.keys.empty()) {
    std::string key = state.keys.pop();
    ++state.keys_taken;
    state.empty_polls = 0;
    vesk_web_note_keys(state.keys_taken, state.empty_polls, key.data(),
                       static_cast<int>(key.size()));
    return key;
  }
  ++state.empty_polls;
  vesk_web_note_keys(state.keys_taken, state.empty_polls, nullptr, -1);
  const bool at_rest = state.empty_polls >= kPollsBeforeRest && link_port() == nullptr &&
                       state.audio.quiet() && !state.blinking && state.keys_for_player.empty();
  if (at_rest) {
    state.last_turn = Clock::now();
    vesk_web_rest(kRestingPollMs);
  } else {
    yield_to_browser(kPollPauseMs);
  }
  return {};
}

TimeOfDay WebPlatform::time_of_day() {
  pump();
  if (state_->fixed_clock) {
    return state_->fixed_clock->next_read();
  }
  return local_time_of_day();
}

void WebPlatform::idle() {
  pump();
  State& state = *state_;
  if (!state.fixed_clock) {
    yield_to_browser(kPollPauseMs);
    return;
  }
  const double since_turn_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - state.last_turn).count();
  if (since_turn_ms >= kFixedClockTurnMs) {
    yield_to_browser(0);
  }
}

void WebPlatform::queue_tone(int frequency_hz, float duration_ticks) {
  vesk_web_note_tone(frequency_hz, duration_ticks);
  state_->audio.queue_tone(frequency_hz, duration_ticks, [this] { pump(); });
}

void WebPlatform::wait_for_tones() {
  state_->audio.wait_until_drained([this] { pump(); });
}

void WebPlatform::start_program(std::string_view name) {
  if (!has_program_ || !has_program_(name)) {
    throw ProgramError(kFileNotFound, std::string(name) + " NOT FOUND");
  }
  throw ProgramHandOver{std::string(name)};
}

void WebPlatform::show_last_words(const Screen& screen) {
  State& state = *state_;
  std::fputs(terminal_text(screen, false).c_str(), stderr);
  std::fflush(stderr);
  if (!state.display_opened) {
    return;
  }
  state.title.set_waiting_for_key(true);
  state.update_title(state.now_ms());
  wait_for_key_press();
  state.title.set_waiting_for_key(false);
  state.update_title(state.now_ms());
}

double WebPlatform::elapsed_ms() {
  return state_->now_ms();
}

std::unique_ptr<LinkPort> WebPlatform::make_link_port(int number) {
  if (!port_opener_) {
    throw ProgramError(kDeviceUnavailable, "NO LINK PORT " + std::to_string(number));
  }
  return port_opener_(number, port_clock());
}

// The status goes under the canvas too, where a player reads it beside the game (a number
// to pass on, a call being made), with the tab's title often out of sight.
void WebPlatform::show_status(std::string_view message) {
  State& state = *state_;
  state.title.set_status(message);
  state.update_title(state.now_ms());
  state.set_line(std::string(message));
  if (state.status_listener) {
    state.status_listener(message);
  }
}

}  // namespace vesk
