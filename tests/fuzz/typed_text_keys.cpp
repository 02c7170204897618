// Typed text as the window system hands it over, in UTF-8 that may be broken anywhere, to the
// key texts the programs read. Input: the typed text.
//
// Always: every key text is one printable code page 437 byte (never a control character, which
// could pass for Esc, Enter or Backspace); never more keys than characters; each byte shows the
// character it was typed as, so its text read back as typed text gives the same keys; well-formed
// UTF-8 decodes and encodes back to itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/code_page_437.h"
#include "display/key_mapping.h"
#include "display/utf8_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool printable_byte(std::uint8_t byte) {
  return (byte >= 32 && byte <= 126) || byte >= 128;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed = vesk::fuzzing::input_text(data, size);

  const std::u32string characters = vesk::decode_utf8(typed);
  VESK_FUZZ_CHECK(characters.size() <= typed.size());
  std::string encoded;
  for (char32_t character : characters) {
    VESK_FUZZ_CHECK(character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF));
    vesk::append_utf8(encoded, character);
  }
  VESK_FUZZ_CHECK(vesk::decode_utf8(encoded) == characters);
  if (characters.find(kReplacement) == std::u32string::npos) {
    VESK_FUZZ_CHECK(encoded == typed);
  }

  const std::vector<std::string> keys = vesk::key_texts_for_typed_text(typed);
  VESK_FUZZ_CHECK(keys.size() <= characters.size());
  std::string bytes;
  for (const std::string& key : keys) {
    VESK_FUZZ_CHECK(key.size() == 1);
    const auto byte = static_cast<std::uint8_t>(key.front());
    VESK_FUZZ_CHECK(printable_byte(byte));
    VESK_FUZZ_CHECK(vesk::typed_character_to_cp437(vesk::cp437_to_unicode(byte)) == byte);
    bytes += key;
  }
  VESK_FUZZ_CHECK(vesk::key_texts_for_typed_text(vesk::cp437_to_utf8(bytes)) == keys);
  return 0;
}
