#include "game/ship_data.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "display/errors.h"
#include "display/program_files.h"
#include "game/number_value.h"

namespace vesk {
namespace {

// No entry needs more than a few dozen characters; a longer field is kept only this far, so
// that a damaged file cannot make one field take all memory.
constexpr std::size_t kLongestField = 255;

// The coordinates the screen takes are 16-bit; a number beyond that is held at the end of the
// range, so that no picture line runs on for millions of pixels.
constexpr double kLargestCoordinate = 32767.0;

std::string not_found_message() {
  return std::string(kShipDataName) + " NOT FOUND";
}

// Reads the next field: leading blanks are skipped, and the field ends at a comma, at CR LF,
// at a bare LF or CR, or at the end of the file. Returns false when the file has no field left.
bool read_field(std::istream& input, std::string& field) {
  field.clear();
  int character = input.get();
  while (character == ' ') {
    character = input.get();
  }
  if (character == std::char_traits<char>::eof()) {
    return false;
  }
  while (character != std::char_traits<char>::eof() && character != ',' && character != '\n' &&
         character != '\r') {
    if (field.size() < kLongestField) {
      field.push_back(static_cast<char>(character));
    }
    character = input.get();
  }
  if (character == '\r' && input.peek() == '\n') {
    input.get();
  }
  return true;
}

ShipPictureTables read_tables(std::istream& input) {
  // Every field starts empty either way; clang 14 crashes compiling `tables{}` as C++20.
  ShipPictureTables tables;
  std::string field;
  for (int table = 0; table < kShipPictureTables; ++table) {
    for (int square : ship_table_start_squares(table)) {
      if (!read_field(input, field)) {
        throw ProgramError(kInputPastEnd, std::string(kShipDataName) + " ENDS TOO EARLY");
      }
      tables[table][square] = field;
    }
  }
  return tables;
}

// A number of the data file as a coordinate: its leading number, held within 16 bits.
float coordinate_number(std::string_view text) {
  const double value = std::clamp(leading_number(text), -kLargestCoordinate, kLargestCoordinate);
  return static_cast<float>(value);
}

}  // namespace

int ship_table_number(int ship_class, bool along_row) {
  return 2 * ship_class + (along_row ? 1 : 0);
}

std::vector<int> ship_table_start_squares(int table) {
  const int length = kShipClasses[table / 2].length;
  const bool along_row = table % 2 == 1;
  std::vector<int> squares;
  if (along_row) {
    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column <= 10 - length; ++column) {
        squares.push_back(10 * row + column);
      }
    }
  } else {
    for (int square = 0; square < 10 * (11 - length); ++square) {
      squares.push_back(square);
    }
  }
  return squares;
}

ShipPictureTables parse_ship_data(std::string_view content) {
  std::istringstream input{std::string(content)};
  return read_tables(input);
}

ShipPictureTables read_ship_data(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) {
    throw ProgramError(kFileNotFound, not_found_message());
  }
  return read_tables(input);
}

ShipPictureTables read_ship_data() {
  const auto path = find_data_file(kShipDataName);
  if (!path) {
    throw ProgramError(kFileNotFound, not_found_message());
  }
  return read_ship_data(*path);
}

PictureNumbers picture_numbers(std::string_view entry, bool along_row) {
  std::array<float, 5> values{};
  const std::size_t wanted = along_row ? 4 : 5;
  std::size_t part_start = 0;
  for (std::size_t part = 0; part < wanted && part_start <= entry.size(); ++part) {
    std::size_t part_end = entry.find(' ', part_start);
    if (part_end == std::string_view::npos) {
      part_end = entry.size();
    }
    values[part] = coordinate_number(entry.substr(part_start, part_end - part_start));
    part_start = part_end + 1;
  }
  PictureNumbers numbers;
  numbers.x1 = values[0];
  numbers.y1 = values[1];
  numbers.x2 = values[2];
  numbers.y2 = values[3];
  numbers.s = values[4];
  return numbers;
}

}  // namespace vesk
