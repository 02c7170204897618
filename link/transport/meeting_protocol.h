#pragma once
// The line protocol of the meeting service (docs/meeting-protocol.md), as the built-in modem
// speaks it: its two requests, the replies it reads back, and a reader that splits the
// service's bytes into reply lines and keeps whatever follows the last one it handed out (after
// "JOINED" that is the call's data). Pure text handling: no network, no clock.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr int kDefaultMeetingPort = 6401;
// The longest line either side may send, its LF included.
inline constexpr std::size_t kMeetingLineLimit = 128;
// The numbers the service takes: it hands out six digits, and 4 to 8 are well formed.
inline constexpr std::size_t kShortestMeetingNumber = 4;
inline constexpr std::size_t kLongestMeetingNumber = 8;

// "ANSWER\n": register as an answerer.
std::string answer_request();
// "CALL 482913\n": call the answerer at `number`.
std::string call_request(std::string_view number);

// One reply line of the service.
struct MeetingReply {
  enum class Kind { number, joined, refused, unknown };
  Kind kind = Kind::unknown;
  // The number, for `number`; the reason word, for `refused` (empty when it gave none).
  std::string word;

  bool operator==(const MeetingReply&) const = default;
};

// Reads one line without its LF (a CR before it is dropped, blanks around the words do not
// count, keywords in any case). Anything that is not a well-formed reply is `unknown`.
MeetingReply parse_meeting_reply(std::string_view line);

// A reply line as it may be shown to a person: printable ASCII only, cut short.
std::string printable_reply(std::string_view line);

// Collects the service's bytes and hands out its reply lines one at a time.
class MeetingReplyReader {
 public:
  void add(std::string_view bytes) { buffer_ += bytes; }
  // The next complete line without its LF, or nothing while none is complete.
  std::optional<std::string> next_line();
  // More than a line's limit has come without an LF: no service sends that.
  bool overflowed() const;
  // What has come after the last line handed out; emptied.
  std::string take_rest();

 private:
  std::string buffer_;
};

}  // namespace vesk
