/*
 * Turns seconds since 1970 into HTTP's date text and back. Both ways go through day numbers, with
 * a pair of functions that convert between a day count and a calendar date. Reading tries three
 * layouts in turn, each with a fresh DateReader that remembers its first mismatch, so a layout is
 * written as a plain run of steps and judged once at its end. Ranges of day and time are checked
 * afterwards, in one place for all the layouts.
 */
#include "meet/http_date.h"

#include <array>
#include <cstdio>

namespace vesk::meet {
namespace {

constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back (the
// civil-from-days algorithms, exact for every year).
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  // Years are counted from March, so that a leap day falls at the end of its year; January and
  // February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division rounds toward zero, so negative years are shifted first to land in the right era of
  // 400 years.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const int shifted_month = month > 2 ? month - 3 : month + 9;
  // The fraction gives the days before a month counted from March: April is month 1, and (153 + 2)
  // / 5 = 31.
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, so that
  // 1970-01-01 comes out as 0.
  return era * 146097 + day_of_era - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// Undoes days_from_civil step by step, so the two must keep the same era length, offset and March
// start.
CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  // Takes out the leap days before dividing by 365; the last term keeps the era's final day,
  // 146096, in year 399 instead of 400.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // The reverse of the month fraction: day 31 gives (155 + 2) / 153 = 1, which is April, and the
  // next line makes it the first of the month.
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int days_in_month(std::int64_t year, int month) {
  constexpr std::array<int, 12> kLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // `month` must be 1 to 12, as it indexes the table directly.
  return month == 2 && leap ? 29 : kLengths[static_cast<std::size_t>(month - 1)];
}

// Reads the text piece by piece; any mismatch makes it fail for good.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : text_(text) {}

  bool ok() const { return ok_; }
  bool at_end() const { return ok_ && text_.empty(); }

  void literal(std::string_view expected) {
    if (ok_ && text_.starts_with(expected)) {
      text_.remove_prefix(expected.size());
    } else {
      // Once false, ok_ stays false, and the later steps consume nothing more.
      ok_ = false;
    }
  }

  // Exactly `count` digits (a leading blank stands for a zero when `blank_padded`).
  int digits(int count, bool blank_padded = false) {
    int value = 0;
    for (int index = 0; index < count; ++index) {
      if (!ok_ || text_.empty()) {
        ok_ = false;
        return 0;
      }
      const char character = text_.front();
      // Only the first place may be blank: " 6" reads as 6, while two blanks fail at the second.
      if (character == ' ' && blank_padded && index == 0) {
        text_.remove_prefix(1);
        continue;
      }
      if (character < '0' || character > '9') {
        ok_ = false;
        return 0;
      }
      value = value * 10 + (character - '0');
      text_.remove_prefix(1);
    }
    return value;
  }

  // One of `names`: its index.
  template <std::size_t kCount>
  int name(const std::array<std::string_view, kCount>& names) {
    // Names match as prefixes, which works because no entry in the tables used here is the
    // beginning of another.
    for (std::size_t index = 0; index < kCount; ++index) {
      if (ok_ && text_.starts_with(names[index])) {
        text_.remove_prefix(names[index].size());
        return static_cast<int>(index);
      }
    }
    ok_ = false;
    return 0;
  }

 private:
  std::string_view text_;
  bool ok_ = true;
};

// The fields as read, not yet checked for range: a day of 99 can stand here until parse_http_date
// refuses it.
struct DateParts {
  std::int64_t year = 0;
  int month = 0;  // 0..11
  int day = 0;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};

void read_clock(DateReader& reader, DateParts& parts) {
  parts.hours = reader.digits(2);
  reader.literal(":");
  parts.minutes = reader.digits(2);
  reader.literal(":");
  parts.seconds = reader.digits(2);
}

std::optional<DateParts> read_imf_fixdate(std::string_view text) {
  DateReader reader(text);
  DateParts parts;
  // The weekday must be a known name, but its index is not used.
  reader.name(kDays);
  reader.literal(", ");
  parts.day = reader.digits(2);
  reader.literal(" ");
  parts.month = reader.name(kMonths);
  reader.literal(" ");
  parts.year = reader.digits(4);
  reader.literal(" ");
  read_clock(reader, parts);
  reader.literal(" GMT");
  // at_end also demands that every step matched, so the zeros that failed steps return never pass
  // for a date, nor does text with something left over.
  return reader.at_end() ? std::optional(parts) : std::nullopt;
}

std::optional<DateParts> read_rfc850_date(std::string_view text) {
  DateReader reader(text);
  DateParts parts;
  reader.name(kLongDays);
  reader.literal(", ");
  parts.day = reader.digits(2);
  reader.literal("-");
  parts.month = reader.name(kMonths);
  reader.literal("-");
  // Two digits: 70 to 99 are of the last century, the rest of this one (POSIX's pivot; the
  // RFC's rule of 50 years ahead gives the same until 2049).
  const int two_digits = reader.digits(2);
  parts.year = two_digits >= 70 ? 1900 + two_digits : 2000 + two_digits;
  reader.literal(" ");
  read_clock(reader, parts);
  reader.literal(" GMT");
  return reader.at_end() ? std::optional(parts) : std::nullopt;
}

// Here the year follows the clock, and no zone is named.
std::optional<DateParts> read_asctime_date(std::string_view text) {
  DateReader reader(text);
  DateParts parts;
  reader.name(kDays);
  reader.literal(" ");
  parts.month = reader.name(kMonths);
  reader.literal(" ");
  parts.day = reader.digits(2, true);
  reader.literal(" ");
  read_clock(reader, parts);
  reader.literal(" ");
  parts.year = reader.digits(4);
  return reader.at_end() ? std::optional(parts) : std::nullopt;
}

}  // namespace

std::string http_date(std::int64_t unix_seconds) {
  std::int64_t days = unix_seconds / kSecondsPerDay;
  std::int64_t rest = unix_seconds % kSecondsPerDay;
  // Division rounds toward zero, so times before 1970 are moved to the day before: -1 becomes day
  // -1 with 86399 seconds left, 23:59:59 on 1969-12-31.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const CivilDate date = civil_from_days(days);
  // The remainder is -6 to 6, so adding 11, which is 4 modulo 7, keeps the index from going
  // negative: day 0 gives 4, "Thu", and day -1 gives 3, "Wed".
  const std::int64_t weekday = ((days % 7) + 11) % 7;  // 1970-01-01 was a Thursday
  std::array<char, 40> text{};
  std::snprintf(text.data(), text.size(), "%s, %02d %s %04lld %02d:%02d:%02d GMT",
                kDays[static_cast<std::size_t>(weekday)].data(), date.day,
                kMonths[static_cast<std::size_t>(date.month - 1)].data(),
                static_cast<long long>(date.year), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text.data();
}

std::optional<std::int64_t> parse_http_date(std::string_view text) {
  std::optional<DateParts> parts = read_imf_fixdate(text);
  if (!parts) {
    parts = read_rfc850_date(text);
  }
  if (!parts) {
    parts = read_asctime_date(text);
  }
  // A leap second (60) is allowed by the grammar; it counts as the next second.
  if (!parts || parts->day < 1 || parts->day > days_in_month(parts->year, parts->month + 1) ||
      parts->hours > 23 || parts->minutes > 59 || parts->seconds > 60) {
    return std::nullopt;
  }
  // The month goes from 0..11 to 1..12 here. 06 Nov 1994 08:49:37 is day 9075 plus 31777 seconds,
  // or 784111777.
  return days_from_civil(parts->year, parts->month + 1, parts->day) * kSecondsPerDay +
         parts->hours * 3600 + parts->minutes * 60 + parts->seconds;
}

}  // namespace vesk::meet
