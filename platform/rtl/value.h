// A value as the data-access layer delivers it, in one of the kinds that the
// connection's map rules produce, and its default text under the regional
// settings (the extract files are made of these texts).
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/datetime.h"

namespace rtl {

enum class ValueKind {
  Null,
  Int8,
  Int16,
  Int32,
  Fixed4,       // fixed-point, 4 decimals: `integer` holds ten-thousandths
  Double,
  WideDecimal,  // arbitrary-precision decimal: `text` holds its digits ("-123.45")
  Timestamp,    // `date`
  Text,
};

struct Value {
  ValueKind kind = ValueKind::Null;
  std::int64_t integer = 0;
  double real = 0.0;
  DateTime date{};
  std::string text;

  static Value null() { return {}; }
  static Value int8(int v) { return {ValueKind::Int8, v, 0, {}, {}}; }
  static Value int16(int v) { return {ValueKind::Int16, v, 0, {}, {}}; }
  static Value int32(std::int32_t v) { return {ValueKind::Int32, v, 0, {}, {}}; }
  static Value fixed4(std::int64_t tenThousandths) { return {ValueKind::Fixed4, tenThousandths, 0, {}, {}}; }
  static Value real64(double v) { return {ValueKind::Double, 0, v, {}, {}}; }
  static Value wideDecimal(std::string digits) { return {ValueKind::WideDecimal, 0, 0, {}, std::move(digits)}; }
  static Value timestamp(DateTime v) { return {ValueKind::Timestamp, 0, 0, v, {}}; }
  static Value string(std::string v) { return {ValueKind::Text, 0, 0, {}, std::move(v)}; }

  bool isNull() const { return kind == ValueKind::Null; }
  bool operator==(const Value&) const = default;
};

// The value's default text: empty for null, integers as plain digits,
// fixed-point and doubles in the general form with the regional decimal
// separator, timestamps in the short date format (plus " hh:nn:ss" when
// there is a time of day), text unchanged.
std::string valueText(const Value& value);
// Appends the value's text to `out` (what valueText returns).
void appendValueText(std::string& out, const Value& value);

// The general text of a double: at most 15 significant digits, no trailing
// zeros, regional decimal separator, no grouping, scientific form
// (mantissa "E" exponent) only below 1E-5 or from 1E15 on.
std::string formatDouble(double value);

// A value converted to a double (numbers and numeric text); throws
// ConvertError for other text and for timestamps it returns the day count.
double valueAsDouble(const Value& value);

}  // namespace rtl
