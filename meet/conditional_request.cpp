/*
 * Builds a file's entity tag from its stamp and checks a request's conditions against it. The tag
 * is compared with each element of the client's list, and the date is looked at only when no list
 * was sent. Nothing is kept between calls.
 */
#include "meet/conditional_request.h"

#include <array>
#include <cstdio>

#include "meet/http_date.h"

namespace vesk::meet {
namespace {

std::string_view without_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// An entity tag without its weakness mark, which the weak comparison ignores.
std::string_view opaque_tag(std::string_view tag) {
  return tag.starts_with("W/") ? tag.substr(2) : tag;
}

}  // namespace

// Size 255, time 16 and inode 10 give "ff-10-a" within its quotes, or "ff-10-a-gz" for the gzipped
// form.
std::string entity_tag(const FileStamp& stamp, bool gzipped) {
  // Three numbers of up to 16 hex digits, with quotes, dashes, suffix and end mark, need 56
  // characters, so nothing is cut off.
  std::array<char, 80> text{};
  std::snprintf(text.data(), text.size(), "\"%llx-%llx-%llx%s\"",
                static_cast<unsigned long long>(stamp.size),
                static_cast<unsigned long long>(stamp.modified_ns),
                static_cast<unsigned long long>(stamp.inode), gzipped ? "-gz" : "");
  return text.data();
}

bool none_match_names(std::string_view if_none_match, std::string_view tag) {
  if (without_blanks(if_none_match) == "*") {
    return true;
  }
  // Entity tags hold no commas, so the list splits at each.
  while (!if_none_match.empty()) {
    const std::size_t comma = if_none_match.find(',');
    const std::string_view element = without_blanks(if_none_match.substr(0, comma));
    if (!element.empty() && opaque_tag(element) == opaque_tag(tag)) {
      return true;
    }
    if (comma == std::string_view::npos) {
      break;
    }
    if_none_match.remove_prefix(comma + 1);
  }
  return false;
}

bool not_modified(const RequestConditions& conditions, std::string_view tag,
                  std::int64_t last_modified_seconds) {
  if (conditions.if_none_match) {
    // A list that does not name the tag means the file is sent, whatever the date says.
    return none_match_names(*conditions.if_none_match, tag);
  }
  if (conditions.if_modified_since) {
    const std::optional<std::int64_t> since = parse_http_date(*conditions.if_modified_since);
    // Equal seconds count as unchanged.
    return since && last_modified_seconds <= *since;
  }
  return false;
}

}  // namespace vesk::meet
