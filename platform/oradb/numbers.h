// Decimal arithmetic helpers: Oracle's NUMBER is decimal, the engine's values
// are doubles. Results are kept to 15 significant digits, which removes the
// binary noise of doubles (0.29 * 100 gives 29, not 28.999999999999996), and
// trunc/round work on the decimal digits of the value. Integers a double
// holds exactly (below 2^53) keep all their digits.
#pragma once

#include <cstdint>
#include <string>

namespace oradb::numbers {

// The scale ora_fit_number takes for a value kept as given (FLOAT), outside
// the scales a NUMBER may declare (-84 to 127).
constexpr int kScaleKeptAsGiven = 1000;

// The decimal digits of a finite value: value = 0.d1d2d3... * 10^exponent,
// at most 15 digits (all of them for an integer a double holds exactly), no
// trailing zeros; digits empty for zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal decompose(double value);
double compose(const Decimal& d);
// The digits rounded (half away from zero) or cut to `places` places after
// the decimal point; places may be negative.
Decimal roundDigits(const Decimal& d, long long places);
Decimal truncateDigits(const Decimal& d, long long places);

// The value rounded to 15 significant digits.
double snap(double value);

// trunc(value, places) and round(value, places) on the decimal digits;
// places may be negative (trunc(1234, -2) = 1200). Rounding is half away
// from zero.
double truncate(double value, long long places);
double round(double value, long long places);
// The same for a decimal of at most 15 digits and 15 places and places >=
// 0: its digits cut or rounded, already what keeping 15 significant digits
// gives. False for other values.
bool shortened(double value, long long places, bool round, double& out);

// a + b, a - b and a * b computed on the decimal digits and rounded to 15
// significant digits. Throws ORA-03001 when that would change a digit of
// the integer part (a result beyond 15 digits that is no integer a double
// holds exactly): the engine refuses what it cannot keep.
double add(double a, double b);
double multiply(double a, double b);
// The same for decimals of at most 15 digits and 15 places whose sum or
// product has at most 15 digits (and 22 places): exact, already what
// keeping 15 significant digits gives. False for other operands, which
// take add() and multiply().
bool shortSum(double a, double b, double& out);
bool shortProduct(double a, double b, double& out);
// a + b, a - b or a * b ('+', '-', '*') of integers whose result leaves 64
// bits, kept or refused as above.
double wideIntegers(long long a, long long b, char op);

// A total kept exact on the decimal digits of its terms (up to 38 digits):
// a term taken off again leaves exactly what the others make, as a moving
// window's sum needs. Zero bytes are the empty total (SQLite hands an
// aggregate's state over zero-filled, aligned for 64 bits: the 128-bit
// mantissa is kept as two halves).
struct ExactTotal {
  long long high;
  unsigned long long low;
  long long exponent;
};
// Adds or takes off a term; ORA-03001 when the total would need more digits.
void addTerm(ExactTotal& total, double term, bool takeOff);
void addIntegerTerm(ExactTotal& total, long long term, bool takeOff);
// The total as add() keeps a result; `integer` set when it is one that fits
// 64 bits.
double totalValue(const ExactTotal& total);
bool totalInteger(const ExactTotal& total, long long& integer);

// MOD (the remainder of a truncated quotient, with the dividend's sign) and
// REMAINDER (of the nearest quotient, an even one on a tie), exact on the
// decimal digits. `b` is not zero.
double mod(double a, double b);
double remainder(double a, double b);

// Throws ORA-03001 for a number written with more than 15 significant
// digits that no double holds exactly.
void checkDigits(const std::string& text, double value);

// Oracle's default text of a number (TO_CHAR without mask): at most 15
// significant digits, no trailing zeros, no leading zero before the decimal
// character (".5", "-.5"), `decimal` as the decimal character.
std::string defaultText(double value, char decimal);
std::string defaultText(std::int64_t value);

// Parses a number written with `decimal` as the decimal character, blanks
// around it allowed, optional sign and exponent. False when it is not one.
bool parse(const std::string& text, char decimal, double& out);

// True when `value` is integral and fits a 64-bit integer.
bool asInteger(double value, std::int64_t& out);

}  // namespace oradb::numbers
