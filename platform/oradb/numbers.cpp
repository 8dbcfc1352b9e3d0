#include "platform/oradb/numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/oradb/errors.h"
#include "platform/rtl/numtext.h"

namespace oradb::numbers {

namespace {

// 10^0 .. 10^22, each exact in a double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kExactIntegers = 9007199254740992.0;  // 2^53

// The digits of `magnitude`, an integer below 2^53, without trailing zeros.
void setDigits(Decimal& d, std::uint64_t magnitude) {
  char buffer[24];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
  d.digits.assign(buffer, end);
  d.exponent = static_cast<int>(d.digits.size());
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// mantissa / 10^places for a mantissa below 10^15 in magnitude: one
// correctly rounded division, the double nearest the decimal, as compose()
// gives it.
double fromSmall(std::int64_t mantissa, int places) {
  return places == 0 ? static_cast<double>(mantissa) : static_cast<double>(mantissa) / kPowersOfTen[places];
}

}  // namespace

Decimal decompose(double value) {
  Decimal d;
  if (value == 0.0 || !std::isfinite(value)) return d;
  d.negative = value < 0;
  const double magnitude = std::fabs(value);
  // An integer a double holds exactly keeps all its digits.
  if (magnitude < kExactIntegers && value == std::trunc(value)) {
    setDigits(d, static_cast<std::uint64_t>(magnitude));
    return d;
  }
  std::int64_t mantissa = 0;
  int places = 0;
  if (rtl::numtext::shortDecimal(magnitude, mantissa, places)) {
    setDigits(d, static_cast<std::uint64_t>(mantissa));
    d.exponent -= places;
    return d;
  }
  const std::string text = rtl::numtext::scientific(value, 14);  // -d.dddddddddddddde+XX
  const char* p = text.c_str();
  if (*p == '-') ++p;
  d.digits.clear();
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  d.exponent = std::atoi(p + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

double compose(const Decimal& d) {
  if (d.digits.empty()) return 0.0;
  // Digits that make an integer below 2^53, scaled by at most 10^22: one
  // exact operand and one correctly rounded product or quotient, the same
  // double as reading the text.
  const long long scale = static_cast<long long>(d.exponent) - static_cast<long long>(d.digits.size());
  if (d.digits.size() <= 15 && scale >= -22 && scale <= 22) {
    std::uint64_t m = 0;
    std::from_chars(d.digits.data(), d.digits.data() + d.digits.size(), m);
    const double mantissa = static_cast<double>(m);
    const double magnitude = scale >= 0 ? mantissa * kPowersOfTen[scale] : mantissa / kPowersOfTen[-scale];
    return d.negative ? -magnitude : magnitude;
  }
  const std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
  double value = 0.0;
  rtl::numtext::parseDouble(text, value);
  return value;
}

namespace {

// Keeps the digits before `places` places after the decimal point; tells
// through `firstDroppedAtLeastFive` whether rounding goes up.
Decimal cut(const Decimal& d, long long places, bool& firstDroppedAtLeastFive) {
  Decimal r = d;
  firstDroppedAtLeastFive = false;
  const long long keep = d.exponent + places;  // number of digits kept
  if (keep <= 0) {
    firstDroppedAtLeastFive = keep == 0 && !d.digits.empty() && d.digits[0] >= '5';
    r.digits.clear();
    return r;
  }
  if (keep >= static_cast<long long>(d.digits.size())) return r;
  firstDroppedAtLeastFive = d.digits[static_cast<std::size_t>(keep)] >= '5';
  r.digits.resize(static_cast<std::size_t>(keep));
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  return r;
}

}  // namespace

Decimal truncateDigits(const Decimal& d, long long places) {
  bool unused = false;
  return cut(d, places, unused);
}

Decimal roundDigits(const Decimal& d, long long places) {
  bool up = false;
  Decimal r = cut(d, places, up);
  if (!up) return r;
  const long long keep = d.exponent + places;
  if (keep <= 0) {  // the unit of the last place kept: 10^-places
    r.digits = "1";
    r.exponent = static_cast<int>(1 - places);
    return r;
  }
  r.digits = d.digits.substr(0, static_cast<std::size_t>(keep));
  std::size_t i = r.digits.size();
  while (i > 0 && r.digits[i - 1] == '9') r.digits[--i] = '0';
  if (i == 0) {
    r.digits.insert(r.digits.begin(), '1');
    ++r.exponent;
  } else {
    ++r.digits[i - 1];
  }
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  return r;
}

double snap(double value) {
  if (!std::isfinite(value)) return value;
  // An integer below 2^53 and a decimal of at most 15 digits are already
  // what keeping 15 digits gives.
  if (std::fabs(value) < kExactIntegers && value == std::trunc(value)) return value;
  std::int64_t mantissa = 0;
  int places = 0;
  if (rtl::numtext::shortDecimal(value, mantissa, places)) return value;
  return compose(decompose(value));
}

// On the integer mantissa: the digits the general path keeps, and the same
// double (one correctly rounded division of the kept mantissa).
bool shortened(double value, long long places, bool round, double& out) {
  std::int64_t mantissa = 0;
  int scale = 0;
  if (places < 0 || value == 0.0 || !rtl::numtext::shortDecimal(value, mantissa, scale)) return false;
  if (places >= scale) {
    out = value;
    return true;
  }
  std::int64_t unit = 1;
  for (long long k = places; k < scale; ++k) unit *= 10;
  std::int64_t magnitude = mantissa < 0 ? -mantissa : mantissa;
  if (round) magnitude += unit / 2;  // half away from zero, as the digits round
  magnitude /= unit;
  out = fromSmall(mantissa < 0 ? -magnitude : magnitude, static_cast<int>(places));
  return true;
}

double truncate(double value, long long places) {
  double out = 0.0;
  if (shortened(value, places, false, out)) return out;
  return compose(truncateDigits(decompose(value), places));
}

double round(double value, long long places) {
  double out = 0.0;
  if (shortened(value, places, true, out)) return out;
  return compose(roundDigits(decompose(value), places));
}

namespace {

using detail::fail;
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UnsignedWide;

// A value as mantissa * 10^exponent with an integral mantissa.
struct Scaled {
  Wide mantissa = 0;
  long long exponent = 0;
};

Scaled scaled(double value) {
  const Decimal d = decompose(value);
  Scaled s;
  for (char c : d.digits) s.mantissa = s.mantissa * 10 + (c - '0');
  if (d.negative) s.mantissa = -s.mantissa;
  s.exponent = static_cast<long long>(d.exponent) - static_cast<long long>(d.digits.size());
  return s;
}

[[noreturn]] void tooManyDigits() { detail::unsupported("numbers of more than 15 significant digits"); }

// The mantissas of a and b over their common (smaller) exponent.
void align(Scaled& a, Scaled& b) {
  auto lower = [](Scaled& s, long long exponent) {
    for (; s.exponent > exponent; --s.exponent) {
      if (__builtin_mul_overflow(s.mantissa, Wide(10), &s.mantissa)) tooManyDigits();
    }
  };
  if (a.mantissa == 0) a.exponent = b.exponent;
  if (b.mantissa == 0) b.exponent = a.exponent;
  const long long common = std::min(a.exponent, b.exponent);
  lower(a, common);
  lower(b, common);
}

// The double of an exact result: rounded to 15 significant digits when
// only fraction digits go, refused when a digit of its integer part would.
double kept(Scaled s) {
  if (s.mantissa == 0) return 0.0;
  Decimal d;
  d.negative = s.mantissa < 0;
  Wide m = d.negative ? -s.mantissa : s.mantissa;
  while (m % 10 == 0) {
    m /= 10;
    ++s.exponent;
  }
  for (; m > 0; m /= 10) d.digits.insert(d.digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
  const long long size = static_cast<long long>(d.digits.size());
  const long long exponent = s.exponent + size;
  const bool exactInteger = s.exponent >= 0 && exponent <= 16;
  if (exponent > 126 || exponent < -129) fail(1426, "numeric overflow");
  d.exponent = static_cast<int>(exponent);
  if (size > 15 && !exactInteger) {
    if (exponent > 15) tooManyDigits();
    d = roundDigits(d, 15 - exponent);
  }
  const double value = compose(d);
  if (exactInteger && std::fabs(value) >= 9007199254740992.0) tooManyDigits();
  return value;
}

}  // namespace

bool shortSum(double a, double b, double& out) {
  std::int64_t x = 0, y = 0;
  int px = 0, py = 0;
  if (!rtl::numtext::shortDecimal(a, x, px) || !rtl::numtext::shortDecimal(b, y, py)) return false;
  const int places = std::max(px, py);
  // Both below 10^15 and at most 15 places apart: no overflow in 64 bits.
  if (__builtin_mul_overflow(x, static_cast<std::int64_t>(kPowersOfTen[places - px]), &x) ||
      __builtin_mul_overflow(y, static_cast<std::int64_t>(kPowersOfTen[places - py]), &y)) {
    return false;
  }
  const std::int64_t r = x + y;
  if (r <= -1000000000000000LL || r >= 1000000000000000LL) return false;
  out = fromSmall(r, places);
  return true;
}

double add(double a, double b) {
  if (double r = 0; shortSum(a, b, r)) return r;
  Scaled x = scaled(a);
  Scaled y = scaled(b);
  align(x, y);
  Scaled r{0, x.exponent};
  if (__builtin_add_overflow(x.mantissa, y.mantissa, &r.mantissa)) tooManyDigits();
  return kept(r);
}

bool shortProduct(double a, double b, double& out) {
  std::int64_t mx = 0, my = 0, product = 0;
  int px = 0, py = 0;
  if (rtl::numtext::shortDecimal(a, mx, px) && rtl::numtext::shortDecimal(b, my, py) && px + py <= 22 &&
      !__builtin_mul_overflow(mx, my, &product) && product > -1000000000000000LL && product < 1000000000000000LL) {
    out = fromSmall(product, px + py);
    return true;
  }
  return false;
}

double multiply(double a, double b) {
  if (double r = 0; shortProduct(a, b, r)) return r;
  const Scaled x = scaled(a);
  const Scaled y = scaled(b);
  Scaled r{0, x.exponent + y.exponent};
  if (__builtin_mul_overflow(x.mantissa, y.mantissa, &r.mantissa)) tooManyDigits();
  return kept(r);
}

namespace {

Scaled scaledTotal(const ExactTotal& total) {
  return {static_cast<Wide>((static_cast<UnsignedWide>(static_cast<unsigned long long>(total.high)) << 64) |
                            total.low),
          total.exponent};
}

void addScaled(ExactTotal& total, Scaled term, bool takeOff) {
  Scaled sum = scaledTotal(total);
  align(sum, term);
  const bool overflow = takeOff ? __builtin_sub_overflow(sum.mantissa, term.mantissa, &sum.mantissa)
                                : __builtin_add_overflow(sum.mantissa, term.mantissa, &sum.mantissa);
  if (overflow) tooManyDigits();
  const auto bits = static_cast<UnsignedWide>(sum.mantissa);
  total.high = static_cast<long long>(static_cast<unsigned long long>(bits >> 64));
  total.low = static_cast<unsigned long long>(bits);
  total.exponent = sum.exponent;
}

}  // namespace

void addTerm(ExactTotal& total, double term, bool takeOff) { addScaled(total, scaled(term), takeOff); }

void addIntegerTerm(ExactTotal& total, long long term, bool takeOff) { addScaled(total, {term, 0}, takeOff); }

double totalValue(const ExactTotal& total) { return kept(scaledTotal(total)); }

bool totalInteger(const ExactTotal& total, long long& integer) {
  Wide m = scaledTotal(total).mantissa;
  for (long long e = total.exponent; e > 0; --e) {
    if (__builtin_mul_overflow(m, Wide(10), &m)) return false;
  }
  if (total.exponent < 0 || m < std::numeric_limits<long long>::min() || m > std::numeric_limits<long long>::max()) {
    return false;
  }
  integer = static_cast<long long>(m);
  return true;
}

double wideIntegers(long long a, long long b, char op) {
  const Wide x = a;
  const Wide y = b;
  return kept({op == '+' ? x + y : op == '-' ? x - y : x * y, 0});
}

double mod(double a, double b) {
  Scaled x = scaled(a);
  Scaled y = scaled(b);
  align(x, y);
  return kept({x.mantissa % y.mantissa, x.exponent});
}

double remainder(double a, double b) {
  Scaled x = scaled(a);
  Scaled y = scaled(b);
  align(x, y);
  Wide quotient = x.mantissa / y.mantissa;
  const Wide rest = x.mantissa - quotient * y.mantissa;
  const Wide twice = (rest < 0 ? -rest : rest) * 2;
  const Wide divisor = y.mantissa < 0 ? -y.mantissa : y.mantissa;
  if (twice > divisor || (twice == divisor && quotient % 2 != 0)) {
    quotient += (rest < 0) == (y.mantissa < 0) ? 1 : -1;
  }
  return kept({x.mantissa - quotient * y.mantissa, x.exponent});
}

void checkDigits(const std::string& text, double value) {
  bool leading = true;
  std::string digits;
  for (char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    digits += c;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  const int significant = static_cast<int>(digits.size());
  if (significant <= 15) return;
  const bool exactInteger = std::fabs(value) < 9007199254740992.0 && value == std::trunc(value) &&
                            decompose(value).digits == digits;
  if (!exactInteger) tooManyDigits();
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
  if (i != n || !rtl::numtext::parseDouble(plain, out)) return false;
  checkDigits(plain, out);
  return true;
}

bool asInteger(double value, std::int64_t& out) {
  if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9.0e15) return false;
  out = static_cast<std::int64_t>(value);
  return true;
}

}  // namespace oradb::numbers
