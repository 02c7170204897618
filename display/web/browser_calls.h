#pragma once
// The page's side of the browser backend, written in JavaScript (web_platform_library.js): the
// canvas, the keyboard, Web Audio, the tab's title and the line under the canvas. Each call
// returns at once; none waits.

#include <cstdint>

extern "C" {

// Finds the page's canvas, line and fullscreen button and starts listening to the keyboard.
void vesk_web_set_up();
// Gives the browser its turn until a key goes down, the page changes size, something is
// asked of the page or the page hears news from elsewhere (a socket's), or for `milliseconds`
// at most, even while the page is hidden and the browser slows its timers down. The one call
// that waits (through Asyncify).
void vesk_web_rest(int milliseconds);

// --- Picture. ---
// The canvas's size in device pixels; true when it changed since the last call.
bool vesk_web_canvas_changed(int* width, int* height);
// Shows `rgba` (width × height) in the canvas: enlarged `factor` times by nearest neighbour,
// then linearly to the target rectangle, on black.
void vesk_web_present(const std::uint8_t* rgba, int width, int height, int target_x, int target_y,
                      int target_width, int target_height, int factor);
void vesk_web_set_title(const char* title);
// Whether a call is up (`answered`: it came to this page): leaving the page then asks first,
// and a call that comes to a hidden page blinks its tab's title and, where the player allowed
// it, says so in a notification.
void vesk_web_note_call(bool in_call, bool answered);
// The line under the canvas; "" hides it.
void vesk_web_set_line(const char* text);
// Offers the picture as a PNG download named `name`.
void vesk_web_offer_png(const std::uint8_t* rgba, int width, int height, const char* name);
// How many screenshots (F12) were asked for since the last call.
int vesk_web_take_screenshot_requests();

// --- Keys. ---
// The oldest key that went down, if any: its KeyboardEvent.key and .code, and its modifiers
// (kBrowserShift | ...); -1 when none waits.
int vesk_web_take_key(char* key, int key_size, char* code, int code_size);

// --- Sound. ---
// 0 before the first key or click (or without Web Audio), 1 while the sound runs, 2 while the
// browser holds it suspended.
int vesk_web_audio_state();
int vesk_web_audio_rate_hz();
// The sound's clock, in samples since it began.
double vesk_web_audio_now_samples();
// Plays `count` samples from sample `start` on.
void vesk_web_audio_play(const float* samples, int count, double start);
// Stops everything handed over to play and not yet sounded.
void vesk_web_audio_cut_off();

// --- Test hooks (window.veskaronTest). ---
// The time of day a test fixed since the last call: true and the time, else false.
bool vesk_web_take_fixed_clock(int* hours, int* minutes, int* seconds);
// True when a test asked for the screen since the last call.
bool vesk_web_take_screen_request();
void vesk_web_deliver_screen(const std::uint8_t* rgba, int width, int height);
void vesk_web_note_program(const char* name);
void vesk_web_note_tone(int frequency_hz, double duration_ticks);
// The keys the running program has read, the polls since the last that found none, and the
// bytes of the last key text it read.
void vesk_web_note_keys(double keys_taken, double empty_polls, const char* last_key,
                        int last_key_size);
void vesk_web_note_first_frame();
}

namespace vesk {

inline constexpr int kBrowserShift = 1;
inline constexpr int kBrowserControl = 2;
inline constexpr int kBrowserLeftAlt = 4;
inline constexpr int kBrowserRightAlt = 8;
inline constexpr int kBrowserAltGraph = 16;

}  // namespace vesk
