#include "platform/rtl/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/regional.h"

namespace rtl {
namespace {

// Fixed-point text: integral values as plain digits, fractions with the
// regional decimal separator and without trailing zeros.
std::string fixed4Text(std::int64_t tenThousandths) {
  const bool negative = tenThousandths < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(tenThousandths) : static_cast<std::uint64_t>(tenThousandths);
  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude / 10000);
  std::uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    out += regional().decimalSeparator;
    out += digits;
  }
  return out;
}

std::string timestampText(DateTime value) {
  const RegionalSettings& rs = regional();
  const bool hasTime = !isWholeDay(value);
  const bool hasDate = dateOf(value).days != 0;
  if (!hasTime) return formatDateTime(rs.shortDateFormat, value);
  if (!hasDate) return formatDateTime("hh:nn:ss", value);
  return formatDateTime(rs.shortDateFormat + " hh:nn:ss", value);
}

std::string wideDecimalText(const std::string& digits) {
  std::string out = digits;
  for (char& c : out)
    if (c == '.') c = regional().decimalSeparator;
  return out;
}

// mantissa / 10^places written out: the integer digits (at least "0"), the
// separator and the places, trailing zeros dropped.
std::string decimalText(std::int64_t mantissa, int places, char separator) {
  char buffer[24];
  const char* const begin = buffer;
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, mantissa < 0 ? -mantissa : mantissa).ptr;
  while (places > 0 && end[-1] == '0') {
    --end;
    --places;
  }
  const auto digits = static_cast<std::size_t>(end - begin);
  const auto fraction = static_cast<std::size_t>(places);
  std::string out = mantissa < 0 ? "-" : "";
  if (digits > fraction) {
    out.append(begin, digits - fraction);
  } else {
    out += '0';
  }
  if (fraction == 0) return out;
  out += separator;
  if (digits < fraction) out.append(fraction - digits, '0');
  out.append(end - std::min(digits, fraction), end);
  return out;
}

}  // namespace

std::string formatDouble(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  // Integral values below 1E15 are their plain digits (the common case:
  // scaled quantities, cents, codes).
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) return std::to_string(static_cast<long long>(value));
  // A decimal of at most 15 digits (most amounts) written in plain notation:
  // its digits straight from its mantissa, the same text as its 15
  // significant digits below.
  std::int64_t mantissa = 0;
  int places = 0;
  if (std::fabs(value) >= 1e-5 && numtext::shortDecimal(value, mantissa, places)) {
    return decimalText(mantissa, places, regional().decimalSeparator);
  }

  // 15 significant digits: d.dddddddddddddde±x
  const std::string text = numtext::scientific(value, 14);
  const bool negative = text[0] == '-';
  const char* p = text.c_str() + (negative ? 1 : 0);
  std::string digits;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const char sep = regional().decimalSeparator;
  std::string out = negative ? "-" : "";
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) {
      out += sep;
      out.append(digits, 1, std::string::npos);
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent < 0) {
    out += '0';
    out += sep;
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    const std::size_t integral = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integral) {
      out += digits;
      out.append(integral - digits.size(), '0');
    } else {
      out.append(digits, 0, integral);
      out += sep;
      out.append(digits, integral, std::string::npos);
    }
  }
  return out;
}

void appendValueText(std::string& out, const Value& value) {
  switch (value.kind) {
    case ValueKind::Null: return;
    case ValueKind::Int8:
    case ValueKind::Int16:
    case ValueKind::Int32: out += std::to_string(value.integer); return;
    case ValueKind::Fixed4: out += fixed4Text(value.integer); return;
    case ValueKind::Double: out += formatDouble(value.real); return;
    case ValueKind::WideDecimal: out += wideDecimalText(value.text); return;
    case ValueKind::Timestamp: out += timestampText(value.date); return;
    case ValueKind::Text: out += value.text; return;
  }
}

std::string valueText(const Value& value) {
  std::string text;
  appendValueText(text, value);
  return text;
}

double valueAsDouble(const Value& value) {
  switch (value.kind) {
    case ValueKind::Null: return 0.0;
    case ValueKind::Int8:
    case ValueKind::Int16:
    case ValueKind::Int32: return static_cast<double>(value.integer);
    case ValueKind::Fixed4: return static_cast<double>(value.integer) / 10000.0;
    case ValueKind::Double: return value.real;
    case ValueKind::WideDecimal: {
      double d = 0.0;
      if (!numtext::parseDouble(value.text, d))
        throw ConvertError("'" + value.text + "' is not a valid floating point value");
      return d;
    }
    case ValueKind::Timestamp: return value.date.days;
    case ValueKind::Text: {
      // Text converts with the regional decimal separator, as typed by a user.
      // Blanks around the number are allowed.
      const std::size_t first = value.text.find_first_not_of(" \t");
      const std::size_t last = value.text.find_last_not_of(" \t");
      std::string s = first == std::string::npos ? "" : value.text.substr(first, last - first + 1);
      const char sep = regional().decimalSeparator;
      bool ok = !s.empty();
      for (char& c : s) {
        if (c == sep) c = '.';
        else if (c == '.' && sep != '.') ok = false;
      }
      double d = 0.0;
      if (!ok || !numtext::parseDouble(s, d))
        throw ConvertError("'" + value.text + "' is not a valid floating point value");
      return d;
    }
  }
  return 0.0;
}

}  // namespace rtl
