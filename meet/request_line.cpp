/*
 * Tells how a client opens its connection and reads the request it makes. classify_opening
 * compares the first bytes with the HTTP method names, and parse_request_line cuts a finished line
 * into words, matches the keyword and checks a called number. Neither keeps state between calls,
 * so classify_opening has to be given the bytes from the very start each time.
 */
#include "meet/request_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace vesk::meet {
namespace {

bool is_blank(char value) {
  return value == ' ' || value == '\t';
}

bool is_digit(char value) {
  return value >= '0' && value <= '9';
}

// The words are views into the line and last no longer than its bytes. Runs of blanks give no
// empty words.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) {
      ++at;
    }
    const std::size_t start = at;
    while (at < line.size() && !is_blank(line[at])) {
      ++at;
    }
    if (at > start) {
      words.push_back(line.substr(start, at - start));
    }
  }
  return words;
}

// Raises only the typed side, so the keyword must be given in upper case.
bool same_keyword(std::string_view word, std::string_view keyword) {
  return word.size() == keyword.size() &&
         std::equal(word.begin(), word.end(), keyword.begin(), [](char typed, char wanted) {
           return std::toupper(static_cast<unsigned char>(typed)) == wanted;
         });
}

// The methods of HTTP/1.1 followed by their blank; methods are case-sensitive.
constexpr std::array<std::string_view, 9> kHttpOpenings = {
    "GET ", "HEAD ", "POST ", "PUT ", "DELETE ", "OPTIONS ", "PATCH ", "TRACE ", "CONNECT "};

}  // namespace

std::optional<Request> parse_request_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  const std::vector<std::string_view> words = words_of(line);
  if (words.size() == 1 && same_keyword(words[0], "ANSWER")) {
    return Request{RequestKind::kAnswer, {}};
  }
  if (words.size() == 2 && same_keyword(words[0], "CALL")) {
    const std::string_view number = words[1];
    if (number.size() >= kShortestNumber && number.size() <= kLongestNumber &&
        std::all_of(number.begin(), number.end(), is_digit)) {
      return Request{RequestKind::kCall, std::string(number)};
    }
  }
  return std::nullopt;
}

// "GE" may still become "GET " and stays undecided, as do no bytes at all. "CALL" gives
// kRequestLine, since "CONNECT " already differs at the second letter.
OpeningKind classify_opening(std::string_view first_bytes) {
  bool could_still_be_http = false;
  for (const std::string_view opening : kHttpOpenings) {
    if (first_bytes.size() >= opening.size()) {
      if (first_bytes.substr(0, opening.size()) == opening) {
        return OpeningKind::kHttp;
      }
    } else if (opening.substr(0, first_bytes.size()) == first_bytes) {
      could_still_be_http = true;
    }
  }
  return could_still_be_http ? OpeningKind::kUndecided : OpeningKind::kRequestLine;
}

}  // namespace vesk::meet
