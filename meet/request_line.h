#pragma once
// The meeting request: the first line a program sends, or the first WebSocket message a browser
// sends. "ANSWER" registers an answerer; "CALL 123456" calls the answerer at that number.
// Keywords in any case, blanks (space or tab) around and between the words; over TCP the line
// ends with LF, a CR before it ignored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::meet {

// Numbers a caller may name: the service gives six digits; four to eight are well formed, so
// that numbers of another length can be given later without changing the request.
inline constexpr std::size_t kShortestNumber = 4;
inline constexpr std::size_t kLongestNumber = 8;
inline constexpr std::size_t kGivenNumberDigits = 6;

enum class RequestKind { kAnswer, kCall };

struct Request {
  RequestKind kind = RequestKind::kAnswer;
  // The number called; empty for kAnswer.
  std::string number;

  bool operator==(const Request&) const = default;
};

// The request a line names (without its LF; a final CR is dropped), or nothing when it is
// not one.
std::optional<Request> parse_request_line(std::string_view line);

// How a connection begins: an HTTP request (a method name and a blank), a meeting request
// line, or not yet known from the bytes so far.
enum class OpeningKind { kUndecided, kHttp, kRequestLine };

// Decides from the first bytes a client sent. At most kOpeningDecidedWithin bytes are needed.
OpeningKind classify_opening(std::string_view first_bytes);
inline constexpr std::size_t kOpeningDecidedWithin = 8;

}  // namespace vesk::meet
