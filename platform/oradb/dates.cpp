/*
 * Formats and parses dates held as doubles that count Julian days, whole days plus the fraction of
 * the day, using masks such as YYYY-MM-DD HH24:MI:SS, and formats and reads timestamps and
 * interval literals beside them. A mask is compiled into MaskItems. DateMask keeps those items and
 * takes a cached fixed-digit path when the mask allows one; otherwise it walks the items and turns
 * each into digits, English words or names from a Language table. Parsing compiles the mask again
 * and walks it over the text, filling a Civil that starts at the first of the current month at
 * midnight, then validates the result. Timestamps pair a day number with nanoseconds of that day,
 * and intervals are signed counts of nanoseconds or months. toCivil, timestampOfDate,
 * dateOfTimestamp and moved pass their day numbers through checked() before using them.
 */
#include "platform/oradb/dates.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"
#include "platform/rtl/datetime.h"

namespace oradb::dates {
namespace {

using detail::fail;

// Gregorian leap rule: 2024 gives 29 for February, 1900 gives 28 and 2000 gives 29. Year 0 counts
// as leap because 0 % 400 == 0. `month` must be 1..12, since it indexes kDays directly.
int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// --- date languages ---------------------------------------------------------

struct Language {
  // Matched after the requested language name has been upper-cased byte by byte, so each entry
  // must be stored in upper case.
  const char* name;  // as NLS_DATE_LANGUAGE names it
  const char* months[12];
  // Read as a prefix when parsing day names, and written as is (apart from case) by MON.
  const char* monthAbbreviations[12];
  // Indexed by the weekday that formatTo derives from the day number, where 0 is Sunday.
  const char* days[7];  // Sunday first
  const char* dayAbbreviations[7];
};

// Entry 0 is the default language returned by american(). languageNamed also maps ENGLISH to that
// entry.
const Language kLanguages[] = {
    {"AMERICAN",
     {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER",
      "DECEMBER"},
     {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"},
     {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"},
     {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}},
    {"BRAZILIAN PORTUGUESE",
     {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO",
      "NOVEMBRO", "DEZEMBRO"},
     {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"},
     {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"},
     {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"}},
};

namespace {

// Names hold ASCII letters and the letters of Latin-1 (two bytes in UTF-8,
// C3 80..9E upper case, C3 A0..BE lower case, without the signs at 97/B7);
// their case changes by 0x20 in the second byte. Plain byte arithmetic:
// the process's locale must not change a name.
bool latinUpper(unsigned char second) { return second >= 0x80 && second <= 0x9E && second != 0x97; }
bool latinLower(unsigned char second) { return second >= 0xA0 && second <= 0xBE && second != 0xB7; }

// Changes case without changing byte length, so offsets into the result stay valid in the original
// text; parseCivil relies on this when it matches names in upperText at the same index as in text.
std::string upperName(std::string s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 'a' && c <= 'z') {
      s[i] = static_cast<char>(c - 0x20);
    } else if (c == 0xC3 && i + 1 < s.size() && latinLower(static_cast<unsigned char>(s[i + 1]))) {
      s[++i] -= 0x20;
    }
  }
  return s;
}

// A name as the mask writes it: 0 upper case (as stored), 1 capitalised
// (its first character kept), 2 lower case.
std::string cased(std::string upper, int letterCase) {
  // Mode 0 returns the stored upper-case text unchanged. Example: "JANUARY" becomes "January" in
  // mode 1 and "january" in mode 2.
  if (letterCase == 0 || upper.empty()) return upper;
  std::size_t i = 0;
  if (letterCase == 1) {
    // Skips the whole first character, including any UTF-8 continuation bytes, so a two-byte
    // capital at the start stays upper case.
    for (++i; i < upper.size() && (static_cast<unsigned char>(upper[i]) & 0xC0) == 0x80;) ++i;
  }
  for (; i < upper.size(); ++i) {
    const auto c = static_cast<unsigned char>(upper[i]);
    if (c >= 'A' && c <= 'Z') {
      upper[i] = static_cast<char>(c + 0x20);
    } else if (c == 0xC3 && i + 1 < upper.size() && latinUpper(static_cast<unsigned char>(upper[i + 1]))) {
      upper[++i] += 0x20;
    }
  }
  return upper;
}

// Counts UTF-8 characters rather than bytes by ignoring continuation bytes (10xxxxxx), so padding
// lines up by visible width even when a name holds two-byte letters.
std::size_t characters(const char* s) {
  std::size_t n = 0;
  for (; *s != '\0'; ++s) n += (static_cast<unsigned char>(*s) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// A month's or day's full name; in fill mode padded with blanks to the
// longest of `names`.
std::string fullName(const char* const* names, int count, int index, int letterCase, bool fill) {
  // Here `fill` means padding is on; FM in the mask turns it off. Casing happens before padding,
  // and padding only appends blanks, so the case change never touches them.
  std::string name = cased(names[index], letterCase);
  if (!fill) return name;
  std::size_t widest = 0;
  // The widest name is recomputed on every call. In the AMERICAN months it is SEPTEMBER (9
  // characters), so MAY gets six trailing blanks.
  for (int k = 0; k < count; ++k) widest = std::max(widest, characters(names[k]));
  name.append(widest - characters(names[index]), ' ');
  return name;
}

}  // namespace

const Language& american() { return kLanguages[0]; }

// Matches case-insensitively by passing each byte of `name` through detail::upperAsciiChar and
// comparing it to the stored upper-case name. Returns nullptr when no language matches.
const Language* languageNamed(const std::string& name) {
  // Called for every date a statement formats: no copy of the name.
  auto is = [&](const char* upper) {
    std::size_t i = 0;
    for (; i < name.size() && upper[i] != '\0'; ++i) {
      if (detail::upperAsciiChar(name[i]) != upper[i]) return false;
    }
    // Both strings must end together, so a prefix of a language name does not match.
    return i == name.size() && upper[i] == '\0';
  };
  if (is("ENGLISH")) return &american();
  for (const Language& language : kLanguages) {
    if (is(language.name)) return &language;
  }
  return nullptr;
}

// Returns 0 for Sunday through 6 for Saturday, or -1. Matching is by prefix of the abbreviation:
// "Tuesday" upper-cases to TUESDAY, which starts with TUE, giving 2. Text shorter than an
// abbreviation never matches.
int weekdayNamed(const std::string& text, const Language& language) {
  const std::string upper = upperName(text);
  for (int day = 0; day < 7; ++day) {
    if (upper.rfind(language.dayAbbreviations[day], 0) == 0) return day;
  }
  return -1;
}

namespace {

enum class Element {
  Literal, Year4, Round4, Year2, Round2, Month, MonthAbbrev, MonthName, Day, DayOfYear, DayAbbrev,
  DayName, DayOfWeek, Hour24, Hour12, Minute, Second, Meridian, FillMode,
  Quarter, JulianDay, IsoWeek, IsoYear4, IsoYear3, IsoYear2, IsoYear1, WeekOfYear, WeekOfMonth,
  Century, SignedCentury, YearSpelled, SignedYearSpelled, Exact, Fraction, Radix
};

// TH and SP after a number element: an ordinal suffix, the number spelled.
enum Suffix { kNone = 0, kOrdinal = 1, kSpelled = 2 };

}  // namespace

// One compiled piece of a mask. Literal items carry their text; every other element reads or
// writes one date field.
struct MaskItem {
  Element element = Element::Literal;
  std::string literal;  // for Literal
  // Taken from the first two letters as the mask writes them: "MONTH" gives 0, "Month" gives 1 and
  // "month" gives 2.
  int letterCase = 0;   // names: 0 upper, 1 capitalised, 2 lower
  // A bit set of kOrdinal and kSpelled, so SPTH and THSP set both bits.
  int suffix = kNone;
  bool upperSuffix = true;  // TH as written: "TH" or "th"
  int digits = 0;           // FF1-FF9: the digits asked for; 0 for FF
};

namespace {

// std::string::compare clamps the length at the end of the mask, so a word that runs past the end
// simply fails to match.
bool startsWith(const std::string& upperMask, std::size_t i, const char* word) {
  return upperMask.compare(i, std::char_traits<char>::length(word), word) == 0;
}

// These elements may be missing at the end of a TO_DATE text. The time fields are there; literals
// and the FM and FX switches are there so that trailing punctuation and switches do not stop the
// time from being optional.
bool isTimeOrLiteral(Element e) {
  return e == Element::Hour24 || e == Element::Hour12 || e == Element::Minute || e == Element::Second ||
         e == Element::Meridian || e == Element::Literal || e == Element::FillMode || e == Element::Exact ||
         e == Element::Fraction || e == Element::Radix;
}

// Words are matched on an upper-case copy, while quoted text, single literals and letter case are
// taken from the original mask. Both strings have the same length, so one index serves both.
std::vector<MaskItem> compile(const std::string& mask) {
  std::string u = mask;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<MaskItem> items;
  std::size_t i = 0;
  // For a one-letter word such as D, the second letter checked is whatever character follows in
  // the mask.
  auto letterCase = [&](std::size_t at) {
    const bool first = std::isupper(static_cast<unsigned char>(mask[at])) != 0;
    const bool second = at + 1 < mask.size() && std::isupper(static_cast<unsigned char>(mask[at + 1])) != 0;
    return first && second ? 0 : first ? 1 : 2;
  };
  static const struct {
    const char* word;
    Element element;
  } kWords[] = {{"SYEAR", Element::SignedYearSpelled}, {"YEAR", Element::YearSpelled},
                {"SCC", Element::SignedCentury}, {"CC", Element::Century},
                {"FF", Element::Fraction},      {"FX", Element::Exact},      {"X", Element::Radix},
                {"YYYY", Element::Year4},       {"RRRR", Element::Round4},   {"YY", Element::Year2},
                {"RR", Element::Round2},        {"MONTH", Element::MonthName}, {"MON", Element::MonthAbbrev},
                {"MM", Element::Month},         {"MI", Element::Minute},     {"DDD", Element::DayOfYear},
                {"DD", Element::Day},           {"DAY", Element::DayName},   {"DY", Element::DayAbbrev},
                {"D", Element::DayOfWeek},      {"HH24", Element::Hour24},   {"HH12", Element::Hour12},
                {"HH", Element::Hour12},        {"SS", Element::Second},     {"AM", Element::Meridian},
                {"PM", Element::Meridian},      {"FM", Element::FillMode},   {"Q", Element::Quarter},
                {"J", Element::JulianDay},      {"IYYY", Element::IsoYear4}, {"IYY", Element::IsoYear3},
                {"IW", Element::IsoWeek},       {"IY", Element::IsoYear2},   {"I", Element::IsoYear1},
                {"WW", Element::WeekOfYear},    {"W", Element::WeekOfMonth}};
  while (i < u.size()) {
    const char c = u[i];
    // The quote characters themselves are dropped. An unclosed quote fails with 1821.
    if (c == '"') {
      const std::size_t close = mask.find('"', i + 1);
      if (close == std::string::npos) fail(1821, "date format not recognized");
      items.push_back({Element::Literal, mask.substr(i + 1, close - i - 1), 0});
      i = close + 1;
      continue;
    }
    // Each non-letter becomes a literal of one character, so "--" compiles to two items.
    if (std::isalpha(static_cast<unsigned char>(c)) == 0) {
      items.push_back({Element::Literal, std::string(1, mask[i]), 0});
      ++i;
      continue;
    }
    bool matched = false;
    // The first listed word that prefixes the text wins, so each longer word must come before its
    // own prefixes: SYEAR before YEAR, HH24 and HH12 before HH, IYYY before IYY before IY before
    // I, MONTH before MON.
    for (const auto& w : kWords) {
      // "DAY" must win over "DD"/"D", "MON" over "MM": the list is ordered so.
      if (startsWith(u, i, w.word)) {
        items.push_back({w.element, {}, letterCase(i)});
        i += std::char_traits<char>::length(w.word);
        // FF3 keeps 3 as the digit count. A bare FF keeps 0, which means the timestamp's own
        // precision when formatting and up to nine digits when parsing.
        if (w.element == Element::Fraction && i < u.size() && u[i] >= '1' && u[i] <= '9') {
          items.back().digits = u[i++] - '0';
        }
        // The four-letter forms are tried first so that SPTH is not read as SP followed by an
        // unknown TH.
        for (const char* suffix : {"SPTH", "THSP", "SP", "TH"}) {
          if (!startsWith(u, i, suffix)) continue;
          const std::size_t th = u.find("TH", i);
          items.back().suffix = (std::char_traits<char>::length(suffix) == 4 ? kOrdinal | kSpelled
                                 : suffix[0] == 'S'                          ? kSpelled
                                                                             : kOrdinal);
          // Only the written case of TH matters. When the suffix holds no TH, the search lands
          // beyond it and the suffix stays upper case. Example: DDth writes "1st".
          items.back().upperSuffix = th >= i + 4 || std::isupper(static_cast<unsigned char>(mask[th])) != 0;
          i += std::char_traits<char>::length(suffix);
          break;
        }
        matched = true;
        break;
      }
    }
    // Any run of letters that is not a known word rejects the whole mask with 1821.
    if (!matched) fail(1821, "date format not recognized");
  }
  return items;
}

// Zeros go before the digits only when `fill` is on. Example: padded(7, 3, true) gives "007", and
// a value already wider than `width` is left as is.
std::string padded(long long value, int width, bool fill) {
  std::string s = std::to_string(value);
  if (!fill) return s;
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

int currentYear() { return toCivil(now()).year; }

// A number in English words, as SP writes it: TWO THOUSAND TWENTY-FOUR.
std::string spelled(long long n) {
  // Recursive by place value. For 2024, 2024 ≥ 1000 gives spelled(2) + " THOUSAND " + spelled(24),
  // that is TWO THOUSAND TWENTY-FOUR.
  static const char* const kOnes[] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",
                                      "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                      "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                      "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
  static const char* const kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
  if (n < 20) return kOnes[n];
  if (n < 100) return std::string(kTens[n / 10]) + (n % 10 != 0 ? std::string("-") + kOnes[n % 10] : "");
  // Sizes are tried from the largest down, so only the first size not above n splits the number.
  for (const auto& [size, word] : {std::pair{1000000LL, "MILLION"}, {1000LL, "THOUSAND"}, {100LL, "HUNDRED"}}) {
    if (n >= size) return spelled(n / size) + " " + word + (n % size != 0 ? " " + spelled(n % size) : "");
  }
  return {};
}

// The ordinal form of a spelled number: FIVE -> FIFTH, TWENTY -> TWENTIETH.
std::string spelledOrdinal(std::string words) {
  static const std::pair<const char*, const char*> kIrregular[] = {
      {"ONE", "FIRST"}, {"TWO", "SECOND"}, {"THREE", "THIRD"}, {"FIVE", "FIFTH"},
      {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
  // Only the last word, after the final blank or hyphen, changes. Example: TWENTY-ONE becomes
  // TWENTY-FIRST.
  const std::size_t start = words.find_last_of(" -") == std::string::npos ? 0 : words.find_last_of(" -") + 1;
  const std::string last = words.substr(start);
  for (const auto& [word, ordinal] : kIrregular) {
    if (last == word) return words.substr(0, start) + ordinal;
  }
  // Tens words end in Y: TWENTY becomes TWENTIETH. Anything else that is not irregular gets TH, as
  // FOUR becomes FOURTH and ELEVEN becomes ELEVENTH.
  if (last.back() == 'Y') return words.substr(0, words.size() - 1) + "IETH";
  return words + "TH";
}

// Spelled words with a capital at the start of each: Twenty-One Hundred.
std::string capitalisedWords(const std::string& upper) {
  // cased keeps byte positions, so the upper-case byte at the same index can be put back at the
  // start of each word.
  std::string out = cased(upper, 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i == 0 || out[i - 1] == ' ' || out[i - 1] == '-') out[i] = upper[i];
  }
  return out;
}

// A year in words as YEAR writes it, its two halves spelled apart:
// NINETEEN NINETY-EIGHT, TWO THOUSAND, NINETEEN HUNDRED.
std::string spelledYear(long long year) {
  // The year is split into hundreds and the rest. 1998 gives NINETEEN NINETY-EIGHT and 1900 gives
  // NINETEEN HUNDRED. 2000 has a high part ending in 0, so it is spelled whole as TWO THOUSAND.
  // 2005 gives TWENTY FIVE.
  const long long high = year / 100;
  const long long low = year % 100;
  if (high == 0) return spelled(low);
  if (low == 0) return high % 10 == 0 ? spelled(year) : spelled(high) + " HUNDRED";
  return spelled(high) + " " + spelled(low);
}

// Appends a number element's text with its TH and SP suffixes: its digits,
// in fill mode led by zeros to `width`.
void appendNumber(std::string& out, const MaskItem& item, long long value, int width, bool fill) {
  // SP replaces the digits entirely. In mode 1 every word is capitalised, not only the first.
  if ((item.suffix & kSpelled) != 0) {
    std::string words = spelled(value);
    if ((item.suffix & kOrdinal) != 0) words = spelledOrdinal(words);
    out += item.letterCase == 1 ? capitalisedWords(words) : cased(words, item.letterCase);
    return;
  }
  // The digits after room for the zeros of fill mode, which go before them.
  char digits[32];
  // Eight bytes of headroom before the digits, so fill mode can prepend up to eight zeros without
  // moving them.
  char* begin = digits + 8;
  char* const end = std::to_chars(begin, digits + sizeof digits, static_cast<int>(value)).ptr;
  if (fill) {
    while (end - begin < width && begin > digits) *--begin = '0';
  }
  out.append(begin, static_cast<std::size_t>(end - begin));
  if ((item.suffix & kOrdinal) != 0) {
    const long long tens = value % 100;
    const long long ones = value % 10;
    // 11, 12 and 13 (also 111, 112 and so on) take TH. Otherwise the last digit decides: 22 gives
    // ND and 3 gives RD.
    std::string th = tens >= 11 && tens <= 13 ? "TH" : ones == 1 ? "ST" : ones == 2 ? "ND" : ones == 3 ? "RD" : "TH";
    out += item.upperSuffix ? th : cased(th, 2);
  }
}

}  // namespace

// Whole days come from rtl::makeDate moved by kJulianDayOfOrigin, and the time is added as a
// fraction of a day. Example: 06:00:00 adds 0.25. No range check happens here.
double fromCivil(const Civil& c) {
  return rtl::makeDate(c.year, c.month, c.day).days + rtl::kJulianDayOfOrigin +
         (c.hour * 3600.0 + c.minute * 60.0 + c.second) / 86400.0;
}

namespace {

// The range of dates, worked out once. Years count astronomically here:
// year 0 is 1 BC, -4711 is 4712 BC.
const double kFirstDay = fromCivil({-4711, 1, 1, 0, 0, 0});
// One second past 9999-12-31 23:59:59, used as an exclusive upper bound.
const double kPastLastSecond = fromCivil({9999, 12, 31, 23, 59, 59}) + 1.0 / 86400.0;

}  // namespace

double checked(double julianDay) {
  // Written as a negated conjunction so that NaN, which fails every comparison, is also rejected.
  if (!(julianDay >= kFirstDay && julianDay < kPastLastSecond)) outOfRange();
  return julianDay;
}

void outOfRange() { fail(1841, "(full) year must be between -4713 and +9999, and not be 0"); }

// Inverse of fromCivil, rounded to the nearest second.
Civil toCivil(double julianDay) {
  double day = std::floor(checked(julianDay));
  long long seconds = std::llround((julianDay - day) * 86400.0);
  // Rounding can reach a whole day. A fraction such as 0.9999999 gives 86400 seconds, which
  // becomes 00:00:00 of the next day.
  if (seconds >= 86400) {
    seconds -= 86400;
    day += 1;
  }
  const rtl::CivilDate date = rtl::civilDate(rtl::DateTime{day - rtl::kJulianDayOfOrigin});
  Civil c;
  c.year = date.year;
  c.month = date.month;
  c.day = date.day;
  c.hour = static_cast<int>(seconds / 3600);
  c.minute = static_cast<int>(seconds / 60 % 60);
  c.second = static_cast<int>(seconds % 60);
  return c;
}

// Truncates to the whole second. NaN and infinities pass through unchanged.
double wholeSeconds(double julianDay) {
  if (!std::isfinite(julianDay)) return julianDay;
  const double day = std::floor(julianDay);
  // A time to the second sits up to half a millisecond off it once the day
  // number is kept to 15 significant digits.
  const double seconds = std::floor((julianDay - day) * 86400.0 + 1e-3);
  return day + seconds / 86400.0;
}

namespace {

// The Julian day of a moment's local time, to the second.
double localDay(std::time_t t) {
  // The day number is built from the process's local time zone, not UTC.
  std::tm local{};
  localtime_r(&t, &local);
  return fromCivil({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec});
}

}  // namespace

double now() { return localDay(std::time(nullptr)); }

// A cheap case-insensitive guess that the mask is a date mask, by substring search. Any text
// containing MM, DD and the like counts, even inside a longer word.
bool isDateMask(const std::string& mask) {
  std::string u = mask;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* w : {"YY", "RR", "MM", "MON", "DD", "DY", "HH", "MI", "SS"}) {
    if (u.find(w) != std::string::npos) return true;
  }
  return false;
}

namespace {

// Counts from 1: January 1 gives 1 whatever the time of day.
int dayOfYear(double julianDay, const Civil& c) {
  return static_cast<int>(std::floor(julianDay) - fromCivil({c.year, 1, 1, 0, 0, 0})) + 1;
}

// The ISO year and week of a day: weeks start on Monday, week 1 holds 4 January.
std::pair<int, int> isoWeek(long long day) {
  // Expects a non-negative day number, since % on a negative value gives a negative remainder.
  const long long monday = day - day % 7;  // a chronological day number modulo 7 is 0 on Monday
  const int year = toCivil(static_cast<double>(monday + 3)).year;  // the week's Thursday decides
  const long long jan4 = static_cast<long long>(fromCivil({year, 1, 4, 0, 0, 0}));
  // Monday of ISO week 1. Example: if January 4 is a Wednesday, week 1 starts on the Monday two
  // days before it.
  const long long firstMonday = jan4 - jan4 % 7;
  return {year, static_cast<int>((monday - firstMonday) / 7) + 1};
}

}  // namespace

// Decides once whether formatting can take writeDigits' path. That path is only possible when
// every item is a literal, YYYY, RRRR, MM, DD, HH24, MI or SS, none has TH or SP, and the total
// width is at most 64 bytes. Example: YYYY-MM-DD HH24:MI:SS is 19 bytes wide and qualifies, while
// FM or DAY does not.
DateMask::DateMask(const std::string& mask) : items_(compile(mask)) {
  std::size_t width = 0;
  fixedDigits_ = true;
  for (const MaskItem& item : items_) {
    switch (item.element) {
      case Element::Literal: width += item.literal.size(); break;
      case Element::Year4:
      case Element::Round4: width += 4; break;
      case Element::Month:
      case Element::Day:
      case Element::Hour24:
      case Element::Minute:
      case Element::Second: width += 2; break;
      // Every other element, including FM and FX, sends formatting through formatTo's general
      // loop.
      default: fixedDigits_ = false;
    }
    fixedDigits_ = fixedDigits_ && item.suffix == kNone;
  }
  fixedDigits_ = fixedDigits_ && width <= 64;
}

// Gives the same text the general loop would give for these elements with fill on, since no FM can
// be present. The result is cached per DateMask, keyed on the exact double, so repeating the same
// day skips toCivil entirely.
void DateMask::writeDigits(std::string& out, double julianDay) const {
  if (julianDay == lastDay_) {
    out.append(lastText_, lastSize_);
    return;
  }
  const Civil c = toCivil(julianDay);  // checks the range before any arithmetic
  char* const buffer = lastText_;
  char* p = buffer;
  auto two = [&p](int n) {
    *p++ = static_cast<char>('0' + n / 10);
    *p++ = static_cast<char>('0' + n % 10);
  };
  for (const MaskItem& item : items_) {
    switch (item.element) {
      case Element::Literal: p = std::copy(item.literal.begin(), item.literal.end(), p); break;
      case Element::Year4:
      case Element::Round4: {
        // Year 0 prints as 0001 and -4711 as 4712. The year splits into two two-digit halves.
        const int year = c.year > 0 ? c.year : 1 - c.year;  // at most 9999, 4712 BC at least
        two(year / 100);
        two(year % 100);
        break;
      }
      case Element::Month: two(c.month); break;
      case Element::Day: two(c.day); break;
      case Element::Hour24: two(c.hour); break;
      case Element::Minute: two(c.minute); break;
      case Element::Second: two(c.second); break;
      default: break;  // no other element makes a mask of fixed digits
    }
  }
  lastSize_ = static_cast<std::size_t>(p - buffer);
  lastDay_ = julianDay;
  out.append(buffer, lastSize_);
}

DateMask::~DateMask() = default;

// Compiles a new DateMask on every call. Callers formatting many dates can keep one DateMask and
// reuse its compiled items and digit cache.
std::string format(double julianDay, const std::string& mask, const Language& language) {
  checked(julianDay);  // a date out of range is that error, whatever the mask
  return DateMask(mask).format(julianDay, language);
}

std::string DateMask::format(double julianDay, const Language& language, const Fraction* fraction) const {
  std::string out;
  formatTo(out, julianDay, language, fraction);
  return out;
}

// Appends to `out` rather than replacing it. `fraction` is only needed by FF, which fails with
// 1821 without it.
void DateMask::formatTo(std::string& out, double julianDay, const Language& language, const Fraction* fraction) const {
  if (fixedDigits_) return writeDigits(out, julianDay);
  const Civil c = toCivil(julianDay);  // checks the range before any arithmetic
  const long long dayCount = static_cast<long long>(std::floor(julianDay));
  // The day number modulo 7 is 0 on a Monday, so adding 1 makes 0 Sunday. The double modulo keeps
  // the result non-negative.
  const int weekday = static_cast<int>(((dayCount + 1) % 7 + 7) % 7);  // 0 = Sunday
  const std::size_t start = out.size();
  bool fill = true;
  for (const MaskItem& item : items_) {
    switch (item.element) {
      case Element::Literal: out += item.literal; break;
      // Fill starts on, and each FM toggles it, so a second FM turns padding back on for the items
      // that follow.
      case Element::FillMode: fill = !fill; break;
      case Element::Exact: break;
      case Element::Century:
      case Element::SignedCentury: {
        const int year = c.year > 0 ? c.year : 1 - c.year;
        if (item.element == Element::SignedCentury) out += c.year > 0 ? (fill ? " " : "") : "-";
        // Centuries round up: 2000 gives 20 and 2001 gives 21.
        appendNumber(out, item, (year + 99) / 100, 2, fill);
        break;
      }
      case Element::YearSpelled:
      case Element::SignedYearSpelled: {
        if (item.element == Element::SignedYearSpelled) out += c.year > 0 ? (fill ? " " : "") : "-";
        const std::string words = spelledYear(c.year > 0 ? c.year : 1 - c.year);
        out += item.letterCase == 1 ? capitalisedWords(words) : cased(words, item.letterCase);
        break;
      }
      case Element::Fraction: {
        if (fraction == nullptr) fail(1821, "date format not recognized");
        const int digits = item.digits > 0 ? item.digits : fraction->precision;
        long long shown = fraction->nanos;
        // Truncates, not rounds, to the digits asked for: 123456789 nanoseconds with FF3 gives
        // 123. With zero digits nothing is written.
        for (int k = digits; k < 9; ++k) shown /= 10;
        if (digits > 0) out += padded(shown, digits, true);
        break;
      }
      case Element::Radix: out += '.'; break;
      // The year elements print the year's number without a sign: the year
      // before 1 is 1 BC, printed 0001 (the calendar counts 0 for it).
      case Element::Year4:
      case Element::Round4: appendNumber(out, item, c.year > 0 ? c.year : 1 - c.year, 4, fill); break;
      case Element::Year2:
      // YY and RR always keep two digits, even under FM: 2005 gives 05.
      case Element::Round2: appendNumber(out, item, (c.year > 0 ? c.year : 1 - c.year) % 100, 2, true); break;
      case Element::Month: appendNumber(out, item, c.month, 2, fill); break;
      case Element::MonthAbbrev: out += cased(language.monthAbbreviations[c.month - 1], item.letterCase); break;
      case Element::MonthName: out += fullName(language.months, 12, c.month - 1, item.letterCase, fill); break;
      case Element::Day: appendNumber(out, item, c.day, 2, fill); break;
      case Element::DayOfYear: appendNumber(out, item, dayOfYear(julianDay, c), 3, fill); break;
      case Element::DayAbbrev: out += cased(language.dayAbbreviations[weekday], item.letterCase); break;
      case Element::DayName: out += fullName(language.days, 7, weekday, item.letterCase, fill); break;
      case Element::DayOfWeek: appendNumber(out, item, weekday + 1, 1, fill); break;
      case Element::Hour24: appendNumber(out, item, c.hour, 2, fill); break;
      // Midnight and noon both show 12, and 13:00 shows 1.
      case Element::Hour12: appendNumber(out, item, c.hour % 12 == 0 ? 12 : c.hour % 12, 2, fill); break;
      case Element::Minute: appendNumber(out, item, c.minute, 2, fill); break;
      case Element::Second: appendNumber(out, item, c.second, 2, fill); break;
      case Element::Meridian: out += cased(c.hour < 12 ? "AM" : "PM", item.letterCase); break;
      case Element::Quarter: appendNumber(out, item, (c.month - 1) / 3 + 1, 1, fill); break;
      case Element::JulianDay: appendNumber(out, item, dayCount, 7, fill); break;
      case Element::WeekOfYear: appendNumber(out, item, (dayOfYear(julianDay, c) - 1) / 7 + 1, 2, fill); break;
      case Element::WeekOfMonth: appendNumber(out, item, (c.day - 1) / 7 + 1, 1, fill); break;
      case Element::IsoWeek: appendNumber(out, item, isoWeek(dayCount).second, 2, fill); break;
      case Element::IsoYear4:
      case Element::IsoYear3:
      case Element::IsoYear2:
      case Element::IsoYear1: {
        static const int kDigits[] = {4, 3, 2, 1};
        const int digits = kDigits[static_cast<int>(item.element) - static_cast<int>(Element::IsoYear4)];
        // Without a sign, as the other year elements: the ISO year before 1
        // is 1 BC.
        const int isoYear = isoWeek(dayCount).first;
        const int year = isoYear > 0 ? isoYear : 1 - isoYear;
        const int shown = digits == 4 ? year : year % (digits == 3 ? 1000 : digits == 2 ? 100 : 10);
        // IYYY follows FM like YYYY, while the shorter ISO year forms always keep their digit
        // count.
        appendNumber(out, item, shown, digits, digits < 4 || fill);
        break;
      }
    }
  }
  // A text holds at most 4000 bytes; Oracle's buffer for a formatted date
  // is no larger.
  if (out.size() - start > 4000) fail(1801, "date format is too long for internal buffer");
}

namespace {

// The widths of number elements as FX reads them without FM.
int elementWidth(Element e) {
  // Any element not listed takes two digits.
  switch (e) {
    case Element::Year4:
    case Element::Round4: return 4;
    case Element::DayOfYear: return 3;
    case Element::JulianDay: return 7;
    case Element::DayOfWeek: return 1;
    default: return 2;
  }
}

// Reads `text` by `mask` into a civil date and time; `nanos` receives the
// fraction of a second FF reads (only when `timestamp`).
Civil parseCivil(const std::string& text, const std::string& mask, const Language& language, bool timestamp,
                 long long& nanos) {
  // Fields missing from the mask keep their defaults: the current year and month, day 1, 00:00:00.
  // Day names and D are read but not checked against the date. The twelve-hour clock and
  // day-of-year are resolved only after the whole text is read, so AM or PM may come before or
  // after HH.
  const Civil today = toCivil(now());
  Civil c{today.year, today.month, 1, 0, 0, 0};
  bool pm = false;
  bool twelveHour = false;
  bool exact = false;  // FX
  bool fill = false;   // FM, which lets FX take fewer digits
  int dayOfYear = 0;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    // Under FX, blanks in the text must be matched by the mask like any other character.
    if (exact) return;
    while (i < text.size() && text[i] == ' ') ++i;
  };
  // Reads greedily up to maxDigits. Under FX without FM the count must equal `width`, so "5" for
  // DD fails with 1862. An empty text at this point fails with 1840, and a non-digit with 1858.
  auto number = [&](int maxDigits, int width) {
    skipBlanks();
    if (i >= text.size() || std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
      if (i >= text.size()) fail(1840, "input value not long enough for date format");
      fail(1858, "a non-numeric character was found where a numeric was expected");
    }
    int value = 0;
    int digits = 0;
    while (i < text.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
      value = value * 10 + (text[i++] - '0');
      ++digits;
    }
    if (exact && !fill && digits != width) {
      fail(1862, "the numeric value does not match the length of the format item");
    }
    return std::make_pair(value, digits);
  };
  // A name of `names` (months or days, full or abbreviated) at the text's
  // position in any case: its index, -1 for none.
  const std::string upperText = upperName(text);  // the same bytes, names in upper case
  // Names are tried in table order and the first prefix wins.
  auto name = [&](const char* const* names, int count) {
    skipBlanks();
    for (int k = 0; k < count; ++k) {
      const std::size_t size = std::char_traits<char>::length(names[k]);
      if (upperText.compare(i, size, names[k]) == 0) {
        i += size;
        return k;
      }
    }
    return -1;
  };
  // A month by its name or abbreviation (MON and MONTH take either).
  auto month = [&] {
    // Full names are tried first. Otherwise JUNE would match JUN and leave an E for the next item.
    int k = name(language.months, 12);
    if (k < 0) k = name(language.monthAbbreviations, 12);
    if (k < 0) fail(1843, "not a valid month");
    return k + 1;
  };
  const std::vector<MaskItem> items = compile(mask);
  // The time of day at the end of the mask may be left out of the text: it
  // is then midnight.
  std::size_t timeFrom = items.size();
  while (timeFrom > 0 && isTimeOrLiteral(items[timeFrom - 1].element)) --timeFrom;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const MaskItem& item = items[k];
    if (k >= timeFrom && !exact) {
      skipBlanks();
      if (i >= text.size()) break;
    }
    // Every element with TH or SP is refused, before it is looked at.
    if (item.suffix != kNone) detail::unsupported("TH and SP in a TO_DATE format");
    switch (item.element) {
      case Element::Literal: {
        if (exact) {
          // FX: punctuation and quoted text exactly as the mask writes them.
          if (text.compare(i, item.literal.size(), item.literal) != 0) {
            fail(1861, "literal does not match format string");
          }
          i += item.literal.size();
          break;
        }
        // Punctuation in the mask matches any punctuation (or none) in the text.
        skipBlanks();
        // One punctuation character in the text stands in for the mask's literal. Example: DD/MM
        // reads 05-03, and also 0503, where the literal consumes nothing. A literal with letters
        // or digits must match exactly.
        if (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])) == 0) {
          ++i;
        } else if (i < text.size() && item.literal.find_first_not_of(" -/,.;:") != std::string::npos) {
          for (char ch : item.literal) {
            if (i >= text.size() || text[i] != ch) fail(1861, "literal does not match format string");
            ++i;
          }
        }
        break;
      }
      case Element::FillMode: fill = !fill; break;
      case Element::Exact: exact = !exact; break;
      case Element::Year4: c.year = number(4, 4).first; break;
      case Element::Round4:
      case Element::Round2: {
        // Two-digit years take the century whose window holds them. In 2024 (yy 24), 95 gives 1995
        // and 10 gives 2010. In 2060, 10 gives 2110 and 95 gives 2095.
        const auto [value, digits] = number(4, elementWidth(item.element));  // RR takes a four-digit year as it is
        if (digits > 2) {
          c.year = value;
        } else {
          const int century = currentYear() / 100;
          const int yy = currentYear() % 100;
          c.year = (century + (value < 50 ? (yy < 50 ? 0 : 1) : (yy < 50 ? -1 : 0))) * 100 + value;
        }
        break;
      }
      case Element::Year2: {
        const auto [value, digits] = number(exact ? 2 : 4, 2);  // YY takes a four-digit year as it is
        // No window here: in 2024, 95 gives 2095.
        c.year = digits > 2 ? value : currentYear() / 100 * 100 + value;
        break;
      }
      case Element::Month:
        // MM takes a month's name or abbreviation as well.
        skipBlanks();
        // A letter or a byte ≥ 0x80 (the lead byte of a UTF-8 name) switches MM to reading a month
        // name.
        if (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) != 0 ||
                                static_cast<unsigned char>(text[i]) >= 0x80)) {
          c.month = month();
          break;
        }
        c.month = number(2, 2).first;
        if (c.month < 1 || c.month > 12) fail(1843, "not a valid month");
        break;
      case Element::JulianDay: {
        const auto [value, digits] = number(7, 7);
        // The date is replaced by the one this day number falls on, while any time already read is
        // kept.
        if (value < 1 || value > 5373484) fail(1854, "julian date must be between 1 and 5373484");
        const Civil j = toCivil(static_cast<double>(value));
        c.year = j.year;
        c.month = j.month;
        c.day = j.day;
        break;
      }
      case Element::Quarter:
      case Element::IsoWeek:
      case Element::IsoYear4:
      case Element::IsoYear3:
      case Element::IsoYear2:
      case Element::IsoYear1:
      case Element::WeekOfYear:
      case Element::WeekOfMonth:
      case Element::Century:
      case Element::SignedCentury:
      case Element::YearSpelled:
      case Element::SignedYearSpelled: fail(1820, "format code cannot appear in date input format");
      case Element::MonthAbbrev:
      case Element::MonthName: c.month = month(); break;
      case Element::Day: c.day = number(2, 2).first; break;
      case Element::DayOfYear:
        // Only the lower bound can be checked here. The upper one depends on the year, which may
        // come later in the mask.
        dayOfYear = number(3, 3).first;
        if (dayOfYear < 1) fail(1848, "day of year must be between 1 and 365 (366 for leap year)");
        break;
      case Element::DayAbbrev:
      case Element::DayName:
        if (name(language.days, 7) < 0 && name(language.dayAbbreviations, 7) < 0) {
          fail(1846, "not a valid day of the week");
        }
        break;
      case Element::DayOfWeek: number(1, 1); break;
      case Element::Hour24:
        c.hour = number(2, 2).first;
        if (c.hour > 23) fail(1850, "hour must be between 0 and 23");
        break;
      case Element::Hour12:
        c.hour = number(2, 2).first;
        twelveHour = true;
        if (c.hour < 1 || c.hour > 12) fail(1849, "hour must be between 1 and 12");
        break;
      case Element::Minute:
        c.minute = number(2, 2).first;
        if (c.minute > 59) fail(1851, "minutes must be between 0 and 59");
        break;
      case Element::Second:
        c.second = number(2, 2).first;
        if (c.second > 59) fail(1852, "seconds must be between 0 and 59");
        break;
      case Element::Fraction: {
        if (!timestamp) fail(1821, "date format not recognized");
        // Up to nine digits (or those FF1-FF9 name), read as a fraction.
        const int most = item.digits > 0 ? item.digits : 9;
        // Unlike the other numbers, no blanks are skipped before the digits.
        if (i >= text.size() || std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
          fail(1858, "a non-numeric character was found where a numeric was expected");
        }
        long long value = 0;
        int digits = 0;
        while (i < text.size() && digits < most && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
          value = value * 10 + (text[i++] - '0');
          ++digits;
        }
        // Scaled to nine digits: "5" gives 500000000 nanoseconds.
        for (int d = digits; d < 9; ++d) value *= 10;
        nanos = value;
        break;
      }
      case Element::Radix:
        if (i >= text.size() || (text[i] != '.' && text[i] != ',')) fail(1861, "literal does not match format string");
        ++i;
        break;
      case Element::Meridian: {
        skipBlanks();
        // Only AM and PM with these three case patterns are accepted, and fewer than two
        // characters left fails with 1855.
        const std::string rest = i + 2 <= text.size() ? text.substr(i, 2) : "";
        if (rest == "PM" || rest == "pm" || rest == "Pm") pm = true;
        else if (rest != "AM" && rest != "am" && rest != "Am") fail(1855, "AM/A.M. or PM/P.M. required");
        i += 2;
        break;
      }
    }
  }
  skipBlanks();
  if (i < text.size()) fail(1830, "date format picture ends before converting entire input string");
  // 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13. Without HH or HH12, any AM or PM read
  // is ignored.
  if (twelveHour) c.hour = c.hour % 12 + (pm ? 12 : 0);
  if (dayOfYear > 0) {
    const int daysInYear = daysInMonth(c.year, 2) == 29 ? 366 : 365;
    if (dayOfYear > daysInYear) fail(1848, "day of year must be between 1 and 365 (366 for leap year)");
    c.month = 1;
    // Example: day 60 of 2024 subtracts January's 31, leaving 29, which fits February, giving
    // February 29.
    for (int rest = dayOfYear; rest > 0;) {
      const int days = daysInMonth(c.year, c.month);
      if (rest <= days) {
        c.day = rest;
        break;
      }
      rest -= days;
      ++c.month;
    }
  }
  if (c.day < 1 || c.day > 31) fail(1847, "day of month must be between 1 and last day of month");
  if (c.day > daysInMonth(c.year, c.month)) fail(1839, "date not valid for month specified");
  // Year 0 is rejected here, while the formatting range accepts it as 1 BC.
  if (c.year < -4712 || c.year > 9999 || c.year == 0) outOfRange();
  return c;
}

}  // namespace

double parse(const std::string& text, const std::string& mask, const Language& language) {
  long long nanos = 0;
  return fromCivil(parseCivil(text, mask, language, false, nanos));
}

Timestamp parseTimestamp(const std::string& text, const std::string& mask, const Language& language) {
  long long nanos = 0;
  // The date is turned into a timestamp with whole seconds, and the FF nanoseconds are then added
  // to it.
  const Timestamp t = timestampOfDate(fromCivil(parseCivil(text, mask, language, true, nanos)));
  return {t.day, t.nanos + nanos};
}

// --- timestamps and intervals -----------------------------------------------

std::string encodeTimestamp(const Timestamp& t) {
  // Fixed layout of 23 characters: a seven-digit day, a blank, five digits of seconds in the day,
  // a point and nine digits of nanoseconds. Example: day 2460000 at 3723.5 s gives "2460000
  // 03723.500000000". Zero padding makes the text order follow the time order while the day fits
  // seven digits.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%07lld %05lld.%09lld", t.day, t.nanos / kNanosPerSecond,
                t.nanos % kNanosPerSecond);
  return buffer;
}

bool decodeTimestamp(std::string_view text, Timestamp& t) {
  // Anything other than the exact layout written by encodeTimestamp is refused. `t.day` may
  // already be written when a later field fails.
  if (text.size() != 23 || text[7] != ' ' || text[13] != '.') return false;
  auto digits = [&](std::size_t from, std::size_t count, long long& out) {
    out = 0;
    for (std::size_t k = from; k < from + count; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      out = out * 10 + (text[k] - '0');
    }
    return true;
  };
  long long seconds = 0;
  long long nanos = 0;
  if (!digits(0, 7, t.day) || !digits(8, 5, seconds) || !digits(14, 9, nanos) || seconds >= 86400) return false;
  t.nanos = seconds * kNanosPerSecond + nanos;
  return true;
}

Timestamp timestampOfDate(double julianDay) {
  const double day = std::floor(checked(julianDay));
  // Rounded like toCivil: a fraction that rounds to 86400 seconds moves to the next day.
  long long seconds = std::llround((julianDay - day) * 86400.0);
  Timestamp t{static_cast<long long>(day), 0};
  if (seconds >= 86400) {
    seconds -= 86400;
    t.day += 1;
  }
  t.nanos = seconds * kNanosPerSecond;
  return t;
}

double dateOfTimestamp(const Timestamp& t) {
  // Rounds to the nearest second, half up: 1.5 s gives 2 s.
  const long long seconds = (t.nanos + kNanosPerSecond / 2) / kNanosPerSecond;
  return checked(static_cast<double>(t.day) + static_cast<double>(seconds) / 86400.0);
}

// Moves `t` by a signed number of nanoseconds and keeps the time of day within [0, one day).
// Example: 01:00 moved by -2 h gives 23:00 of the previous day. Only the resulting day is
// range-checked.
Timestamp moved(const Timestamp& t, long long nanos) {
  long long days = nanos / kNanosPerDay;
  long long rest = t.nanos + nanos % kNanosPerDay;
  if (rest < 0) {
    rest += kNanosPerDay;
    days -= 1;
  } else if (rest >= kNanosPerDay) {
    rest -= kNanosPerDay;
    days += 1;
  }
  const Timestamp out{t.day + days, rest};
  checked(static_cast<double>(out.day));
  return out;
}

Timestamp rounded(Timestamp t, int precision) {
  long long unit = 1;
  // The unit is 10^(9 - precision) nanoseconds, so precision 3 rounds to milliseconds.
  for (int k = precision; k < 9; ++k) unit *= 10;
  const long long kept = (t.nanos % kNanosPerSecond + unit / 2) / unit * unit;
  // The rounded fraction is re-added through moved so that a carry lands correctly. Example: .9996
  // s at precision 3 becomes a full second and can roll into the next day.
  return moved({t.day, t.nanos - t.nanos % kNanosPerSecond}, kept);
}

Timestamp nowPrecise() {
  struct timespec spec {};
  clock_gettime(CLOCK_REALTIME, &spec);
  const Timestamp t = timestampOfDate(localDay(spec.tv_sec));
  // Local whole seconds from localDay, plus the clock's nanoseconds truncated to microseconds.
  return {t.day, t.nanos + spec.tv_nsec / 1000 * 1000};
}

namespace {

[[noreturn]] void leadingTooSmall() { fail(1873, "the leading precision of the interval is too small"); }
[[noreturn]] void invalidInterval() { fail(1867, "the interval is invalid"); }

// The leading field's digits, refused beyond its precision.
std::string leadingField(long long value, int precision) {
  std::string digits = std::to_string(value);
  // to_string(0) is one digit, so zero is let through at precision 0. Example: 123 at precision 2
  // fails with 1873, and 5 at precision 2 gives "05".
  if (static_cast<int>(digits.size()) > precision && !(value == 0 && precision == 0)) leadingTooSmall();
  if (static_cast<int>(digits.size()) < precision) digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  return digits;
}

std::string twoDigits(long long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

std::string formatDaySecond(long long nanos, int dayPrecision, int fractionPrecision) {
  const bool negative = nanos < 0;
  // Taken through unsigned arithmetic so the most negative value can be negated without overflow.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(nanos) : nanos;
  const auto whole = static_cast<long long>(magnitude / kNanosPerSecond);
  long long fraction = static_cast<long long>(magnitude % kNanosPerSecond);
  for (int k = fractionPrecision; k < 9; ++k) fraction /= 10;
  std::string out = negative ? "-" : "+";
  // Example: 90061.5 s at precisions (2, 3) gives +01 01:01:01.500, since 90061 = 86400 + 3600 +
  // 60 + 1.
  out += leadingField(whole / 86400, dayPrecision) + " " + twoDigits(whole / 3600 % 24) + ":" +
         twoDigits(whole / 60 % 60) + ":" + twoDigits(whole % 60);
  if (fractionPrecision > 0) out += "." + padded(fraction, fractionPrecision, true);
  return out;
}

std::string formatYearMonth(long long months, int yearPrecision) {
  const bool negative = months < 0;
  const long long magnitude = negative ? -months : months;
  // Example: 14 months at precision 2 gives +01-02, and -14 gives -01-02.
  return (negative ? "-" : "+") + leadingField(magnitude / 12, yearPrecision) + "-" + twoDigits(magnitude % 12);
}

namespace {

// The fields of an interval literal: numbers separated by the characters
// `separators` names in order ("  ::." for DAY TO SECOND: a blank, two
// colons, a point). Returns the numbers and the fraction's digits.
struct IntervalFields {
  // Set by a leading '-', and applied to the whole interval.
  bool negative = false;
  std::vector<long long> numbers;
  // Digits written per number; readFields keeps them beside the numbers so callers can check the
  // leading precision and scale the fraction.
  std::vector<int> widths;
};

// Blanks are allowed only around the literal. Each number needs at least one digit and at most 18,
// which keeps it within long long. Reading stops when the separators run out or the next character
// is not the expected one, and anything left over fails with 1867. Example: "3 04:05:06.7" with "
// ::." gives [3, 4, 5, 6, 7].
IntervalFields readFields(const std::string& text, const std::string& separators) {
  IntervalFields f;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) f.negative = text[i++] == '-';
  for (std::size_t field = 0;; ++field) {
    const std::size_t start = i;
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
      if (i - start >= 18) invalidInterval();
      value = value * 10 + (text[i++] - '0');
    }
    if (i == start) invalidInterval();
    f.numbers.push_back(value);
    f.widths.push_back(static_cast<int>(i - start));
    if (field == separators.size() || i == text.size() || text[i] != separators[field]) break;
    ++i;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) invalidInterval();
  return f;
}

// Exact, case-sensitive match against the upper-case field names.
int fieldIndex(const std::string& name, const char* const* names, int count) {
  for (int k = 0; k < count; ++k) {
    if (name == names[k]) return k;
  }
  return -1;
}

}  // namespace

// Returns signed nanoseconds. Example: DAY TO SECOND with "3 04:05:06.7" gives 3 days + 4 h + 5
// min + 6.7 s. Only fields after the leading one are bounded (hours < 24, minutes and seconds <
// 60), while the leading field is bounded by its digit count.
long long parseDaySecond(const std::string& text, const std::string& leading, const std::string& trailing,
                         int leadingPrecision, int fractionPrecision) {
  static const char* const kFields[] = {"DAY", "HOUR", "MINUTE", "SECOND"};
  const int first = fieldIndex(leading, kFields, 4);
  const int last = trailing.empty() ? first : fieldIndex(trailing, kFields, 4);
  if (first < 0 || last < first) invalidInterval();
  // The separators between the fields from `first` to `last`, and the
  // point before a fraction of the seconds.
  static const char kSeparators[] = {' ', ':', ':'};
  std::string separators;
  // kSeparators[k] sits between field k and field k + 1, so HOUR TO SECOND gives "::".
  for (int k = first; k < last; ++k) separators += kSeparators[k];
  if (last == 3) separators += '.';
  const IntervalFields f = readFields(text, separators);
  const std::size_t wanted = static_cast<std::size_t>(last - first + 1);
  // A fraction is optional and only allowed when the literal ends at SECOND.
  if (f.numbers.size() < wanted || f.numbers.size() > wanted + (last == 3 ? 1 : 0)) invalidInterval();
  if (f.widths[0] > leadingPrecision) leadingTooSmall();
  static const long long kUnits[] = {86400LL * kNanosPerSecond, 3600LL * kNanosPerSecond, 60LL * kNanosPerSecond,
                                     kNanosPerSecond};
  static const long long kLimits[] = {0, 24, 60, 60};
  static const int kErrors[] = {0, 1850, 1851, 1852};
  static const char* const kMessages[] = {"", "hour must be between 0 and 23", "minutes must be between 0 and 59",
                                          "seconds must be between 0 and 59"};
  long long nanos = 0;
  for (std::size_t k = 0; k < wanted; ++k) {
    const int field = first + static_cast<int>(k);
    const long long v = f.numbers[k];
    if (k > 0 && v >= kLimits[field]) fail(kErrors[field], kMessages[field]);
    // 64 bits of nanoseconds hold about 106,751 days.
    if (static_cast<double>(v) * static_cast<double>(kUnits[field]) > 9.2e18) {
      detail::unsupported("intervals of more than 106,750 days");
    }
    nanos += v * kUnits[field];
  }
  if (f.numbers.size() > wanted) {
    long long fraction = f.numbers.back();
    int digits = f.widths.back();
    // Normalised to nine digits, then rounded half up to fractionPrecision. Example: ".7" at
    // precision 0 gives 700000000 plus 500000000, which adds one whole second.
    for (; digits > 9; --digits) fraction /= 10;
    for (; digits < 9; ++digits) fraction *= 10;
    long long unit = 1;
    for (int k = fractionPrecision; k < 9; ++k) unit *= 10;
    nanos += (fraction + unit / 2) / unit * unit;
  }
  return f.negative ? -nanos : nanos;
}

long long parseYearMonth(const std::string& text, const std::string& leading, const std::string& trailing,
                         int leadingPrecision) {
  // Only YEAR, MONTH and YEAR TO MONTH are valid.
  const bool years = leading == "YEAR";
  if (!years && leading != "MONTH") invalidInterval();
  if (!trailing.empty() && (!years || trailing != "MONTH")) invalidInterval();
  const IntervalFields f = readFields(text, trailing.empty() ? "" : "-");
  if (f.numbers.size() != (trailing.empty() ? 1U : 2U)) invalidInterval();
  if (f.widths[0] > leadingPrecision) leadingTooSmall();
  // Example: YEAR TO MONTH "2-11" gives 35 months, and MONTH "30" gives 30 months.
  long long months = years ? f.numbers[0] * 12 : f.numbers[0];
  if (f.numbers.size() == 2) {
    if (f.numbers[1] > 11) fail(1843, "not a valid month");
    months += f.numbers[1];
  }
  return f.negative ? -months : months;
}

}  // namespace oradb::dates
