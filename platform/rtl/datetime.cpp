#include "platform/rtl/datetime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <chrono>

#include "platform/rtl/regional.h"

namespace rtl {
namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

CivilDate civilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 1899-12-30 counted from 1970-01-01.
constexpr long long kOriginFromUnixEpoch = -25569;

// The day part counts toward zero and the time part is the absolute
// fraction, as the classic day count has it for days before the origin.
long long dayPart(DateTime v) { return static_cast<long long>(std::trunc(v.days)); }
double timePart(DateTime v) { return std::fabs(v.days - std::trunc(v.days)); }

void append2(std::string& out, int n) {
  out += static_cast<char>('0' + (n / 10) % 10);
  out += static_cast<char>('0' + n % 10);
}

}  // namespace

DateTime makeDate(int year, int month, int day) {
  return DateTime{static_cast<double>(daysFromCivil(year, month, day) - kOriginFromUnixEpoch)};
}

DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const double time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
  const double date = makeDate(year, month, day).days;
  return DateTime{date >= 0 ? date + time : date - time};
}

CivilDate civilDate(DateTime value) { return civilFromDays(dayPart(value) + kOriginFromUnixEpoch); }

TimeOfDay timeOfDay(DateTime value) {
  long long ms = std::llround(timePart(value) * 86400000.0);
  if (ms >= 86400000) ms = 86399999;
  TimeOfDay t;
  t.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.second = static_cast<int>(ms % 60);
  ms /= 60;
  t.minute = static_cast<int>(ms % 60);
  t.hour = static_cast<int>(ms / 60);
  return t;
}

bool isWholeDay(DateTime value) { return std::llround(timePart(value) * 86400000.0) == 0; }

DateTime dateOf(DateTime value) { return DateTime{static_cast<double>(dayPart(value))}; }

DateTime now() {
  const auto clock = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(clock);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  return makeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<int>(ms));
}

DateTime today() { return dateOf(now()); }

DateTime yesterday() { return DateTime{today().days - 1}; }

double toJulianDay(DateTime value) {
  return static_cast<double>(dayPart(value)) + kJulianDayOfOrigin + timePart(value);
}

DateTime fromJulianDay(double julianDay) {
  const double whole = std::floor(julianDay);
  const double day = whole - kJulianDayOfOrigin;
  const double fraction = julianDay - whole;
  return DateTime{day >= 0 ? day + fraction : day - fraction};
}

std::string formatDateTime(const std::string& mask, DateTime value) {
  const CivilDate d = civilDate(value);
  const TimeOfDay t = timeOfDay(value);
  const RegionalSettings& rs = regional();
  std::string out;
  for (std::size_t i = 0; i < mask.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(mask[i])));
    std::size_t run = 1;
    while (i + run < mask.size() && std::tolower(static_cast<unsigned char>(mask[i + run])) == c) ++run;
    switch (c) {
      case 'd': run == 1 ? void(out += std::to_string(d.day)) : append2(out, d.day); break;
      case 'm': run == 1 ? void(out += std::to_string(d.month)) : append2(out, d.month); break;
      case 'h': run == 1 ? void(out += std::to_string(t.hour)) : append2(out, t.hour); break;
      case 'n': run == 1 ? void(out += std::to_string(t.minute)) : append2(out, t.minute); break;
      case 's': run == 1 ? void(out += std::to_string(t.second)) : append2(out, t.second); break;
      case 'y':
        if (run <= 2) {
          append2(out, d.year % 100);
        } else {
          char year[16];
          std::snprintf(year, sizeof year, "%04d", d.year);
          out += year;
        }
        break;
      case '/': out.append(run, rs.dateSeparator); break;
      case ':': out.append(run, rs.timeSeparator); break;
      default: out.append(mask, i, run); break;
    }
    i += run;
  }
  return out;
}

bool parseShortDate(const std::string& text, DateTime& out) {
  const char sep = regional().dateSeparator;
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int index = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++digits[index] > 4) return false;
      parts[index] = parts[index] * 10 + (c - '0');
    } else if (c == sep && index < 2 && digits[index] > 0) {
      ++index;
    } else if (c == ' ') {
      break;
    } else {
      return false;
    }
  }
  for (; i < text.size(); ++i)
    if (text[i] != ' ') return false;
  if (index != 2 || digits[2] == 0) return false;
  int year = parts[2];
  if (digits[2] <= 2) year += year < 50 ? 2000 : 1900;
  const int month = parts[1], day = parts[0];
  if (month < 1 || month > 12 || day < 1 || year < 1) return false;
  const CivilDate check = civilDate(makeDate(year, month, day));
  if (check.day != day || check.month != month) return false;
  out = makeDate(year, month, day);
  return true;
}

}  // namespace rtl
