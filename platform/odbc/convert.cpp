#include "platform/odbc/convert.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/rtl/datetime.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/utf8.h"

namespace odbc {
namespace {

// 38 decimal digits, the most an SQL_NUMERIC_STRUCT holds.
__extension__ using Wide = unsigned __int128;

struct Civil {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

Civil civilOf(double julianDay) {
  double day = std::floor(julianDay);
  long long seconds = std::llround((julianDay - day) * 86400.0);
  if (seconds >= 86400) {
    day += 1;
    seconds = 0;
  }
  const rtl::CivilDate d = rtl::civilDate(rtl::DateTime{day - rtl::kJulianDayOfOrigin});
  return {d.year, d.month, d.day, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60)};
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// The Julian day of a civil date and time; 22008 when a field is out of range.
double julianOf(const Civil& c) {
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysInMonth(c.year, c.month) || c.hour < 0 ||
      c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59) {
    throw DriverError("22008", "Datetime field overflow");
  }
  return rtl::makeDate(c.year, c.month, c.day).days + rtl::kJulianDayOfOrigin +
         (c.hour * 3600 + c.minute * 60 + c.second) / 86400.0;
}

void appendPadded(std::string& out, int value, int width) {
  char digits[16];
  auto r = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
  if (value < 0) out += '-';
  out.append(static_cast<std::size_t>(std::max(0, width - static_cast<int>(r.ptr - digits))), '0');
  out.append(digits, r.ptr);
}

std::string dateText(double julianDay) {
  const Civil c = civilOf(julianDay);
  std::string out;
  appendPadded(out, c.year, 4);
  out += '-';
  appendPadded(out, c.month, 2);
  out += '-';
  appendPadded(out, c.day, 2);
  out += ' ';
  appendPadded(out, c.hour, 2);
  out += ':';
  appendPadded(out, c.minute, 2);
  out += ':';
  appendPadded(out, c.second, 2);
  return out;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" with an optional fraction, or
// "HH:MM:SS" alone (on 30 December 1899); 22007 otherwise.
double parseDateText(const std::string& text) {
  const auto field = [&](std::size_t at, std::size_t width) {
    int v = 0;
    if (at + width > text.size()) throw DriverError("22007", "Invalid datetime format");
    auto r = std::from_chars(text.data() + at, text.data() + at + width, v);
    if (r.ec != std::errc{} || r.ptr != text.data() + at + width) throw DriverError("22007", "Invalid datetime format");
    return v;
  };
  const auto expect = [&](std::size_t at, char c) {
    if (at >= text.size() || text[at] != c) throw DriverError("22007", "Invalid datetime format");
  };
  Civil c{1899, 12, 30};
  std::size_t time = 0;
  if (text.size() >= 10 && text[4] == '-') {
    c.year = field(0, 4);
    expect(4, '-');
    c.month = field(5, 2);
    expect(7, '-');
    c.day = field(8, 2);
    if (text.size() == 10) return julianOf(c);
    expect(10, ' ');
    time = 11;
  }
  c.hour = field(time, 2);
  expect(time + 2, ':');
  c.minute = field(time + 3, 2);
  expect(time + 5, ':');
  c.second = field(time + 6, 2);
  std::size_t end = time + 8;
  if (end < text.size()) {
    expect(end, '.');
    for (++end; end < text.size(); ++end) {
      if (text[end] < '0' || text[end] > '9') throw DriverError("22007", "Invalid datetime format");
    }
  }
  return julianOf(c);
}

// A fixed-size value into the application's buffer, its size into the indicator.
template <typename T>
void writeFixed(const Target& t, const T& value) {
  std::memcpy(t.buffer, &value, sizeof value);
  if (t.indicator != nullptr) *t.indicator = sizeof value;
}

[[noreturn]] void notConvertible() { throw DriverError("07006", "Restricted data type attribute violation"); }

// A numeric value of any kind as a double; text is parsed (22018).
double numberOf(const oradb::Value& v) {
  switch (v.kind) {
    case oradb::Value::Kind::Integer: return static_cast<double>(v.integer);
    case oradb::Value::Kind::Real: return v.real;
    case oradb::Value::Kind::Text: {
      double d = 0;
      if (!rtl::numtext::parseDouble(v.text, d)) throw DriverError("22018", "Invalid character value for cast specification");
      return d;
    }
    default: notConvertible();
  }
}

// A value as a whole number in [low, high]; `fraction` tells whether digits
// after the point were dropped.
long long integerOf(const oradb::Value& v, long double low, long double high, bool& fraction) {
  fraction = false;
  if (v.kind == oradb::Value::Kind::Integer) {
    if (v.integer < low || v.integer > high) throw DriverError("22003", "Numeric value out of range");
    return v.integer;
  }
  if (v.kind == oradb::Value::Kind::Text) {
    long long i = 0;
    auto r = std::from_chars(v.text.data(), v.text.data() + v.text.size(), i);
    if (r.ec == std::errc{} && r.ptr == v.text.data() + v.text.size()) return integerOf(oradb::Value::ofInteger(i), low, high, fraction);
  }
  const double d = numberOf(v);
  const double whole = std::trunc(d);
  if (!(whole >= low && whole <= high)) throw DriverError("22003", "Numeric value out of range");
  fraction = whole != d;
  return static_cast<long long>(whole);
}

template <typename T>
SQLRETURN writeInteger(const oradb::Value& v, const Target& t, Diagnostics& diag, long double low, long double high) {
  bool fraction = false;
  writeFixed(t, static_cast<T>(integerOf(v, low, high, fraction)));
  if (!fraction) return SQL_SUCCESS;
  diag.add(DriverError("01S07", "Fractional truncation"));
  return SQL_SUCCESS_WITH_INFO;
}

// The bytes of `data` from `offset` on, as many whole units (characters of
// UTF-8, or code units of UTF-16 not splitting a pair) as fit with the
// terminating null.
SQLRETURN writePiece(std::string_view data, std::size_t unit, bool utf8, const Target& t, std::size_t& offset,
                     Diagnostics& diag) {
  if (offset > 0 && offset >= data.size()) return SQL_NO_DATA;
  const std::size_t remaining = data.size() - offset;
  if (t.indicator != nullptr) *t.indicator = static_cast<SQLLEN>(remaining);
  const bool terminated = unit > 0;
  const std::size_t room = t.bufferLength <= 0 ? 0 : static_cast<std::size_t>(t.bufferLength);
  if (t.buffer == nullptr || (terminated && room < unit)) {
    if (remaining == 0) return SQL_SUCCESS;
    diag.add(DriverError("01004", "String data, right truncated"));
    return SQL_SUCCESS_WITH_INFO;
  }
  const std::size_t capacity = terminated ? room - unit : room;
  std::size_t n = std::min(remaining, capacity);
  if (n < remaining) {
    if (utf8) {
      while (n > 0 && (static_cast<unsigned char>(data[offset + n]) & 0xC0) == 0x80) --n;
    } else if (unit == 2) {
      n -= n % 2;
      char16_t next = 0;
      if (n >= 2) std::memcpy(&next, data.data() + offset + n - 2, 2);
      if (n >= 2 && next >= 0xD800 && next <= 0xDBFF) n -= 2;
    }
  }
  std::memcpy(t.buffer, data.data() + offset, n);
  if (terminated) std::memset(static_cast<char*>(t.buffer) + n, 0, unit);
  offset += n;
  if (n == remaining) {
    if (data.empty()) offset = 1;  // an empty text counts as returned too
    return SQL_SUCCESS;
  }
  diag.add(DriverError("01004", "String data, right truncated"));
  return SQL_SUCCESS_WITH_INFO;
}

std::string bytesOf(const std::u16string& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2); }

SQLRETURN writeNumeric(const oradb::Value& v, const Target& t, Diagnostics& diag, int scale) {
  if (v.kind == oradb::Value::Kind::Date || v.kind == oradb::Value::Kind::Timestamp) notConvertible();
  std::string text = textOf(v.kind == oradb::Value::Kind::Text ? oradb::Value::ofReal(numberOf(v)) : v);
  SQL_NUMERIC_STRUCT n{};
  n.sign = text[0] == '-' ? 0 : 1;
  if (text[0] == '-') text.erase(0, 1);
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const bool truncated = fraction.size() > static_cast<std::size_t>(scale);
  fraction.resize(static_cast<std::size_t>(scale), '0');
  const std::string digits = whole + fraction;
  Wide magnitude = 0;
  for (char c : digits) {
    if (magnitude > (~static_cast<Wide>(0) - 9) / 10) throw DriverError("22003", "Numeric value out of range");
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  n.precision = static_cast<SQLCHAR>(std::min<std::size_t>(38, digits.size()));
  n.scale = static_cast<SQLSCHAR>(scale);
  for (int i = 0; i < SQL_MAX_NUMERIC_LEN; ++i) {
    n.val[i] = static_cast<SQLCHAR>(magnitude & 0xFF);
    magnitude >>= 8;
  }
  writeFixed(t, n);
  if (!truncated) return SQL_SUCCESS;
  diag.add(DriverError("01S07", "Fractional truncation"));
  return SQL_SUCCESS_WITH_INFO;
}

double dateValueOf(const oradb::Value& v) {
  if (v.kind == oradb::Value::Kind::Date || v.kind == oradb::Value::Kind::Timestamp) return v.real;
  if (v.kind == oradb::Value::Kind::Text) return parseDateText(v.text);
  notConvertible();
}

}  // namespace

std::string textOf(const oradb::Value& value) {
  switch (value.kind) {
    case oradb::Value::Kind::Null: return {};
    case oradb::Value::Kind::Integer: return std::to_string(value.integer);
    case oradb::Value::Kind::Real: {
      if (value.real == 0) return "0";
      char buffer[700];
      // The shortest text that reads back as the same double, without an
      // exponent: at most 309 digits before the point and 324 after.
      auto r = std::to_chars(buffer, buffer + sizeof buffer, value.real, std::chars_format::fixed);
      return std::string(buffer, r.ptr);
    }
    case oradb::Value::Kind::Text: return value.text;
    case oradb::Value::Kind::Date: return dateText(value.real);
    case oradb::Value::Kind::Timestamp: {
      // The fraction of the second without its trailing zeros.
      std::string fraction = std::to_string(1000000000 + value.integer % 1000000000).substr(1);
      fraction.erase(fraction.find_last_not_of('0') + 1);
      return dateText(value.real) + (fraction.empty() ? "" : "." + fraction);
    }
  }
  return {};
}

SQLSMALLINT defaultCType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
    default: return SQL_C_CHAR;
  }
}

SQLRETURN writeValue(const oradb::ValueView& view, SQLSMALLINT columnType, const Target& target, std::size_t& offset,
                     Diagnostics& diag) {
  const SQLSMALLINT cType = target.cType == SQL_C_DEFAULT ? defaultCType(columnType) : target.cType;
  // Text goes to a character buffer as it is, without a copy.
  if (cType == SQL_C_CHAR && view.kind == oradb::Value::Kind::Text) return writePiece(view.text, 1, true, target, offset, diag);
  const oradb::Value value{view.kind, view.integer, view.real, std::string(view.text)};
  if (value.isNull()) {
    if (offset > 0) return SQL_NO_DATA;
    if (target.indicator == nullptr) throw DriverError("22002", "Indicator variable required but not supplied");
    *target.indicator = SQL_NULL_DATA;
    offset = 1;
    return SQL_SUCCESS;
  }
  switch (cType) {
    case SQL_C_CHAR: return writePiece(textOf(value), 1, true, target, offset, diag);
    case SQL_C_WCHAR: return writePiece(bytesOf(utf16Of(textOf(value))), 2, false, target, offset, diag);
    case SQL_C_BINARY: return writePiece(textOf(value), 0, false, target, offset, diag);
    default: break;
  }
  if (offset > 0) return SQL_NO_DATA;
  offset = 1;
  if (target.buffer == nullptr) throw DriverError("HY009", "Invalid use of null pointer");
  switch (cType) {
    case SQL_C_STINYINT:
    case SQL_C_TINYINT: return writeInteger<SQLSCHAR>(value, target, diag, -128, 127);
    case SQL_C_UTINYINT: return writeInteger<SQLCHAR>(value, target, diag, 0, 255);
    case SQL_C_BIT: return writeInteger<SQLCHAR>(value, target, diag, 0, 1);
    case SQL_C_SSHORT:
    case SQL_C_SHORT: return writeInteger<SQLSMALLINT>(value, target, diag, -32768, 32767);
    case SQL_C_USHORT: return writeInteger<SQLUSMALLINT>(value, target, diag, 0, 65535);
    case SQL_C_SLONG:
    case SQL_C_LONG: return writeInteger<SQLINTEGER>(value, target, diag, -2147483648.0L, 2147483647.0L);
    case SQL_C_ULONG: return writeInteger<SQLUINTEGER>(value, target, diag, 0, 4294967295.0L);
    case SQL_C_SBIGINT:
      return writeInteger<SQLBIGINT>(value, target, diag, static_cast<long double>(std::numeric_limits<long long>::min()),
                                     static_cast<long double>(std::numeric_limits<long long>::max()));
    case SQL_C_UBIGINT:  // the engine's integers are signed 64-bit
      return writeInteger<SQLUBIGINT>(value, target, diag, 0,
                                      static_cast<long double>(std::numeric_limits<long long>::max()));
    case SQL_C_DOUBLE:
    case SQL_C_FLOAT: {
      if (value.kind == oradb::Value::Kind::Date || value.kind == oradb::Value::Kind::Timestamp) notConvertible();
      const double d = numberOf(value);
      if (cType == SQL_C_FLOAT) {
        writeFixed(target, static_cast<float>(d));
      } else {
        writeFixed(target, d);
      }
      return SQL_SUCCESS;
    }
    case SQL_C_NUMERIC: return writeNumeric(value, target, diag, 0);
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP: {
      const Civil c = civilOf(dateValueOf(value));
      writeFixed(target, SQL_TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(c.year), static_cast<SQLUSMALLINT>(c.month),
                                              static_cast<SQLUSMALLINT>(c.day), static_cast<SQLUSMALLINT>(c.hour),
                                              static_cast<SQLUSMALLINT>(c.minute), static_cast<SQLUSMALLINT>(c.second),
                                              value.kind == oradb::Value::Kind::Timestamp
                                                  ? static_cast<SQLUINTEGER>(value.integer % 1000000000)
                                                  : 0U});
      return SQL_SUCCESS;
    }
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: {
      const Civil c = civilOf(dateValueOf(value));
      writeFixed(target, SQL_DATE_STRUCT{static_cast<SQLSMALLINT>(c.year), static_cast<SQLUSMALLINT>(c.month),
                                         static_cast<SQLUSMALLINT>(c.day)});
      if (c.hour == 0 && c.minute == 0 && c.second == 0) return SQL_SUCCESS;
      diag.add(DriverError("01S07", "Fractional truncation"));
      return SQL_SUCCESS_WITH_INFO;
    }
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME: {
      const Civil c = civilOf(dateValueOf(value));
      writeFixed(target, SQL_TIME_STRUCT{static_cast<SQLUSMALLINT>(c.hour), static_cast<SQLUSMALLINT>(c.minute),
                                         static_cast<SQLUSMALLINT>(c.second)});
      return SQL_SUCCESS;
    }
    default: throw DriverError("HY003", "Program type out of range");
  }
}

// --- parameters -------------------------------------------------------------

namespace {

bool isNumericSqlType(SQLSMALLINT t) {
  switch (t) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_BIT: return true;
    default: return false;
  }
}

bool isDateSqlType(SQLSMALLINT t) {
  return t == SQL_TYPE_TIMESTAMP || t == SQL_TIMESTAMP || t == SQL_TYPE_DATE || t == SQL_DATE;
}

// Text for a column of `sqlType`: a number or a date when the type says so.
oradb::Value fromText(std::string text, SQLSMALLINT sqlType) {
  if (text.empty()) return oradb::Value::null();
  if (isNumericSqlType(sqlType)) {
    long long i = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), i);
    if (r.ec == std::errc{} && r.ptr == text.data() + text.size()) return oradb::Value::ofInteger(i);
    double d = 0;
    if (!rtl::numtext::parseDouble(text, d)) throw DriverError("22018", "Invalid character value for cast specification");
    return oradb::Value::ofReal(d);
  }
  if (isDateSqlType(sqlType)) return oradb::Value::ofDate(parseDateText(text));
  return oradb::Value::ofText(std::move(text));
}

// The length of character data: the indicator's, or up to the null.
std::size_t characterLength(const Parameter& p, std::size_t unit) {
  const SQLLEN n = p.indicator == nullptr ? SQL_NTS : *p.indicator;
  if (n >= 0) return static_cast<std::size_t>(n);
  if (n != SQL_NTS) throw DriverError("HY090", "Invalid string or buffer length");
  std::size_t length = 0;
  const char* bytes = static_cast<const char*>(p.buffer);
  const std::size_t limit = p.bufferLength > 0 ? static_cast<std::size_t>(p.bufferLength) : std::string::npos;
  while (length + unit <= limit) {
    bool zero = true;
    for (std::size_t i = 0; i < unit; ++i) zero = zero && bytes[length + i] == 0;
    if (zero) break;
    length += unit;
  }
  return length;
}

template <typename T>
oradb::Value integerParameter(const Parameter& p) {
  T v;
  std::memcpy(&v, p.buffer, sizeof v);
  return oradb::Value::ofInteger(static_cast<std::int64_t>(v));
}

oradb::Value numericParameter(const SQL_NUMERIC_STRUCT& n) {
  Wide magnitude = 0;
  for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i) magnitude = magnitude << 8 | n.val[i];
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  const int scale = n.scale;
  if (scale > 0) {
    if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(scale), ".");
  } else {
    digits.append(static_cast<std::size_t>(-scale), '0');
  }
  if (n.sign == 0) digits.insert(0, "-");
  return fromText(digits, SQL_DECIMAL);
}

}  // namespace

oradb::Value parameterValue(const Parameter& p) {
  if (p.indicator != nullptr) {
    if (*p.indicator == SQL_NULL_DATA) return oradb::Value::null();
    if (*p.indicator == SQL_DATA_AT_EXEC || *p.indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET) {
      throw DriverError("HYC00", "Optional feature not implemented: data at execution");
    }
  }
  if (p.buffer == nullptr) throw DriverError("HY009", "Invalid use of null pointer");
  switch (p.cType) {
    case SQL_C_CHAR:
    case SQL_C_DEFAULT: {
      std::string text(static_cast<const char*>(p.buffer), characterLength(p, 1));
      requireUtf8(text, "the parameter's text");
      return fromText(std::move(text), p.sqlType);
    }
    case SQL_C_WCHAR: {
      std::u16string text(characterLength(p, 2) / 2, u'\0');
      std::memcpy(text.data(), p.buffer, text.size() * 2);
      return fromText(utf8Of(text), p.sqlType);
    }
    case SQL_C_STINYINT:
    case SQL_C_TINYINT: return integerParameter<SQLSCHAR>(p);
    case SQL_C_UTINYINT:
    case SQL_C_BIT: return integerParameter<SQLCHAR>(p);
    case SQL_C_SSHORT:
    case SQL_C_SHORT: return integerParameter<SQLSMALLINT>(p);
    case SQL_C_USHORT: return integerParameter<SQLUSMALLINT>(p);
    case SQL_C_SLONG:
    case SQL_C_LONG: return integerParameter<SQLINTEGER>(p);
    case SQL_C_ULONG: return integerParameter<SQLUINTEGER>(p);
    case SQL_C_SBIGINT: return integerParameter<SQLBIGINT>(p);
    case SQL_C_UBIGINT: {
      SQLUBIGINT v;
      std::memcpy(&v, p.buffer, sizeof v);
      if (v > static_cast<SQLUBIGINT>(std::numeric_limits<long long>::max())) throw DriverError("22003", "Numeric value out of range");
      return oradb::Value::ofInteger(static_cast<std::int64_t>(v));
    }
    case SQL_C_DOUBLE: {
      double v;
      std::memcpy(&v, p.buffer, sizeof v);
      if (!std::isfinite(v)) throw DriverError("22003", "Numeric value out of range");
      return oradb::Value::ofReal(v);
    }
    case SQL_C_FLOAT: {
      float v;
      std::memcpy(&v, p.buffer, sizeof v);
      if (!std::isfinite(v)) throw DriverError("22003", "Numeric value out of range");
      return oradb::Value::ofReal(v);
    }
    case SQL_C_NUMERIC: {
      SQL_NUMERIC_STRUCT n;
      std::memcpy(&n, p.buffer, sizeof n);
      return numericParameter(n);
    }
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP: {
      SQL_TIMESTAMP_STRUCT ts;
      std::memcpy(&ts, p.buffer, sizeof ts);
      return oradb::Value::ofDate(julianOf({ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second}));
    }
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: {
      SQL_DATE_STRUCT d;
      std::memcpy(&d, p.buffer, sizeof d);
      return oradb::Value::ofDate(julianOf({d.year, d.month, d.day}));
    }
    default: throw DriverError("HY003", "Program type out of range");
  }
}

// --- UTF-8 and UTF-16 ---------------------------------------------------------

namespace {

// The length of the well-formed UTF-8 sequence at `i` and its code point;
// 0 when the bytes there are not one.
int sequenceAt(const std::string& s, std::size_t i, char32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) return 0;
  cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (next & 0x3F);
  }
  static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool isUtf8(const std::string& text) {
  char32_t cp = 0;
  for (std::size_t i = 0; i < text.size();) {
    const int length = sequenceAt(text, i, cp);
    if (length == 0) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

void requireUtf8(const std::string& text, const char* what) {
  if (!isUtf8(text)) {
    throw DriverError("22021", std::string("Character not in repertoire: ") + what +
                                   " is not UTF-8 (a wide-character application must run under a UTF-8 locale)");
  }
}

std::u16string utf16Of(const std::string& utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const int length = sequenceAt(utf8, i, cp);
    if (length == 0) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(length);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string utf8Of(const std::u16string& utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    rtl::appendUtf8(out, cp);
  }
  return out;
}

}  // namespace odbc
