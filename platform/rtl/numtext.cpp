#include "platform/rtl/numtext.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace rtl::numtext {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` has the shape that parseDouble documents. from_chars alone
// would take "inf" and "nan" and refuse a leading "+".
bool wellFormed(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (i < n && isDigit(text[i])) ++i, digits = true;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) ++i, digits = true;
  }
  if (!digits) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    bool exponentDigits = false;
    while (i < n && isDigit(text[i])) ++i, exponentDigits = true;
    if (!exponentDigits) return false;
  }
  return i == n;
}

// The power of ten of a well-formed number's first significant digit plus
// one: 1234.5 gives 4, 0.05 gives -1; tells overflow from underflow.
long magnitude(std::string_view text) {
  long integerDigits = 0, leadingFractionZeros = 0;
  bool seenSignificant = false, inFraction = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    const char c = text[i];
    if (c == '.') {
      inFraction = true;
    } else if (isDigit(c)) {
      if (c != '0') seenSignificant = true;
      if (!inFraction && seenSignificant) ++integerDigits;
      if (inFraction && !seenSignificant) ++leadingFractionZeros;
    }
  }
  long exponent = 0;
  if (i < text.size()) {
    std::string_view e = text.substr(i + 1);
    if (!e.empty() && e.front() == '+') e.remove_prefix(1);
    if (std::from_chars(e.data(), e.data() + e.size(), exponent).ec != std::errc{})
      exponent = e.front() == '-' ? -(1L << 40) : (1L << 40);  // beyond any double either way
  }
  return exponent + (integerDigits > 0 ? integerDigits : -leadingFractionZeros);
}

template <typename... Format>
std::string print(double value, Format... format) {
  char buffer[400];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
  if (r.ec != std::errc{}) return {};  // cannot happen: 400 bytes hold any double
  return std::string(buffer, r.ptr);
}

}  // namespace

bool parseDouble(std::string_view text, double& out) {
  if (!wellFormed(text)) return false;
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out of range: from_chars leaves the value alone; the number overflows to
  // infinity or underflows to zero, as strtod gives it.
  if (r.ec == std::errc::result_out_of_range) {
    const double limit = magnitude(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    value = text.front() == '-' ? -limit : limit;
  } else if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) {
    return false;
  }
  out = value;
  return true;
}

std::string fixed(double value, int places) { return print(value, std::chars_format::fixed, places); }

std::string scientific(double value, int places) { return print(value, std::chars_format::scientific, places); }

std::string general(double value, int significant) { return print(value, std::chars_format::general, significant); }

}  // namespace rtl::numtext
