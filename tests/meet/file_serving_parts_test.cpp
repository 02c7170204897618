// The pure parts of serving the web folder well: HTTP dates, the encodings a client takes, and
// the validators that let a browser keep a file and ask whether it changed.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "meet/accept_encoding.h"
#include "meet/conditional_request.h"
#include "meet/http_date.h"

namespace vesk::meet {
namespace {

// 1994-11-06 08:49:37 UTC, the RFC's own example.
constexpr std::int64_t kRfcExample = 784111777;

// Each row is checked in both directions, so writing and reading must be exact inverses over the
// whole range, from one second before the epoch to the year 2100. The two rows for 2100 are one
// second apart: 4107542399 is the last second of 28 February, and adding 1 must land on 1 March.
TEST(HttpDates, WriteImfFixdates) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "Thu, 01 Jan 1970 00:00:00 GMT"},          {kRfcExample, "Sun, 06 Nov 1994 08:49:37 GMT"},
      {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},   // a leap day of a year divisible by 400
      {4107542399, "Sun, 28 Feb 2100 23:59:59 GMT"},  // no leap day in 2100
      {4107542400, "Mon, 01 Mar 2100 00:00:00 GMT"}, {-1, "Wed, 31 Dec 1969 23:59:59 GMT"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(http_date(test.seconds), test.text) << test.seconds;
    // The row for -1 needs a real time of -1 back, so that value cannot double as the sign of a
    // failed parse.
    EXPECT_EQ(parse_http_date(test.text), test.seconds) << test.text;
  }
}

// Reading is strict about form. The asctime row pads its day with a space and is taken, while a
// one-digit day in the comma form, a trailing space, a zone other than GMT or an hour of 24 gives
// nothing. Two-digit years must land in the right century: 94 is 1994 and 09 is 2009.
TEST(HttpDates, ReadTheObsoleteFormsAndRefuseWhatIsNoDate) {
  const struct {
    const char* text;
    // Empty means refused, which keeps a refusal apart from 0, the valid time of the epoch.
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"Sunday, 06-Nov-94 08:49:37 GMT", kRfcExample},
      {"Thursday, 01-Jan-09 00:00:00 GMT", 1230768000},
      {"Sun Nov  6 08:49:37 1994", kRfcExample},
      {"Sun, 06 Nov 1994 08:49:37 GMT ", std::nullopt},
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Nox 1994 08:49:37 GMT", std::nullopt},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(parse_http_date(test.text), test.seconds) << test.text;
  }
}

// An element that names gzip outweighs the wildcard whichever comes first, so both orders of "*"
// and "gzip;q=0" refuse it. Names match whole and without regard to case: "GZIP" counts, "gzipped"
// does not.
TEST(AcceptEncoding, GzipWhenNamedOrCoveredByTheWildcardWithAWeightAboveZero) {
  const struct {
    const char* header;
    bool gzip;
  } cases[] = {
      {"gzip", true},
      {"gzip, deflate, br", true},
      {"deflate, gzip;q=0.5", true},
      {"GZIP", true},
      {"x-gzip", true},
      {" br ,  gzip ; q=1.000", true},
      {"*", true},
      {"br, *;q=0.1", true},
      {"", false},
      {"identity", false},
      {"br, deflate", false},
      {"gzip;q=0", false},
      {"gzip;q=0.000", false},
      {"*, gzip;q=0", false},
      {"gzip;q=0, *", false},
      {"*;q=0", false},
      {"gzip;q=2", false},       // no weight: the element says nothing
      {"gzip;q=0.0001", false},  // more decimals than a weight has
      {"gzipped", false},
  };
  for (const auto& test : cases) {
    // The quotes make an empty header or a leading space visible in a failure message.
    EXPECT_EQ(accepts_gzip(test.header), test.gzip) << '"' << test.header << '"';
  }
}

TEST(EntityTags, DifferForEveryChangeOfTheFileAndForItsGzippedSibling) {
  const FileStamp stamp{1234, 1'700'000'000'123'456'789, 42};
  const std::string tag = entity_tag(stamp, false);
  EXPECT_EQ(tag.front(), '"');
  EXPECT_EQ(tag.back(), '"');
  // The same stamp must give the same tag again, or a browser's kept copy would never match.
  EXPECT_EQ(entity_tag(stamp, false), tag);
  EXPECT_NE(entity_tag(stamp, true), tag);
  EXPECT_NE(entity_tag({1235, stamp.modified_ns, stamp.inode}, false), tag);
  // One nanosecond is enough to change the tag, so a time rounded to seconds would fail here.
  EXPECT_NE(entity_tag({stamp.size, stamp.modified_ns + 1, stamp.inode}, false), tag);
  // Size and time are equal here, as when another file takes the place of the first, and the inode
  // alone must tell them apart.
  EXPECT_NE(entity_tag({stamp.size, stamp.modified_ns, 43}, false), tag);
}

TEST(ConditionalRequests, NotModifiedWhenTheTagOrTheDateStillHolds) {
  const std::string tag = "\"4d2-abc-2a\"";
  // Dates compare to the second with equality counting as unchanged: 08:49:37 holds, 08:49:36 does
  // not.
  const std::int64_t modified = kRfcExample;
  const struct {
    const char* what;
    std::optional<std::string> if_none_match;
    std::optional<std::string> if_modified_since;
    bool not_modified;
  } cases[] = {
      {"no condition", std::nullopt, std::nullopt, false},
      {"its tag", tag, std::nullopt, true},
      {"its tag, marked weak", "W/" + tag, std::nullopt, true},
      {"its tag among others", "\"old\", " + tag + " ,\"other\"", std::nullopt, true},
      {"any tag", "*", std::nullopt, true},
      {"its gzipped sibling's tag", "\"4d2-abc-2a-gz\"", std::nullopt, false},
      {"an empty list", "", std::nullopt, false},
      {"the date it changed", std::nullopt, "Sun, 06 Nov 1994 08:49:37 GMT", true},
      {"a later date", std::nullopt, "Mon, 07 Nov 1994 00:00:00 GMT", true},
      {"an earlier date", std::nullopt, "Sun, 06 Nov 1994 08:49:36 GMT", false},
      {"a date that is none", std::nullopt, "soon", false},
      // The tag wins over the date, both ways.
      {"another tag, a later date", "\"old\"", "Mon, 07 Nov 1994 00:00:00 GMT", false},
      {"its tag, an earlier date", tag, "Sat, 01 Jan 1994 00:00:00 GMT", true},
  };
  for (const auto& test : cases) {
    // Made anew for each row, so that a header set by one case cannot leak into the next.
    RequestConditions conditions;
    if (test.if_none_match) {
      conditions.if_none_match = *test.if_none_match;
    }
    if (test.if_modified_since) {
      conditions.if_modified_since = *test.if_modified_since;
    }
    EXPECT_EQ(not_modified(conditions, tag, modified), test.not_modified) << test.what;
  }
}

}  // namespace
}  // namespace vesk::meet
