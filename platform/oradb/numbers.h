// Decimal arithmetic helpers: Oracle's NUMBER is decimal, the engine's values
// are doubles. Results are kept to 15 significant digits, which removes the
// binary noise of doubles (0.29 * 100 gives 29, not 28.999999999999996), and
// trunc/round work on the decimal digits of the value. Integers a double
// holds exactly (below 2^53) keep all their digits.
#pragma once

#include <cstdint>
#include <string>

namespace oradb::numbers {

// The value rounded to 15 significant digits.
double snap(double value);

// trunc(value, places) and round(value, places) on the decimal digits;
// places may be negative (trunc(1234, -2) = 1200). Rounding is half away
// from zero.
double truncate(double value, int places);
double round(double value, int places);

// Oracle's default text of a number (TO_CHAR without mask): at most 15
// significant digits, no trailing zeros, no leading zero before the decimal
// character (".5", "-.5"), `decimal` as the decimal character.
std::string defaultText(double value, char decimal);
std::string defaultText(std::int64_t value);

// Parses a number written with `decimal` as the decimal character, blanks
// around it allowed, optional sign and exponent. False when it is not one.
bool parse(const std::string& text, char decimal, double& out);

// TO_CHAR(number, mask) for masks made of 9, 0, D, G, the characters "." and
// ",", FM, S, a leading or trailing "-" (MI) and $. False for other masks.
bool formatWithMask(double value, const std::string& mask, char decimal, char group, std::string& out);

// True when `value` is integral and fits a 64-bit integer.
bool asInteger(double value, std::int64_t& out);

}  // namespace oradb::numbers
