// Conversions between numbers and text that never read the process locale:
// "." is the decimal point whatever LC_NUMERIC says, no grouping, no blanks.
//
// This is a rule for platform/ and erp/: a number becomes text, and text a
// number, only through these functions or std::to_chars / std::from_chars.
// strtod, atof, std::stod, printf's %f/%g/%e and std::to_string of a
// floating value all follow the locale that Qt sets from the environment, so
// under pt_BR they read and write "," and corrupt every value they touch. The
// regional settings (regional.h) are the one locale-aware number text.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl::numtext {

// Parses a whole text as a decimal number: an optional sign, digits with an
// optional "." and fraction (".5" and "5." included), an optional exponent
// ("1e-7", "2E+3"). No blanks, no grouping, no hexadecimal, no inf or nan.
// Returns false, leaving `out` alone, when the text is anything else.
bool parseDouble(std::string_view text, double& out);

// The value with `places` digits after the point, rounded: "1234.50".
std::string fixed(double value, int places);

// The value as d.ddd...e±XX with `places` digits after the point.
std::string scientific(double value, int places);

// The shortest general form with at most `significant` digits: plain
// notation for moderate exponents, scientific otherwise; no trailing zeros.
std::string general(double value, int significant);

// Appends an integer's digits (and its sign) to `out`.
inline void appendInteger(std::string& out, std::int64_t value) {
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// A value as an integer mantissa of at most 15 digits over 10^places, with
// at most 15 places, the fewest places that give the value back: such a
// decimal is the only one of 15 significant digits that reads back as the
// value, so it is what rounding the value to 15 digits gives. False for
// other values (and for infinities and NaN).
inline bool shortDecimal(double value, std::int64_t& mantissa, int& places) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double magnitude = std::fabs(value);
  for (places = 0; places <= 15; ++places) {
    const double m = std::nearbyint(magnitude * kPowersOfTen[places]);
    if (!(m < 1e15)) return false;
    if (m / kPowersOfTen[places] == magnitude) {
      mantissa = static_cast<std::int64_t>(value < 0 ? -m : m);
      return true;
    }
  }
  return false;
}

}  // namespace rtl::numtext
