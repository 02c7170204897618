#include "display/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesk {
namespace {

using namespace std::string_literals;

// SDL's own numbers (its scan codes are the USB keyboard usage ids; its key codes for
// printable keys are the characters), written out since only the SDL backend includes SDL.
constexpr int kScanCodeA = 4;
constexpr int kScanCodeQ = 20;
constexpr int kScanCode1 = 30;
constexpr int kScanCode2 = 31;
constexpr int kScanCode0 = 39;
constexpr int kScanCodeSemicolon = 51;
constexpr std::uint16_t kLeftShift = 0x0001;
constexpr std::uint16_t kLeftAlt = 0x0100;

struct SdlKeyCase {
  const char* what;
  std::int32_t key_code;
  int scan_code;
  std::uint16_t modifiers;
  std::optional<std::string> typed;  // the text input event that follows, as UTF-8
  std::vector<std::string> keys;
};

// SDL reports a key by the layout's character (its key code) and by its place (its scan
// code, except on the number row, which it always reports as digits); the desktop then gives
// the same key texts as the page, AZERTY's number row included.
TEST(SdlKeys, GiveDigitsOnTheNumberRowAndLettersByLabel) {
  const SdlKeyCase cases[] = {
      {"a US digit", '1', kScanCode1, 0, "1", {"1"}},
      {"AZERTY's 1 key", '&', kScanCode1, 0, "&", {"1"}},
      // SDL gives the number row's keys their digits' key codes on every layout; the text
      // they type is the layout's.
      {"AZERTY's 3 key as SDL reports it", '3', kScanCode1 + 2, 0, "\"", {"3"}},
      {"AZERTY's 2 key", 0xE9, kScanCode2, 0, "\xC3\xA9", {"2"}},
      {"AZERTY's 0 key", 0xE0, kScanCode0, 0, "\xC3\xA0", {"0"}},
      {"AZERTY's 1 key with Shift", '&', kScanCode1, kLeftShift, "1", {"1"}},
      {"a US 1 key with Shift", '1', kScanCode1, kLeftShift, "!", {"!"}},
      {"AZERTY's 1 key with Alt", '&', kScanCode1, kLeftAlt, "&", {"\0"s + char(120)}},
      {"AZERTY's A, where a US keyboard has Q", 'a', kScanCodeQ, 0, "a", {"a"}},
      {"AZERTY's Q, where a US keyboard has A", 'q', kScanCodeA, 0, "q", {"q"}},
      {"an accented letter off the number row", 0xE9, kScanCodeSemicolon, 0, "\xC3\xA9", {"\x82"}},
  };
  for (const SdlKeyCase& test : cases) {
    SCOPED_TRACE(test.what);
    KeyTranslator translator;
    std::vector<std::string> keys =
        translator.key_down(key_press_of_sdl_key(test.key_code, test.scan_code, test.modifiers));
    if (test.typed) {
      for (std::string& key : translator.text_typed(*test.typed)) {
        keys.push_back(std::move(key));
      }
    }
    EXPECT_EQ(keys, test.keys);
  }
}

}  // namespace
}  // namespace vesk
