#include "platform/oradb/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/numtext.h"

namespace oradb::numbers {
namespace {

// The decimal digits of a finite value: value = 0.d1d2d3... * 10^exponent,
// at most 15 digits, no trailing zeros; digits empty for zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal decompose(double value) {
  Decimal d;
  if (value == 0.0 || !std::isfinite(value)) return d;
  if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value)) {
    // An integer a double holds exactly keeps all its digits.
    d.negative = value < 0;
    d.digits = rtl::numtext::fixed(std::fabs(value), 0);
    d.exponent = static_cast<int>(d.digits.size());
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
  }
  const std::string text = rtl::numtext::scientific(value, 14);  // -d.dddddddddddddde+XX
  const char* p = text.c_str();
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  d.exponent = std::atoi(p + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

double compose(const Decimal& d) {
  if (d.digits.empty()) return 0.0;
  const std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
  double value = 0.0;
  rtl::numtext::parseDouble(text, value);
  return value;
}

// Keeps the digits before position `keep` (counted from the decimal point of
// the value, i.e. places after the point); returns whether any dropped digit
// was >= 5 (for rounding) through `roundUp`.
Decimal cut(const Decimal& d, int places, bool& firstDroppedAtLeastFive) {
  Decimal r = d;
  firstDroppedAtLeastFive = false;
  const int keep = d.exponent + places;  // number of digits kept
  if (keep <= 0) {
    firstDroppedAtLeastFive = keep == 0 && !d.digits.empty() && d.digits[0] >= '5';
    r.digits.clear();
    return r;
  }
  if (keep >= static_cast<int>(d.digits.size())) return r;
  firstDroppedAtLeastFive = d.digits[static_cast<std::size_t>(keep)] >= '5';
  r.digits.resize(static_cast<std::size_t>(keep));
  return r;
}

}  // namespace

double snap(double value) {
  if (!std::isfinite(value)) return value;
  return compose(decompose(value));
}

double truncate(double value, int places) {
  bool unused = false;
  Decimal r = cut(decompose(value), places, unused);
  return compose(r);
}

double round(double value, int places) {
  const Decimal d = decompose(value);
  bool up = false;
  Decimal r = cut(d, places, up);
  double result = compose(r);
  if (up) {
    const double unit = std::pow(10.0, -places);
    result = snap(result + (d.negative ? -unit : unit));
  }
  return result;
}

std::string defaultText(std::int64_t value) { return std::to_string(value); }

std::string defaultText(double value, char decimal) {
  const Decimal d = decompose(value);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent > 40 || d.exponent < -38) {
    // Too long for positional text: Oracle's scientific form, 1.5E+45.
    out += d.digits[0];
    out += decimal;
    out += n > 1 ? d.digits.substr(1) : "0";
    const int e = d.exponent - 1;
    out += e < 0 ? "E-" : "E+";
    const int a = e < 0 ? -e : e;
    if (a < 10) out += '0';
    out += std::to_string(a);
    return out;
  }
  if (d.exponent <= 0) {
    out += decimal;
    out.append(static_cast<std::size_t>(-d.exponent), '0');
    out += d.digits;
  } else if (d.exponent >= n) {
    out += d.digits;
    out.append(static_cast<std::size_t>(d.exponent - n), '0');
  } else {
    out += d.digits.substr(0, static_cast<std::size_t>(d.exponent));
    out += decimal;
    out += d.digits.substr(static_cast<std::size_t>(d.exponent));
  }
  return out;
}

bool parse(const std::string& text, char decimal, double& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  std::string plain;
  if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  bool digits = false;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
    plain += text[i++];
    digits = true;
  }
  if (i < n && text[i] == decimal) {
    plain += '.';
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
      plain += text[i++];
      digits = true;
    }
  }
  if (!digits) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    bool exponentDigits = false;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
      plain += text[i++];
      exponentDigits = true;
    }
    if (!exponentDigits) return false;
  }
  while (i < n && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  if (i != n) return false;
  return rtl::numtext::parseDouble(plain, out);
}

bool formatWithMask(double value, const std::string& mask, char decimal, char group, std::string& out) {
  std::string m;
  bool fillMode = false;
  bool sign = false;
  bool trailingMinus = false;
  bool dollar = false;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(mask[i])));
    if (c == 'F' && i + 1 < mask.size() && std::toupper(static_cast<unsigned char>(mask[i + 1])) == 'M') {
      fillMode = true;
      ++i;
    } else if (c == 'M' && i + 1 < mask.size() && std::toupper(static_cast<unsigned char>(mask[i + 1])) == 'I') {
      trailingMinus = true;
      ++i;
    } else if (c == 'S') {
      sign = true;
    } else if (c == '$') {
      dollar = true;
    } else if (c == '9' || c == '0' || c == 'D' || c == 'G' || c == '.' || c == ',') {
      m += c;
    } else {
      return false;
    }
  }
  const std::size_t point = m.find_first_of("D.");
  const std::string integerMask = m.substr(0, point);
  const std::string fractionMask = point == std::string::npos ? "" : m.substr(point + 1);
  int places = 0;
  for (char c : fractionMask) {
    if (c == '9' || c == '0') ++places;
  }
  const double rounded = round(std::fabs(value), places);
  const std::string text = rtl::numtext::fixed(rounded, places);
  const std::size_t dot = text.find('.');
  std::string intDigits = text.substr(0, dot);
  const std::string fracDigits = dot == std::string::npos ? "" : text.substr(dot + 1);
  int maskDigits = 0;
  int leadingZeroAt = -1;
  for (std::size_t i = 0; i < integerMask.size(); ++i) {
    if (integerMask[i] == '9' || integerMask[i] == '0') {
      if (integerMask[i] == '0' && leadingZeroAt < 0) leadingZeroAt = maskDigits;
      ++maskDigits;
    }
  }
  if (intDigits == "0") intDigits.clear();
  if (static_cast<int>(intDigits.size()) > maskDigits) {
    out = std::string(static_cast<std::size_t>(maskDigits + places + 2), '#');
    return true;
  }
  // Fill the integer part from the right.
  std::string integer;
  int digitIndex = static_cast<int>(intDigits.size()) - 1;
  int position = maskDigits - 1;
  for (std::size_t k = integerMask.size(); k-- > 0;) {
    const char c = integerMask[k];
    if (c == '9' || c == '0') {
      // A 0 in the mask forces a digit there and everywhere to its right.
      const bool forced = leadingZeroAt >= 0 && position >= leadingZeroAt;
      if (digitIndex >= 0) {
        integer.insert(integer.begin(), intDigits[static_cast<std::size_t>(digitIndex--)]);
      } else if (forced || (places == 0 && position == maskDigits - 1)) {
        integer.insert(integer.begin(), '0');
      } else {
        integer.insert(integer.begin(), ' ');
      }
      --position;
    } else {
      const bool inside = digitIndex >= 0 || (!integer.empty() && integer.front() != ' ');
      integer.insert(integer.begin(), inside ? (c == 'G' ? group : ',') : ' ');
    }
  }
  std::string result = integer;
  if (point != std::string::npos) {
    result += m[point] == 'D' ? decimal : '.';
    result += fracDigits;
  }
  const bool negative = value < 0 && rounded != 0.0;
  const std::size_t firstNonBlank = result.find_first_not_of(' ');
  std::string lead = firstNonBlank == std::string::npos ? result : result.substr(0, firstNonBlank);
  std::string body = firstNonBlank == std::string::npos ? "" : result.substr(firstNonBlank);
  std::string signText;
  if (sign) {
    signText = negative ? "-" : "+";
  } else if (!trailingMinus) {
    signText = negative ? "-" : " ";
  }
  if (dollar) body = "$" + body;
  if (trailingMinus) {
    out = lead + signText + body + (negative ? "-" : " ");
  } else {
    out = lead + signText + body;
  }
  if (fillMode) {
    const std::size_t a = out.find_first_not_of(' ');
    const std::size_t b = out.find_last_not_of(' ');
    out = a == std::string::npos ? "" : out.substr(a, b - a + 1);
  }
  return true;
}

bool asInteger(double value, std::int64_t& out) {
  if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9.0e15) return false;
  out = static_cast<std::int64_t>(value);
  return true;
}

}  // namespace oradb::numbers
