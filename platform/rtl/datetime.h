// The program's date-time value: a day count from 30 December 1899 whose
// integer part is the local calendar day and whose fraction is the time of
// day (the platform's classic TDateTime). The date editor's empty value is
// the null date, day -700000, earlier than every real date.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {

struct DateTime {
  double days = 0.0;

  auto operator<=>(const DateTime&) const = default;
};

struct CivilDate {
  int year = 1899;
  int month = 12;
  int day = 30;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Day -700000: what an emptied date edit reads as.
inline constexpr DateTime kNullDate{-700000.0};

// The chronological Julian day number of 30 December 1899, the day count's
// origin. The database engine stores dates as chronological Julian days.
inline constexpr double kJulianDayOfOrigin = 2415019.0;

DateTime makeDate(int year, int month, int day);
DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int millisecond = 0);
CivilDate civilDate(DateTime value);
TimeOfDay timeOfDay(DateTime value);
// True when the value has no time of day.
bool isWholeDay(DateTime value);
// The calendar day of `value`, time of day dropped.
DateTime dateOf(DateTime value);

// Current local date and time, today (no time) and yesterday (no time).
DateTime now();
DateTime today();
DateTime yesterday();

// Conversion to and from chronological Julian day numbers (integer part:
// day, fraction: time of day, midnight-aligned).
double toJulianDay(DateTime value);
DateTime fromJulianDay(double julianDay);

// Formats with a mask made of the letters d, dd, m, mm, yy, yyyy, h, hh, n,
// nn, s, ss and literal characters; "/" stands for the regional date
// separator and ":" for the time separator.
std::string formatDateTime(const std::string& mask, DateTime value);

// Parses a date written in the short date format (day, month, year with the
// regional separator). Returns false when the text is not a valid date.
bool parseShortDate(const std::string& text, DateTime& out);

}  // namespace rtl
