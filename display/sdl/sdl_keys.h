#pragma once
// From SDL's key events to the key press the translator takes (display/key_mapping.h): named
// keys by their SDL key code, the character the layout puts on the key by its key code, and
// the key's place by its scan code, which SDL gives by position whatever the layout. Plain
// numbers here, SDL_Keysym's fields, so that the mapping can be checked without SDL's headers.

#include <cstdint>

#include "display/key_mapping.h"

namespace vesk {

// `key_code`, `scan_code` and `modifiers` are an SDL_Keysym's `sym`, `scancode` and `mod`.
KeyPress key_press_of_sdl_key(std::int32_t key_code, int scan_code, std::uint16_t modifiers);

}  // namespace vesk
