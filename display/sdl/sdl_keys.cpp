/*
 * Translates one SDL key event, given as plain numbers, into a KeyPress. The key code yields the
 * named key and the character, the scan code yields the place, and the modifier bits yield the
 * flags and decide how the keypad reads. Each part is worked out on its own, so a press may carry
 * several of them or none, and no state is kept between calls.
 */
#include "display/sdl/sdl_keys.h"

#include <SDL.h>

#include <optional>

namespace vesk {
namespace {

// Keys that mean the same whatever Num Lock says are matched first, keypad Enter among them; only
// the keypad's digits and period depend on `num_lock`.
std::optional<NamedKey> named_key_for(SDL_Keycode key, bool num_lock) {
  switch (key) {
    case SDLK_ESCAPE:
      return NamedKey::escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return NamedKey::enter;
    case SDLK_BACKSPACE:
      return NamedKey::backspace;
    case SDLK_TAB:
      return NamedKey::tab;
    case SDLK_UP:
      return NamedKey::up;
    case SDLK_DOWN:
      return NamedKey::down;
    case SDLK_LEFT:
      return NamedKey::left;
    case SDLK_RIGHT:
      return NamedKey::right;
    case SDLK_HOME:
      return NamedKey::home;
    case SDLK_END:
      return NamedKey::end;
    case SDLK_PAGEUP:
      return NamedKey::page_up;
    case SDLK_PAGEDOWN:
      return NamedKey::page_down;
    case SDLK_INSERT:
      return NamedKey::insert;
    case SDLK_DELETE:
      return NamedKey::delete_key;
    case SDLK_F1:
      return NamedKey::f1;
    case SDLK_F2:
      return NamedKey::f2;
    case SDLK_F3:
      return NamedKey::f3;
    case SDLK_F4:
      return NamedKey::f4;
    case SDLK_F5:
      return NamedKey::f5;
    case SDLK_F6:
      return NamedKey::f6;
    case SDLK_F7:
      return NamedKey::f7;
    case SDLK_F8:
      return NamedKey::f8;
    case SDLK_F9:
      return NamedKey::f9;
    case SDLK_F10:
      return NamedKey::f10;
    default:
      break;
  }
  if (num_lock) {
    return std::nullopt;  // the keypad types digits, which arrive as text
  }
  // With Num Lock off the keypad is the cursor block, as on the PC.
  switch (key) {
    case SDLK_KP_8:
      return NamedKey::up;
    case SDLK_KP_2:
      return NamedKey::down;
    case SDLK_KP_4:
      return NamedKey::left;
    case SDLK_KP_6:
      return NamedKey::right;
    case SDLK_KP_7:
      return NamedKey::home;
    case SDLK_KP_1:
      return NamedKey::end;
    case SDLK_KP_9:
      return NamedKey::page_up;
    case SDLK_KP_3:
      return NamedKey::page_down;
    case SDLK_KP_0:
      return NamedKey::insert;
    case SDLK_KP_PERIOD:
      return NamedKey::delete_key;
    // Keypad 5 ends here too, having no cursor meaning.
    default:
      return std::nullopt;
  }
}

// Where the key sits, by what a US keyboard has there: SDL's scan codes go by place.
char place_of(SDL_Scancode scan_code) {
  // SDL numbers the letters consecutively, so the offset from A is the letter: on a French layout
  // the key labelled A has the scan code of Q, 16 past A, and gives 'q'.
  if (scan_code >= SDL_SCANCODE_A && scan_code <= SDL_SCANCODE_Z) {
    return static_cast<char>('a' + (scan_code - SDL_SCANCODE_A));
  }
  if (scan_code >= SDL_SCANCODE_1 && scan_code <= SDL_SCANCODE_9) {
    return static_cast<char>('1' + (scan_code - SDL_SCANCODE_1));
  }
  // SDL puts 0 after 9, outside the run above; '\0' stands for a key that is neither letter nor
  // digit.
  return scan_code == SDL_SCANCODE_0 ? '0' : '\0';
}

}  // namespace

KeyPress key_press_of_sdl_key(std::int32_t key_code, int scan_code, std::uint16_t modifiers) {
  SDL_Keysym key{};
  key.sym = key_code;
  key.scancode = static_cast<SDL_Scancode>(scan_code);
  key.mod = modifiers;
  KeyPress press;
  // KMOD_NUM is the lock's state, not the key being held.
  press.named = named_key_for(key.sym, (key.mod & KMOD_NUM) != 0);
  // Printable keys' codes are the characters the layout puts on them.
  if ((key.sym & SDLK_SCANCODE_MASK) == 0 && key.sym >= ' ') {
    // Codes with the mask bit, such as the arrows, and control codes, such as Enter's 13, don't
    // get here.
    press.character = static_cast<char32_t>(key.sym);
  }
  press.place = place_of(key.scancode);
  // The shift and control masks cover both sides, so either key sets the flag; the two Alts stay
  // apart.
  press.modifiers.shift = (key.mod & KMOD_SHIFT) != 0;
  press.modifiers.control = (key.mod & KMOD_CTRL) != 0;
  press.modifiers.left_alt = (key.mod & KMOD_LALT) != 0;
  press.modifiers.right_alt = (key.mod & KMOD_RALT) != 0;
  press.modifiers.alt_graph = (key.mod & KMOD_MODE) != 0;
  return press;
}

}  // namespace vesk
