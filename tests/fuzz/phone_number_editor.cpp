// The phone-number prompt of the two-player program, on the headless platform. Input: the
// keys, one byte each, except that a 0 byte and the byte after it are one extended key; Enter
// follows the last. The echo starts where the prompt leaves it, row 16, column 45.
//
// Always: the editor ends at the first Enter with the line, or at an Esc before it with none;
// the line holds at most 259 printable ASCII characters; the screen shows exactly that line
// in white at the prompt and nothing anywhere else.

#include "link/phone_number_editor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/headless/headless_platform.h"
#include "display/key_buffer.h"
#include "display/machine.h"
#include "display/palette.h"
#include "display/screen.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int kEchoRow = 16;
constexpr int kEchoColumn = 45;

std::vector<std::string> keys_of(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> keys;
  for (std::size_t index = 0; index < size; ++index) {
    if (data[index] == 0 && index + 1 < size) {
      keys.push_back(vesk::extended_key(data[++index]));
    } else {
      keys.emplace_back(1, static_cast<char>(data[index]));
    }
  }
  keys.emplace_back("\r");
  return keys;
}

// Whether the editor must give up: an Esc comes before the first Enter.
bool abandoned(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (key == "\r") {
      return false;
    }
    if (key == "\x1b") {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> keys = keys_of(data, size);
  vesk::HeadlessPlatform platform;
  for (const std::string& key : keys) {
    platform.press(key);
  }
  vesk::Machine machine{platform};
  machine.set_screen_mode(0);
  machine.set_text_width(vesk::kTextColumns);
  machine.screen.set_colour(vesk::kWhite);
  machine.screen.locate(kEchoRow, kEchoColumn);

  const std::optional<std::string> line = vesk::read_phone_number(machine);
  VESK_FUZZ_CHECK(line.has_value() == !abandoned(keys));
  const std::string shown = line.value_or("");
  VESK_FUZZ_CHECK(shown.size() <= vesk::kPhoneNumberLength);
  for (char character : shown) {
    VESK_FUZZ_CHECK(character >= 32 && character <= 126);
  }
  if (!line) {
    return 0;  // what was typed before the Esc stays on the screen: the caller redraws it
  }
  const int echo_start = (kEchoRow - 1) * vesk::kTextColumns + (kEchoColumn - 1);
  for (int index = 0; index < vesk::kTextColumns * vesk::kTextRows; ++index) {
    const vesk::TextCell& cell = machine.screen.cells()[index];
    const int echo_index = index - echo_start;
    const bool echoed = echo_index >= 0 && static_cast<std::size_t>(echo_index) < shown.size();
    // As bytes: a char of the text above 127 is negative, the cell's is not.
    VESK_FUZZ_CHECK(cell.character == static_cast<std::uint8_t>(echoed ? shown[echo_index] : ' '));
    if (echoed) {
      VESK_FUZZ_CHECK(cell.foreground == vesk::kWhite && cell.background == 0);
    }
  }
  return 0;
}
