// Day numbers by the civil-calendar algorithm; the fixed-width forms.
#include "record/date.h"

#include <charconv>
#include <cstdio>

namespace record {

namespace {

// Converts between calendar dates, day counts and fixed-width text. ReadField demands that the
// number fill its whole slice and lie in range. The parsers work on local values and copy them out
// once every check has passed, so a refused text leaves the caller's objects unchanged.
bool ReadField(std::string_view text, int low, int high, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

}  // namespace

long DayNumber(const Date& date) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day comes last.
  const long y = date.year - (date.month <= 2);
  // Division truncates toward zero, so a negative year is shifted first: y = -1 gives era -1 and
  // yearOfEra 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yearOfEra = y - era * 400;
  const long dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Traced for 1970-01-01: y 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080; 584388 +
  // 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

Date DateOfDay(long dayNumber) {
  const long z = dayNumber + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long dayOfEra = z - era * 146097;
  // The corrections take out leap days before dividing. Day 1460, the leap day ending year 3,
  // gives 1459 / 365 = 3, where 1460 / 365 would already give 4.
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long mp = (5 * dayOfYear + 2) / 153;
  Date date;
  date.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2));
  return date;
}

bool ParseDate(std::string_view text, Date& date) {
  Date d;
  // The round trip catches days past the month's end: 2023-02-29 comes back as 2023-03-01 and is
  // refused.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      !ReadField(text.substr(0, 4), 0, 9999, d.year) || !ReadField(text.substr(5, 2), 1, 12, d.month) ||
      !ReadField(text.substr(8, 2), 1, 31, d.day) || DateOfDay(DayNumber(d)) != d) {
    return false;
  }
  date = d;
  return true;
}

bool ParseDateTime(std::string_view text, Date& date, Time& time) {
  Time t;
  // ParseDate comes last because it writes the caller's date; a bad time has already stopped the
  // chain.
  if (text.size() != 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      !ReadField(text.substr(11, 2), 0, 23, t.hour) || !ReadField(text.substr(14, 2), 0, 59, t.minute) ||
      !ReadField(text.substr(17, 2), 0, 59, t.second) || !ParseDate(text.substr(0, 10), date)) {
    return false;
  }
  time = t;
  return true;
}

std::string FormatDate(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string FormatDateTime(const Date& date, const Time& time) {
  char text[32];
  std::snprintf(text, sizeof text, "T%02d:%02d:%02d", time.hour, time.minute, time.second);
  return FormatDate(date) + text;
}

}  // namespace record
