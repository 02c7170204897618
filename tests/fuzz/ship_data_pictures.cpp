// VESKARON.DAT as it may come: the fuzz bytes are the file, read from a file and from text. A
// file that reads is drawn, every picture of its ten tables on a fresh battle screen, as the
// fleet placement would draw it.
//
// Always: the file and the text read alike; a short file is error 62 and nothing else; a field
// keeps at most 255 characters, never its separator nor a leading blank; squares where a ship does
// not fit stay empty; the picture numbers stay within the screen's 16-bit coordinates; drawing ends
// and keeps the palette's colours.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "display/errors.h"
#include "display/screen.h"
#include "game/battle_screen.h"
#include "game/game_state.h"
#include "game/ship_data.h"
#include "game/ship_pictures.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr std::size_t kLongestField = 255;
constexpr float kLargestCoordinate = 32767.0F;

const vesk::Screen& fresh_battle_screen() {
  static const vesk::Screen screen = [] {
    vesk::Screen drawn;
    drawn.set_mode(vesk::ScreenMode::graphics);
    vesk::GameState state;
    state.skill_level = '3';
    vesk::draw_battle_screen_background(drawn, state);
    vesk::complete_battle_screen(drawn, state);
    return drawn;
  }();
  return screen;
}

bool within_coordinates(float number) {
  return std::isfinite(number) && std::fabs(number) <= kLargestCoordinate;
}

void check_field(const std::string& field) {
  VESK_FUZZ_CHECK(field.size() <= kLongestField);
  VESK_FUZZ_CHECK(field.find_first_of(",\r\n") == std::string::npos);
  VESK_FUZZ_CHECK(field.empty() || field.front() != ' ');
}

// The tables, or the error number, that reading gives.
struct Reading {
  vesk::ShipPictureTables tables;
  int error = 0;
  bool operator==(const Reading&) const = default;
};

template <typename Read>
Reading reading(Read read) {
  Reading result;
  try {
    result.tables = read();
  } catch (const vesk::ProgramError& error) {
    result.error = error.number();
  }
  return result;
}

// The same bytes read from a file, as the programs read it.
Reading reading_from_file(std::string_view content) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vesk-fuzz-" + std::to_string(::getpid()) + ".DAT");
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  Reading result = reading([&] { return vesk::read_ship_data(path); });
  std::filesystem::remove(path);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content = vesk::fuzzing::input_text(data, size);
  const Reading from_text = reading([&] { return vesk::parse_ship_data(content); });
  VESK_FUZZ_CHECK(reading_from_file(content) == from_text);
  if (from_text.error != 0) {
    VESK_FUZZ_CHECK(from_text.error == vesk::kInputPastEnd);
    return 0;
  }
  const vesk::ShipPictureTables& tables = from_text.tables;
  // Every field takes at least one byte.
  VESK_FUZZ_CHECK(size >= static_cast<std::size_t>(vesk::kShipDataFields));

  vesk::Screen screen = fresh_battle_screen();
  for (int table = 0; table < vesk::kShipPictureTables; ++table) {
    const int ship_class = table / 2;
    const bool along_row = table % 2 == 1;
    const std::vector<int> starts = vesk::ship_table_start_squares(table);
    std::vector<bool> used(100, false);
    for (int square : starts) {
      used[square] = true;
    }
    for (int square = 0; square < 100; ++square) {
      const std::string& field = tables[table][square];
      check_field(field);
      if (!used[square]) {
        VESK_FUZZ_CHECK(field.empty());
        continue;
      }
      const vesk::PictureNumbers numbers = vesk::picture_numbers(field, along_row);
      VESK_FUZZ_CHECK(within_coordinates(numbers.x1) && within_coordinates(numbers.y1) &&
                      within_coordinates(numbers.x2) && within_coordinates(numbers.y2) &&
                      within_coordinates(numbers.s));
      if (along_row) {
        VESK_FUZZ_CHECK(numbers.s == 0);
        vesk::draw_along_row_picture(screen, ship_class, numbers);
      } else {
        vesk::draw_down_column_picture(screen, ship_class, numbers);
      }
    }
  }
  for (std::uint8_t colour : screen.pixels()) {
    VESK_FUZZ_CHECK(colour <= 15);
  }
  return 0;
}
