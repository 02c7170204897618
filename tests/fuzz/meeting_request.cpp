// The meeting service's first bytes of a connection and its request line. Input: the bytes a
// client sends first.
//
// Always: the way in is decided from at most eight bytes and never changes once decided as
// more bytes come; HTTP only after a method name and its blank. A request is only ANSWER or
// CALL with four to eight digits, never from a line holding a line end or a NUL; written out
// again it reads back the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "meet/request_line.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using vesk::meet::OpeningKind;

bool is_digit(char value) {
  return value >= '0' && value <= '9';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = vesk::fuzzing::input_text(data, size);

  // Deciding: undecided for a while, then one answer for good.
  OpeningKind decided = OpeningKind::kUndecided;
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const OpeningKind kind = vesk::meet::classify_opening(bytes.substr(0, length));
    if (decided != OpeningKind::kUndecided) {
      VESK_FUZZ_CHECK(kind == decided);
    } else {
      VESK_FUZZ_CHECK(kind != OpeningKind::kUndecided ||
                      length < vesk::meet::kOpeningDecidedWithin);
      decided = kind;
    }
    if (length > 12) {
      break;
    }
  }
  if (decided == OpeningKind::kHttp) {
    const std::size_t blank = bytes.find(' ');
    VESK_FUZZ_CHECK(blank != std::string_view::npos && blank >= 3 && blank <= 7);
    VESK_FUZZ_CHECK(std::all_of(bytes.begin(), bytes.begin() + static_cast<long>(blank),
                                [](char value) { return value >= 'A' && value <= 'Z'; }));
  }

  const std::optional<vesk::meet::Request> request = vesk::meet::parse_request_line(bytes);
  if (!request) {
    return 0;
  }
  VESK_FUZZ_CHECK(bytes.find('\n') == std::string_view::npos);
  VESK_FUZZ_CHECK(bytes.find('\0') == std::string_view::npos);
  if (request->kind == vesk::meet::RequestKind::kAnswer) {
    VESK_FUZZ_CHECK(request->number.empty());
    VESK_FUZZ_CHECK(vesk::meet::parse_request_line("ANSWER") == request);
  } else {
    const std::string& number = request->number;
    VESK_FUZZ_CHECK(number.size() >= vesk::meet::kShortestNumber &&
                    number.size() <= vesk::meet::kLongestNumber);
    VESK_FUZZ_CHECK(std::all_of(number.begin(), number.end(), is_digit));
    VESK_FUZZ_CHECK(bytes.find(number) != std::string_view::npos);
    VESK_FUZZ_CHECK(vesk::meet::parse_request_line("CALL " + number) == request);
  }
  // A request line is never taken for HTTP.
  VESK_FUZZ_CHECK(vesk::meet::classify_opening(std::string(bytes) + "\n") ==
                  OpeningKind::kRequestLine);
  return 0;
}
