#pragma once
// A file's validators and what a conditional request makes of them (RFC 9110, 8.8 and 13):
// a strong entity tag from what identifies the file's bytes (its size, its modification time
// to the nanosecond, its inode), one of its own for the gzipped sibling; If-None-Match wins
// over If-Modified-Since, as the RFC says.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::meet {

// What a file's entity tag is made of.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // since 1970, UTC
  std::uint64_t inode = 0;
};

// The quoted strong entity tag of a file as served, gzipped or not.
std::string entity_tag(const FileStamp& stamp, bool gzipped);

// Whether an If-None-Match header's list names `tag` (or is "*"), by the weak comparison the
// RFC asks for here.
bool none_match_names(std::string_view if_none_match, std::string_view tag);

// The request's conditions, as their headers came (absent headers as nothing).
struct RequestConditions {
  std::optional<std::string_view> if_none_match;
  std::optional<std::string_view> if_modified_since;
};

// Whether a GET or HEAD is answered "304 Not Modified": the client's copy, named by its tag or
// its date, is the file as it is now. A date that cannot be read is no condition.
bool not_modified(const RequestConditions& conditions, std::string_view tag,
                  std::int64_t last_modified_seconds);

// Every file of the web folder may be kept by the browser but is checked with the service
// before each use, so that a new build reaches every player at their next load while an
// unchanged one costs a 304.
inline constexpr std::string_view kFileCacheControl = "no-cache";

}  // namespace vesk::meet
