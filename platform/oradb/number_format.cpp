#include "platform/oradb/number_format.h"

#include <cctype>

#include "platform/oradb/errors.h"
#include "platform/oradb/numbers.h"

namespace oradb::numbers {
namespace {

using detail::fail;

[[noreturn]] void invalidModel() { fail(1481, "invalid number format model"); }

enum class Sign { Default, Leading, Trailing, Minus, Brackets };
enum class Kind { Fixed, Scientific, Hexadecimal, TextMinimum, TextMinimumScientific };

// A mask read element by element.
struct Model {
  Kind kind = Kind::Fixed;
  bool fill = false;       // FM
  bool blankZero = false;  // B
  bool currency = false;   // $ or L
  Sign sign = Sign::Default;
  std::string integer;     // 9, 0 and the group elements G and "," before the decimal point
  char point = 0;          // 'D' or '.', 0 without a decimal point
  std::string fraction;    // 9 and 0 after the decimal point
  int shift = 0;           // digits after V: the value is multiplied by 10^shift
  int hexZeros = 0;        // 0s before the X elements
  int hexDigits = 0;       // X elements
  bool hexLower = false;
};

bool at(const std::string& upper, std::size_t i, const char* word) {
  return upper.compare(i, std::char_traits<char>::length(word), word) == 0;
}

Model readTextMinimum(const std::string& upper, std::size_t i, Model m) {
  const std::string rest = upper.substr(i);
  if (rest == "TM" || rest == "TM9") {
    m.kind = Kind::TextMinimum;
  } else if (rest == "TME") {
    m.kind = Kind::TextMinimumScientific;
  } else {
    invalidModel();
  }
  return m;
}

Model read(const std::string& mask) {
  std::string upper = mask;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Model m;
  bool afterV = false;
  bool anyElement = false;  // besides FM
  std::size_t i = 0;
  auto digitsSeen = [&] { return !m.integer.empty() || m.point != 0; };
  while (i < upper.size()) {
    const char c = upper[i];
    if (at(upper, i, "FM")) {
      if (m.fill) invalidModel();
      m.fill = true;
      i += 2;
      continue;
    }
    if (at(upper, i, "TM") && !anyElement) return readTextMinimum(upper, i, m);
    if (at(upper, i, "RN") || c == 'C' || c == 'U') detail::unsupported("number format element " + upper.substr(i, c == 'R' ? 2 : 1));
    if (m.sign == Sign::Minus || m.sign == Sign::Brackets || m.sign == Sign::Trailing) invalidModel();
    if (at(upper, i, "EEEE")) {
      if (m.kind != Kind::Fixed || !digitsSeen() || afterV) invalidModel();
      m.kind = Kind::Scientific;
      i += 4;
      continue;
    }
    if (at(upper, i, "MI") || at(upper, i, "PR")) {
      if (m.sign != Sign::Default) invalidModel();
      m.sign = c == 'M' ? Sign::Minus : Sign::Brackets;
      i += 2;
      continue;
    }
    if (m.kind == Kind::Scientific && c != 'S') invalidModel();
    if (m.kind == Kind::Hexadecimal && c != 'X') invalidModel();
    switch (c) {
      case 'S':
        if (m.sign != Sign::Default) invalidModel();
        m.sign = anyElement ? Sign::Trailing : Sign::Leading;
        break;
      case '$':
      case 'L':
        if (m.currency) invalidModel();
        m.currency = true;
        break;
      case 'B': m.blankZero = true; break;
      case 'X':
        if (m.currency || m.blankZero || m.sign != Sign::Default || m.point != 0 ||
            m.integer.find_first_not_of('0') != std::string::npos) {
          invalidModel();
        }
        m.kind = Kind::Hexadecimal;
        m.hexZeros = static_cast<int>(m.integer.size());
        ++m.hexDigits;
        m.hexLower = mask[i] == 'x';
        break;
      case 'V':
        if (afterV || m.point != 0) invalidModel();
        afterV = true;
        break;
      case '9':
      case '0':
        if (m.point != 0) {
          m.fraction += c;
        } else {
          m.integer += c;
          if (afterV) ++m.shift;
        }
        break;
      case 'G':
      case ',':
        if (m.integer.empty() || m.point != 0 || afterV) invalidModel();
        m.integer += c;
        break;
      case 'D':
      case '.':
        if (m.point != 0 || afterV) invalidModel();
        m.point = c;
        break;
      default: invalidModel();
    }
    anyElement = true;
    ++i;
  }
  // D goes with G, "." with ",".
  const bool nlsGroup = m.integer.find('G') != std::string::npos;
  const bool plainGroup = m.integer.find(',') != std::string::npos;
  if ((nlsGroup && (plainGroup || m.point == '.')) || (plainGroup && m.point == 'D')) invalidModel();
  if (m.sign == Sign::Leading && m.kind == Kind::Hexadecimal) invalidModel();
  return m;
}

int digitCount(const std::string& elements) {
  int n = 0;
  for (char c : elements) n += c == '9' || c == '0' ? 1 : 0;
  return n;
}

// The width of the positions around the number that the sign takes.
int signWidth(Sign sign) { return sign == Sign::Brackets ? 2 : 1; }

// Puts the sign and currency symbol around `body` (its leading blanks stay
// in front), then drops the padding under FM.
std::string finish(const Model& m, const std::string& body, bool negative) {
  const std::size_t firstNonBlank = body.find_first_not_of(' ');
  const std::string lead = firstNonBlank == std::string::npos ? body : body.substr(0, firstNonBlank);
  std::string core = firstNonBlank == std::string::npos ? "" : body.substr(firstNonBlank);
  if (m.currency) core.insert(core.begin(), '$');
  std::string out;
  switch (m.sign) {
    case Sign::Default: out = lead + (negative ? "-" : " ") + core; break;
    case Sign::Leading: out = lead + (negative ? "-" : "+") + core; break;
    case Sign::Trailing: out = lead + core + (negative ? "-" : "+"); break;
    case Sign::Minus: out = lead + core + (negative ? "-" : " "); break;
    case Sign::Brackets: out = lead + (negative ? "<" : " ") + core + (negative ? ">" : " "); break;
  }
  if (!m.fill) return out;
  const std::size_t a = out.find_first_not_of(' ');
  const std::size_t b = out.find_last_not_of(' ');
  return a == std::string::npos ? "" : out.substr(a, b - a + 1);
}

// The mask's full width, which an overflow fills with "#".
std::string overflow(const Model& m) {
  const int width = static_cast<int>(m.integer.size()) + (m.point != 0 ? 1 : 0) + static_cast<int>(m.fraction.size()) +
                    (m.currency ? 1 : 0) + signWidth(m.sign);
  return std::string(static_cast<std::size_t>(width), '#');
}

std::string formatFixed(const Model& m, double value, char decimal, char group) {
  Decimal d = decompose(value);
  if (!d.digits.empty()) d.exponent += m.shift;
  const int places = static_cast<int>(m.fraction.size());
  const Decimal r = roundDigits(d, places);
  const bool zero = r.digits.empty();
  std::string integerDigits;
  for (int k = 0; k < r.exponent; ++k) {
    integerDigits += k < static_cast<int>(r.digits.size()) ? r.digits[static_cast<std::size_t>(k)] : '0';
  }
  const int n = digitCount(m.integer);
  const int length = static_cast<int>(integerDigits.size());
  if (length > n) return overflow(m);
  if (zero && m.blankZero) return m.fill ? "" : std::string(overflow(m).size(), ' ');
  // Digits print from `start` on: the value's own, or from the first 0 of
  // the mask; a mask without decimal point shows 0 for a zero integer part.
  int start = n - length;
  const std::size_t firstZero = m.integer.find('0');
  if (firstZero != std::string::npos) start = std::min(start, digitCount(m.integer.substr(0, firstZero)));
  if (start == n && m.point == 0 && n > 0) start = n - 1;
  if (length == 0 && m.blankZero) start = n;
  const std::string digits = std::string(static_cast<std::size_t>(n - length), '0') + integerDigits;
  std::string body;
  int index = 0;
  for (char c : m.integer) {
    if (c == '9' || c == '0') {
      body += index >= start ? digits[static_cast<std::size_t>(index)] : ' ';
      ++index;
    } else {
      body += index > start ? (c == 'G' ? group : ',') : ' ';
    }
  }
  if (m.point != 0) {
    std::string fraction;
    for (int k = 0; k < places; ++k) {
      const int at = r.exponent + k;
      fraction += at >= 0 && at < static_cast<int>(r.digits.size()) ? r.digits[static_cast<std::size_t>(at)] : '0';
    }
    if (m.fill) {  // FM drops the trailing zeros of 9 positions
      while (!fraction.empty() && fraction.back() == '0' && m.fraction[fraction.size() - 1] == '9') fraction.pop_back();
    }
    body += m.point == 'D' ? decimal : '.';
    body += fraction;
  }
  return finish(m, body, r.negative && !zero);
}

std::string exponentText(int e) {
  std::string digits = std::to_string(e < 0 ? -e : e);
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return std::string("E") + (e < 0 ? "-" : "+") + digits;
}

// d.dddE+XX with `places` digits after the point, right-aligned in the
// mask's width (which keeps room for a three-digit exponent).
std::string formatScientific(const Model& m, double value, char decimal) {
  const int places = static_cast<int>(m.fraction.size());
  const Decimal d = decompose(value);
  Decimal r = d.digits.empty() ? d : roundDigits(d, places + 1 - static_cast<long long>(d.exponent));
  std::string mantissa = r.digits.empty() ? "0" : r.digits;
  mantissa.resize(static_cast<std::size_t>(places + 1), '0');
  const int e = r.digits.empty() ? 0 : r.exponent - 1;
  std::string body(1, mantissa[0]);
  if (m.point != 0) body += (m.point == 'D' ? decimal : '.') + mantissa.substr(1);
  body += exponentText(e);
  const std::size_t width = static_cast<std::size_t>(digitCount(m.integer) + (m.point != 0 ? 1 + places : 0) + 5);
  if (body.size() < width) body.insert(0, width - body.size(), ' ');
  return finish(m, body, r.negative && !r.digits.empty());
}

std::string formatHexadecimal(const Model& m, double value) {
  const Decimal r = roundDigits(decompose(value), 0);
  if (r.negative && !r.digits.empty()) invalidModel();
  const int positions = m.hexZeros + m.hexDigits;
  if (r.exponent > 19) return std::string(static_cast<std::size_t>(positions + 1), '#');
  unsigned long long n = 0;
  for (int k = 0; k < r.exponent; ++k) {
    const char c = k < static_cast<int>(r.digits.size()) ? r.digits[static_cast<std::size_t>(k)] : '0';
    if (__builtin_mul_overflow(n, 10ULL, &n) || __builtin_add_overflow(n, static_cast<unsigned long long>(c - '0'), &n)) {
      return std::string(static_cast<std::size_t>(positions + 1), '#');
    }
  }
  const char* const alphabet = m.hexLower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string hex;
  do {
    hex.insert(hex.begin(), alphabet[n % 16]);
    n /= 16;
  } while (n > 0);
  if (static_cast<int>(hex.size()) > positions) return std::string(static_cast<std::size_t>(positions + 1), '#');
  if (m.hexZeros > 0) return std::string(static_cast<std::size_t>(positions) - hex.size(), '0') + hex;
  if (m.fill) return hex;
  return std::string(static_cast<std::size_t>(positions) - hex.size() + 1, ' ') + hex;
}

// TME: all significant digits in scientific notation, 1.2345E+03.
std::string textMinimumScientific(double value, char decimal) {
  const Decimal d = decompose(value);
  if (d.digits.empty()) return "0" + exponentText(0);
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) out += decimal + d.digits.substr(1);
  return out + exponentText(d.exponent - 1);
}

[[noreturn]] void invalidNumber() { fail(1722, "invalid number"); }

// Strips the sign the mask provides for; true when it was negative.
bool takeSign(const Model& m, std::string& t) {
  auto starts = [&](char c) { return !t.empty() && t.front() == c; };
  auto ends = [&](char c) { return !t.empty() && t.back() == c; };
  switch (m.sign) {
    case Sign::Brackets:
      if (starts('<') && ends('>')) {
        t = t.substr(1, t.size() - 2);
        return true;
      }
      return false;
    case Sign::Minus:
    case Sign::Trailing:
      if (ends('-') || (m.sign == Sign::Trailing && ends('+'))) {
        const bool negative = ends('-');
        t.pop_back();
        return negative;
      }
      if (m.sign == Sign::Trailing) invalidNumber();
      return false;
    case Sign::Leading:
      if (!starts('-') && !starts('+')) invalidNumber();
      [[fallthrough]];
    case Sign::Default:
      if (starts('-') || starts('+')) {
        const bool negative = starts('-');
        t.erase(t.begin());
        return negative;
      }
      return false;
  }
  return false;
}

double parseHexadecimal(const Model& m, const std::string& t) {
  if (t.empty() || static_cast<int>(t.size()) > m.hexZeros + m.hexDigits) invalidNumber();
  double value = 0.0;
  for (char c : t) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0'
                      : std::isxdigit(static_cast<unsigned char>(c)) != 0
                          ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                          : -1;
    if (digit < 0) invalidNumber();
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

double parseWithMask(const std::string& text, const std::string& mask, char decimal, char group) {
  const Model m = read(mask);
  if (m.kind == Kind::TextMinimum || m.kind == Kind::TextMinimumScientific || m.shift > 0) {
    double value = 0.0;
    if (!parse(text, decimal, value)) invalidNumber();
    return value;
  }
  const std::size_t a = text.find_first_not_of(' ');
  const std::size_t b = text.find_last_not_of(' ');
  std::string t = a == std::string::npos ? "" : text.substr(a, b - a + 1);
  if (m.kind == Kind::Hexadecimal) return parseHexadecimal(m, t);
  const bool negative = takeSign(m, t);
  if (m.currency && !t.empty() && t.front() == '$') t.erase(t.begin());
  const char point = m.point == 'D' ? decimal : '.';
  const char separator = m.integer.find('G') != std::string::npos ? group : ',';
  std::string plain = negative ? "-" : "";
  int integerDigits = 0;
  int fractionDigits = 0;
  bool inFraction = false;
  for (char c : t) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      plain += c;
      (inFraction ? fractionDigits : integerDigits) += 1;
    } else if (m.point != 0 && c == point && !inFraction) {
      plain += '.';
      inFraction = true;
    } else if (c == separator && !inFraction && integerDigits > 0 && m.integer.find_first_of("G,") != std::string::npos) {
      continue;
    } else if (m.kind == Kind::Scientific && (c == 'E' || c == 'e' || c == '+' || c == '-')) {
      plain += c;
    } else {
      invalidNumber();
    }
  }
  if (integerDigits + fractionDigits == 0 || integerDigits > digitCount(m.integer) ||
      fractionDigits > static_cast<int>(m.fraction.size())) {
    invalidNumber();
  }
  double value = 0.0;
  if (!parse(plain, '.', value)) invalidNumber();
  return value;
}

std::string formatWithMask(double value, const std::string& mask, char decimal, char group) {
  const Model m = read(mask);
  switch (m.kind) {
    case Kind::Fixed: return formatFixed(m, value, decimal, group);
    case Kind::Scientific: return formatScientific(m, value, decimal);
    case Kind::Hexadecimal: return formatHexadecimal(m, value);
    case Kind::TextMinimum: {
      const std::string text = defaultText(value, decimal);
      return text.size() > 64 ? textMinimumScientific(value, decimal) : text;
    }
    case Kind::TextMinimumScientific: return textMinimumScientific(value, decimal);
  }
  invalidModel();
}

}  // namespace oradb::numbers
