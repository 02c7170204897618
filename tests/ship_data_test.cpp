#include "game/ship_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "display/errors.h"
#include "display/headless/headless_platform.h"
#include "game/ship_data_generator.h"
#include "game/vesksolo.h"
#include "tests/support/last_words.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

const std::filesystem::path kCheckedInData =
    std::filesystem::path(VESK_SOURCE_DIR) / "data" / "VESKARON.DAT";

// A file whose fields are their own ordinal numbers, "1" to `count`, each ended by `separator`.
std::string numbered_fields(int count, std::string_view separator = "\r\n") {
  std::string text;
  for (int field = 1; field <= count; ++field) {
    text += std::to_string(field);
    text += separator;
  }
  return text;
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

int error_number_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramError& error) {
    return error.number();
  }
  return 0;
}

TEST(ShipData, TablesFollowEachOtherInFileOrderByStartSquare) {
  // Given a file whose fields are numbered 1 to 800
  // When it is read
  const ShipPictureTables tables = parse_ship_data(numbered_fields(kShipDataFields));

  // Then the carrier's along-a-row table starts at field 61 and steps row by row
  EXPECT_EQ(tables[ship_table_number(0, true)][0], "61");   // row A, column 0
  EXPECT_EQ(tables[ship_table_number(0, true)][5], "66");   // row A, column 5
  EXPECT_EQ(tables[ship_table_number(0, true)][10], "67");  // row B, column 0
  EXPECT_EQ(tables[ship_table_number(0, true)][95], "120");
  // and every table begins where the last one ended
  EXPECT_EQ(tables[ship_table_number(0, false)][59], "60");
  EXPECT_EQ(tables[ship_table_number(1, false)][0], "121");
  EXPECT_EQ(tables[ship_table_number(1, true)][96], "260");
  EXPECT_EQ(tables[ship_table_number(2, false)][79], "340");
  EXPECT_EQ(tables[ship_table_number(3, true)][98], "600");
  EXPECT_EQ(tables[ship_table_number(4, false)][0], "601");
  EXPECT_EQ(tables[ship_table_number(4, true)][99], "800");
  // and squares where a ship does not fit stay empty
  EXPECT_EQ(tables[ship_table_number(0, true)][6], "");
  EXPECT_EQ(tables[ship_table_number(0, false)][60], "");
}

TEST(ShipData, TableNumbersPairEachClassDownThenAlong) {
  for (int ship_class = 0; ship_class < 5; ++ship_class) {
    EXPECT_EQ(ship_table_number(ship_class, false), 2 * ship_class);
    EXPECT_EQ(ship_table_number(ship_class, true), 2 * ship_class + 1);
  }
}

TEST(ShipData, StartSquaresCoverEveryPlaceWhereTheShipFits) {
  const std::vector<int> carrier_along = ship_table_start_squares(1);
  ASSERT_EQ(carrier_along.size(), 60U);
  EXPECT_EQ(carrier_along[6], 10);
  EXPECT_EQ(carrier_along.back(), 95);
  const std::vector<int> destroyer_down = ship_table_start_squares(6);
  ASSERT_EQ(destroyer_down.size(), 90U);
  EXPECT_EQ(destroyer_down.back(), 89);
  std::size_t total = 0;
  for (int table = 0; table < kShipPictureTables; ++table) {
    total += ship_table_start_squares(table).size();
  }
  EXPECT_EQ(total, static_cast<std::size_t>(kShipDataFields));
}

TEST(ShipData, FieldsEndAtCrLfBareLfOrComma) {
  // Given 800 fields ended in turn by CR LF, a bare LF and a comma, with leading blanks
  std::string text;
  const std::string_view separators[] = {"\r\n", "\n", ","};
  for (int field = 1; field <= kShipDataFields; ++field) {
    text += "  " + std::to_string(field) + " " + std::to_string(field);
    text += separators[field % 3];
  }

  // When it is read
  const ShipPictureTables tables = parse_ship_data(text);

  // Then each field is whole, without its leading blanks or its separator
  EXPECT_EQ(tables[0][0], "1 1");
  EXPECT_EQ(tables[0][1], "2 2");
  EXPECT_EQ(tables[0][2], "3 3");
  EXPECT_EQ(tables[1][0], "61 61");
  EXPECT_EQ(tables[9][99], "800 800");
}

TEST(ShipData, FileEndingTooEarlyIsInputPastEnd) {
  // A file one field short, with or without its last line end, and an empty file.
  const std::string short_files[] = {numbered_fields(799), numbered_fields(799) + "   ", ""};
  for (const std::string& text : short_files) {
    EXPECT_EQ(error_number_of([&] { parse_ship_data(text); }), kInputPastEnd);
  }
  // The last field need not end in a line end.
  std::string exact = numbered_fields(kShipDataFields);
  exact.resize(exact.size() - 2);
  EXPECT_EQ(parse_ship_data(exact)[9][99], "800");
}

TEST(ShipData, FieldsAfterTheLastAreIgnored) {
  const ShipPictureTables exact = parse_ship_data(numbered_fields(kShipDataFields));
  const ShipPictureTables longer =
      parse_ship_data(numbered_fields(kShipDataFields) + "anything, at all\r\n\r\n");
  EXPECT_EQ(longer, exact);
}

TEST(ShipData, MissingFileIsFileNotFound) {
  const auto missing = std::filesystem::path(VESK_BINARY_DIR) / "no-such-folder" / "VESKARON.DAT";
  try {
    read_ship_data(missing);
    FAIL() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.number(), kFileNotFound);
    EXPECT_STREQ(error.what(), "VESKARON.DAT NOT FOUND");
  }
}

TEST(ShipData, ReadingTwiceGivesTheSameTables) {
  // Given the data file as the build puts it beside the programs (found by the usual lookup)
  // When it is read twice, as at the start of two games
  const ShipPictureTables first = read_ship_data();
  const ShipPictureTables second = read_ship_data();

  // Then both readings agree with each other and with the checked-in file
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, read_ship_data(kCheckedInData));
  EXPECT_FALSE(first[0][0].empty());
}

TEST(ShipData, PictureNumbersTakeFourAlongARowAndFiveDownAColumn) {
  struct Case {
    std::string_view entry;
    bool along_row;
    PictureNumbers expected;
  };
  const Case cases[] = {
      {"97 114 217 122", true, {97, 114, 217, 122, 0}},
      {"97 114 217 122 9", true, {97, 114, 217, 122, 0}},  // a fifth number is not taken
      {"96 111 108 134 18", false, {96, 111, 108, 134, 18}},
      {"140 111 151 134 -2", false, {140, 111, 151, 134, -2}},
      {"5 6", false, {5, 6, 0, 0, 0}},  // missing numbers are 0
      {"", true, {0, 0, 0, 0, 0}},
      {"12abc x -3.5 +4 .25", false, {12, 0, -3.5F, 4, 0.25F}},  // leading numbers only
      {"1  2 3", true, {1, 0, 2, 3, 0}},                         // every blank splits
      {"125.7 20 191.7 32", true, {125.7F, 20, 191.7F, 32, 0}},
      {"99999999 -99999999 - 7.", false, {32767, -32767, 0, 7, 0}},  // held to 16 bits
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.entry));
    const PictureNumbers numbers = picture_numbers(test.entry, test.along_row);
    EXPECT_EQ(numbers.x1, test.expected.x1);
    EXPECT_EQ(numbers.y1, test.expected.y1);
    EXPECT_EQ(numbers.x2, test.expected.x2);
    EXPECT_EQ(numbers.y2, test.expected.y2);
    EXPECT_EQ(numbers.s, test.expected.s);
  }
}

TEST(ShipDataFile, IsTheGeneratorsOutputByteForByte) {
  const std::string checked_in = file_bytes(kCheckedInData);
  ASSERT_FALSE(checked_in.empty()) << kCheckedInData;
  EXPECT_TRUE(generate_ship_data() == checked_in)
      << "data/VESKARON.DAT is stale: run generate_ship_data data/VESKARON.DAT";
}

TEST(ShipDataFile, HasOneLineOfWholeNumbersPerEntry) {
  // Given the checked-in file
  const std::string text = file_bytes(kCheckedInData);

  // Then it has 800 lines, each ended by CR LF, with 5 numbers down a column and 4 along a row
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "line without CR LF at byte " << start;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kShipDataFields));
  std::size_t line = 0;
  for (int table = 0; table < kShipPictureTables; ++table) {
    const std::size_t expected_numbers = table % 2 == 1 ? 4 : 5;
    for (std::size_t entry = 0; entry < ship_table_start_squares(table).size(); ++entry) {
      const std::string& current = lines[line++];
      SCOPED_TRACE(current);
      EXPECT_EQ(current.find_first_not_of("-0123456789 "), std::string::npos);
      EXPECT_EQ(static_cast<std::size_t>(std::count(current.begin(), current.end(), ' ')) + 1,
                expected_numbers);
      EXPECT_EQ(current.find("  "), std::string::npos);
    }
  }
}

// --- A damaged file where the programs look first: the current folder. ---

// Runs the test in a fresh folder holding `content` as VESKARON.DAT.
class DataFileHere {
 public:
  explicit DataFileHere(const std::string& content) : inside_(folder_.path()) {
    std::ofstream(folder_ / kShipDataName, std::ios::binary) << content;
  }

 private:
  testing::TemporaryFolder folder_{"vesk-damaged-data"};
  testing::WorkingFolder inside_;
};

// `count` lines, each `entry` and CR LF.
std::string repeated_lines(int count, const std::string& entry) {
  std::string text;
  for (int line = 0; line < count; ++line) {
    text += entry + "\r\n";
  }
  return text;
}

std::string random_bytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(count, '\0');
  for (char& value : bytes) {
    value = static_cast<char>(byte(generator));
  }
  return bytes;
}

struct DamagedFile {
  const char* name;
  std::function<std::string()> content;
  int error;  // 0: the games play with whatever pictures it gives
};

void PrintTo(const DamagedFile& file, std::ostream* out) {
  *out << file.name;
}

class DamagedDataFile : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedDataFile, IsPlayedWithOrReportedButNeverCrashesOrDrawsOffThePalette) {
  // Given the damaged file in the current folder
  const DataFileHere here(GetParam().content());
  HeadlessPlatform platform;
  Machine machine(platform);
  GameState state;
  // When two games place every ship, along the rows and then down the columns, and give up
  platform.type("9").type("A0B0C0D0E0").type("QY");
  platform.type("9").type("0A1A2A3A4A").type("QN");
  const int status = run_vesksolo(machine, state);

  // Then the program either plays on or reports the short file, and draws only palette colours
  if (GetParam().error == 0) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(platform.last_words(), "");
  } else {
    EXPECT_EQ(status, 1);
    EXPECT_EQ(platform.last_words(),
              testing::last_words_of(testing::error_report(
                  GetParam().error, std::string(kShipDataName) + " ENDS TOO EARLY")));
  }
  for (const auto& table : state.picture_tables) {
    for (const std::string& field : table) {
      EXPECT_LE(field.size(), 255U);
    }
  }
  const auto& pixels = machine.screen.pixels();
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](auto colour) { return colour <= 15; }));
}

INSTANTIATE_TEST_SUITE_P(
    ShipDataFile, DamagedDataFile,
    ::testing::Values(
        DamagedFile{"Empty", [] { return std::string(); }, kInputPastEnd},
        DamagedFile{"OnlyLineEnds", [] { return std::string(799, '\n'); }, kInputPastEnd},
        DamagedFile{"JunkWithoutSeparators",
                    [] {
                      std::string junk = random_bytes(20000, 1);
                      std::erase_if(junk, [](char byte) {
                        return byte == ',' || byte == '\r' || byte == '\n';
                      });
                      return junk;
                    },
                    kInputPastEnd},
        DamagedFile{"RandomJunk", [] { return random_bytes(256 * 1024, 2); }, 0},
        DamagedFile{"Nuls",
                    [] { return repeated_lines(kShipDataFields, std::string("\0\0 \0 -\0 9", 9)); },
                    0},
        DamagedFile{"HugeNumbers",
                    [] {
                      return repeated_lines(kShipDataFields,
                                            std::string(400, '9') + " -" + std::string(400, '9') +
                                                " 1" + std::string(40, '0') + ".5 -1e308 " +
                                                std::string(400, '9'));
                    },
                    0},
        DamagedFile{
            "NumbersOffTheScreen",
            [] { return repeated_lines(kShipDataFields, "-30000 30000 30000 -30000 -999"); }, 0},
        DamagedFile{"VeryLongLines",
                    [] {
                      const std::string checked_in = file_bytes(kCheckedInData);
                      return std::string(1 << 20, '7') + "\r\n" +
                             repeated_lines(3, std::string(100000, ' ') + "1 2 3 4") + checked_in;
                    },
                    0},
        DamagedFile{"OneLongLineWithoutAnEnd", [] { return std::string(1 << 20, '5'); },
                    kInputPastEnd}),
    [](const ::testing::TestParamInfo<DamagedFile>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace vesk
