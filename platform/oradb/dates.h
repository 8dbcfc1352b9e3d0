// Oracle DATE values as the engine stores them: chronological Julian day
// numbers, midnight-aligned (the integer part is the day, 30 December 1899
// is 2415019; the fraction is the time of day), and their conversion to and
// from text with Oracle's format masks.
#pragma once

#include <string>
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

// TO_CHAR(date, mask) with the elements YYYY, RRRR, YY, RR, MM, MON, MONTH,
// DD, DDD, DY, DAY, D, HH24, HH12, HH, MI, SS, AM/PM, Q, J, WW, W, IW, IYYY,
// IYY, IY, I, FM, the suffixes TH, SP, SPTH and THSP after a number,
// punctuation and "quoted text". Throws ORA-01821 for an element it does
// not know. Names are in `language`; in fill mode (the default) MONTH and
// DAY are padded with blanks to the language's longest name.
std::string format(double julianDay, const std::string& mask, const Language& language = american());

struct MaskItem;

// A TO_CHAR mask compiled once, for formatting many dates with it.
class DateMask {
 public:
  // ORA-01821 for an element it does not know.
  explicit DateMask(const std::string& mask);
  ~DateMask();
  // ORA-01841 for a day outside the range of dates.
  std::string format(double julianDay, const Language& language) const;

 private:
  std::vector<MaskItem> items_;
};

// TO_DATE(text, mask): throws Oracle's conversion errors (ORA-01861,
// ORA-01843, ORA-01847, ORA-01858, ORA-01830, ...). Matches as Oracle
// does: punctuation matches any punctuation, RR takes four digits, MM a
// month's name; Q, WW, W, IW and the ISO years fail with ORA-01820. Names
// are read in `language`, in any case.
double parse(const std::string& text, const std::string& mask, const Language& language = american());

// True when the mask holds a date element (YYYY, MM, DD, HH24, ...), so
// TO_CHAR of a value of unknown type formats it as a date.
bool isDateMask(const std::string& mask);

}  // namespace oradb::dates
