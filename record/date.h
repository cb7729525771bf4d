// Dates and times of day as the record's lines write them, and the day
// arithmetic the schedule of rules needs.
#pragma once

#include <string>
#include <string_view>

namespace record {

struct Date {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

struct Time {
  int hour = 0, minute = 0, second = 0;
  friend bool operator==(const Time&, const Time&) = default;
};

// Days since 1970-01-01 (negative before), on the proleptic Gregorian
// calendar, and back.
[[nodiscard]] long DayNumber(const Date& date);
[[nodiscard]] Date DateOfDay(long dayNumber);

// "YYYY-MM-DDTHH:MM:SS" and "YYYY-MM-DD", each field its fixed width; false
// when the text is not one (a day past its month's end included).
[[nodiscard]] bool ParseDateTime(std::string_view text, Date& date, Time& time);
[[nodiscard]] bool ParseDate(std::string_view text, Date& date);
[[nodiscard]] std::string FormatDateTime(const Date& date, const Time& time);
[[nodiscard]] std::string FormatDate(const Date& date);

}  // namespace record
