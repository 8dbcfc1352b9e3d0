// Oracle DATE values as the engine stores them: chronological Julian day
// numbers, midnight-aligned (the integer part is the day, 30 December 1899
// is 2415019; the fraction is the time of day), and their conversion to and
// from text with Oracle's format masks.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace oradb::dates {

struct Civil {
  int year = 1;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Dates run from 1 January 4712 BC to 31 December 9999 23:59:59.
double fromCivil(const Civil& c);
// ORA-01841 for a day outside that range.
Civil toCivil(double julianDay);
// The day itself when it is inside the range; ORA-01841 otherwise.
double checked(double julianDay);
[[noreturn]] void outOfRange();

// The date and time with the fraction of its second dropped: a DATE holds
// whole seconds.
double wholeSeconds(double julianDay);

// The local date and time now.
double now();

// The names of months and days in a language NLS_DATE_LANGUAGE chooses.
struct Language;

// AMERICAN, the session's language until ALTER SESSION changes it.
const Language& american();

// The language of an NLS_DATE_LANGUAGE value in any case: AMERICAN,
// ENGLISH (the same names) or BRAZILIAN PORTUGUESE; null for any other.
const Language* languageNamed(const std::string& name);

// The day of the week (0 Sunday .. 6 Saturday) a text names in `language`
// as NEXT_DAY reads it: its abbreviation, in any case, and whatever follows
// it; -1 when it names none.
int weekdayNamed(const std::string& text, const Language& language);

// A TIMESTAMP value: a day (chronological Julian day number) and the
// nanoseconds since its midnight.
struct Timestamp {
  long long day = 0;
  long long nanos = 0;
};

constexpr long long kNanosPerSecond = 1000000000LL;
constexpr long long kNanosPerDay = 86400LL * kNanosPerSecond;

// A timestamp's fraction of a second as TO_CHAR's FF prints it: the
// nanoseconds and the digits the value's type keeps (0-9).
struct Fraction {
  long long nanos = 0;
  int precision = 6;
};

// The stored form of a TIMESTAMP: "DDDDDDD SSSSS.NNNNNNNNN" (the day, the
// seconds of the day, the nanoseconds), of fixed width so that the texts
// sort as the values do.
std::string encodeTimestamp(const Timestamp& t);
// False when `text` is not a stored timestamp.
bool decodeTimestamp(std::string_view text, Timestamp& t);
// A DATE's day and time; ORA-01841 outside the range of dates.
Timestamp timestampOfDate(double julianDay);
// The DATE of a timestamp: its fraction of a second rounded to the second.
double dateOfTimestamp(const Timestamp& t);
// The fraction of a second rounded to `precision` digits (0-9); ORA-01841
// when the rounding leaves the range of dates.
Timestamp rounded(Timestamp t, int precision);
// The timestamp moved by a number of nanoseconds, inside the range of dates.
Timestamp moved(const Timestamp& t, long long nanos);
// The local date and time now, to the microsecond.
Timestamp nowPrecise();

// INTERVAL DAY TO SECOND values are held as nanoseconds, INTERVAL YEAR TO
// MONTH values as months. Their texts, as Oracle writes them: "+01
// 02:03:04.500000" (the days to `dayPrecision` digits, the fraction to
// `fractionPrecision`) and "+01-02"; ORA-01873 when the leading field has
// more digits than its precision.
std::string formatDaySecond(long long nanos, int dayPrecision, int fractionPrecision);
std::string formatYearMonth(long long months, int yearPrecision);
// An interval literal's text read for its fields: `leading` and `trailing`
// are DAY, HOUR, MINUTE, SECOND (or YEAR, MONTH); `trailing` is empty for a
// single field. ORA-01867 for a text that does not fit the fields, ORA-01873
// for a leading field wider than `leadingPrecision`, Oracle's range errors
// for the other fields. The fraction is rounded to `fractionPrecision`.
long long parseDaySecond(const std::string& text, const std::string& leading, const std::string& trailing,
                         int leadingPrecision, int fractionPrecision);
long long parseYearMonth(const std::string& text, const std::string& leading, const std::string& trailing,
                         int leadingPrecision);

// TO_CHAR(date, mask) with the elements YYYY, RRRR, YY, RR, MM, MON, MONTH,
// DD, DDD, DY, DAY, D, HH24, HH12, HH, MI, SS, AM/PM, Q, J, WW, W, IW, IYYY,
// IYY, IY, I, CC, SCC, YEAR, SYEAR, FM, FX, the suffixes TH, SP, SPTH and
// THSP after a number, punctuation and "quoted text"; of a timestamp also
// FF, FF1-FF9 and X. Throws ORA-01821 for an element it does not know (FF
// of a DATE included). Names are in `language`; in fill mode (the default)
// MONTH and DAY are padded with blanks to the language's longest name; each
// FM turns fill mode off or on again.
std::string format(double julianDay, const std::string& mask, const Language& language = american());

struct MaskItem;

// A TO_CHAR mask compiled once, for formatting many dates with it.
class DateMask {
 public:
  // ORA-01821 for an element it does not know.
  explicit DateMask(const std::string& mask);
  ~DateMask();
  // ORA-01841 for a day outside the range of dates. `fraction` is a
  // timestamp's; null for a DATE.
  std::string format(double julianDay, const Language& language, const Fraction* fraction = nullptr) const;
  // As format, appending the text to `out`.
  void formatTo(std::string& out, double julianDay, const Language& language, const Fraction* fraction = nullptr) const;
  // True when the mask writes no names: its text is the same in every
  // language.
  bool writesDigitsOnly() const { return fixedDigits_; }

 private:
  // A mask of numbers of fixed width (YYYY, RRRR, MM, DD, HH24, MI, SS)
  // and short literals only, in fill mode: its digits are written straight
  // into one buffer.
  void writeDigits(std::string& out, double julianDay) const;

  std::vector<MaskItem> items_;
  bool fixedDigits_ = false;
  // The day writeDigits wrote last and its text: a statement's rows often
  // share their day, and its text is then copied, not worked out again.
  mutable double lastDay_ = std::numeric_limits<double>::quiet_NaN();
  mutable char lastText_[64];
  mutable std::size_t lastSize_ = 0;
};

// TO_DATE(text, mask): throws Oracle's conversion errors (ORA-01861,
// ORA-01843, ORA-01847, ORA-01858, ORA-01830, ...). Matches as Oracle
// does: punctuation matches any punctuation, RR takes four digits, MM a
// month's name; Q, WW, W, IW and the ISO years fail with ORA-01820. Names
// are read in `language`, in any case.
// FX requires the text to match the mask exactly: punctuation and quoted
// text as written (ORA-01861), numbers with all their digits unless FM is
// on too (ORA-01862). CC, SCC, YEAR and SYEAR fail with ORA-01820, FF with
// ORA-01821 (TO_TIMESTAMP reads it).
double parse(const std::string& text, const std::string& mask, const Language& language = american());

// TO_TIMESTAMP(text, mask): as parse, FF reading up to nine digits of a
// second's fraction and X a radix character.
Timestamp parseTimestamp(const std::string& text, const std::string& mask, const Language& language = american());

// True when the mask holds a date element (YYYY, MM, DD, HH24, ...), so
// TO_CHAR of a value of unknown type formats it as a date.
bool isDateMask(const std::string& mask);

}  // namespace oradb::dates
