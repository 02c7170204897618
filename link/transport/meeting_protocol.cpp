/*
 * Builds the requests and reads the replies of the meeting protocol as plain text. Bytes gather in
 * MeetingReplyReader, `next_line` cuts off one line at a time, and `parse_meeting_reply` sorts it
 * into a kind and a word. When no line comes out, `overflowed` tells an overlong line from one
 * that is still arriving. Whatever follows the last line stays in the buffer until `take_rest`.
 */
#include "link/transport/meeting_protocol.h"

#include <algorithm>
#include <vector>

namespace vesk {
namespace {

constexpr std::size_t kShownReplyLimit = 40;

bool is_blank(char value) {
  return value == ' ' || value == '\t';
}

bool is_digit(char value) {
  return value >= '0' && value <= '9';
}

char upper(char value) {
  return value >= 'a' && value <= 'z' ? static_cast<char>(value - 'a' + 'A') : value;
}

// Only `word` is raised to upper case, so `keyword` has to be given in capitals.
bool same_word(std::string_view word, std::string_view keyword) {
  return word.size() == keyword.size() &&
         std::equal(word.begin(), word.end(), keyword.begin(),
                    [](char left, char right) { return upper(left) == right; });
}

// The words are views into `line` and hold only as long as its text does; the parser copies the
// one it keeps.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (position < line.size()) {
    while (position < line.size() && is_blank(line[position])) {
      ++position;
    }
    const std::size_t start = position;
    while (position < line.size() && !is_blank(line[position])) {
      ++position;
    }
    if (position > start) {
      words.push_back(line.substr(start, position - start));
    }
  }
  return words;
}

bool is_number(std::string_view word) {
  return word.size() >= kShortestMeetingNumber && word.size() <= kLongestMeetingNumber &&
         std::all_of(word.begin(), word.end(), is_digit);
}

// Reasons are lower-case words with hyphens.
bool is_reason(std::string_view word) {
  return word.size() < kMeetingLineLimit && std::all_of(word.begin(), word.end(), [](char value) {
           return (value >= 'a' && value <= 'z') || is_digit(value) || value == '-';
         });
}

}  // namespace

std::string answer_request() {
  return "ANSWER\n";
}

std::string call_request(std::string_view number) {
  std::string request = "CALL ";
  request += number;
  request += '\n';
  return request;
}

MeetingReply parse_meeting_reply(std::string_view line) {
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  // " number  482913 " gives two words and is accepted, while "JOINED now" has one too many and is
  // unknown.
  const std::vector<std::string_view> words = words_of(line);
  if (words.size() == 2 && same_word(words[0], "NUMBER") && is_number(words[1])) {
    return MeetingReply{MeetingReply::Kind::number, std::string(words[1])};
  }
  if (words.size() == 1 && same_word(words[0], "JOINED")) {
    return MeetingReply{MeetingReply::Kind::joined, {}};
  }
  // "REFUSED Busy" is unknown because of its capital; "REFUSED" alone is accepted with an empty
  // word.
  if (!words.empty() && words.size() <= 2 && same_word(words[0], "REFUSED") &&
      (words.size() == 1 || is_reason(words[1]))) {
    return MeetingReply{MeetingReply::Kind::refused,
                        words.size() == 2 ? std::string(words[1]) : std::string()};
  }
  return MeetingReply{};
}

std::string printable_reply(std::string_view line) {
  std::string shown;
  for (const char value : line.substr(0, kShownReplyLimit)) {
    shown += value >= ' ' && value <= '~' ? value : '?';
  }
  if (line.size() > kShownReplyLimit) {
    shown += "...";
  }
  return shown;
}

std::optional<std::string> MeetingReplyReader::next_line() {
  const auto end = buffer_.find('\n');
  // The LF counts towards the limit: at index 127 it ends a line of 128 bytes, at index 128 the
  // line is too long.
  if (end == std::string::npos || end >= kMeetingLineLimit) {
    return std::nullopt;
  }
  std::string line = buffer_.substr(0, end);
  buffer_.erase(0, end + 1);
  return line;
}

bool MeetingReplyReader::overflowed() const {
  const auto end = buffer_.find('\n');
  // 128 bytes without an LF are already too many, as the LF would be the 129th.
  return end == std::string::npos ? buffer_.size() >= kMeetingLineLimit : end >= kMeetingLineLimit;
}

std::string MeetingReplyReader::take_rest() {
  std::string rest;
  // The swap leaves the buffer empty for certain, which a move would not promise.
  rest.swap(buffer_);
  return rest;
}

}  // namespace vesk
