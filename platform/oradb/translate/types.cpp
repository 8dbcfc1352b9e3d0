// Oracle's type rules: implicit conversions, blank-padded comparison and
// the type of expressions with several results.
#include "platform/oradb/translate/scope.h"

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;

const char* typeName(ValueType t) {
  switch (t) {
    case ValueType::Number: return "NUMBER";
    case ValueType::Text: return "VARCHAR2";
    case ValueType::Date: return "DATE";
    case ValueType::Timestamp: return "TIMESTAMP";
    case ValueType::IntervalDS: return "INTERVAL DAY TO SECOND";
    case ValueType::IntervalYM: return "INTERVAL YEAR TO MONTH";
    case ValueType::Unknown: break;
  }
  return "";
}

Gen typed(std::string sql, ValueType type, bool atomic) {
  Gen g;
  g.sql = std::move(sql);
  g.type = type;
  g.atomic = atomic;
  return g;
}

std::string operand(const Gen& g) { return g.atomic ? g.sql : "(" + g.sql + ")"; }

// Text view of a value for text operations: dates become text in the
// session's date format (numbers are turned into text by the functions).
Gen Translator::textual(const Gen& g) {
  if (g.type == ValueType::Timestamp || isInterval(g.type)) return datetimeText(g);
  if (g.type != ValueType::Date) return g;
  return typed("ora_to_char_date(" + g.sql + ")", ValueType::Text);
}

bool Translator::isCharColumn(const Gen& g) { return g.declared.rfind("CHAR(", 0) == 0; }

// Oracle compares blank-padded only when both sides are CHAR values or
// text literals, otherwise without padding. A CHAR column carries SQLite's
// RTRIM collation, which an explicit collation on the left overrides.
std::string Translator::collation(const Gen& l, const Gen& r) {
  if (l.type == ValueType::Number || isDatetime(l.type) || isInterval(l.type)) return "";
  const bool leftChar = isCharColumn(l);
  const bool rightChar = isCharColumn(r);
  const bool padded = (leftChar || l.textLiteral) && (rightChar || r.textLiteral);
  if (leftChar || rightChar) return padded ? "" : " COLLATE BINARY";  // a CHAR column brings RTRIM
  return padded ? " COLLATE RTRIM" : "";
}

// A value converted to `target` as Oracle converts it implicitly.
Gen Translator::convertTo(const Gen& g, ValueType target) {
  if (g.type == target || target == ValueType::Unknown) return g;
  switch (target) {
    case ValueType::Number:
      return g.type != ValueType::Text && g.type != ValueType::Unknown
                 ? g
                 : typed("ora_to_number(" + g.sql + ")", ValueType::Number);
    case ValueType::Text:
      if (g.type != ValueType::Number && g.type != ValueType::Unknown) return textual(g);
      return typed(std::string(g.type == ValueType::Number ? "ora_to_char_number(" : "ora_to_char(") + g.sql + ")",
                   ValueType::Text);
    case ValueType::Date:
      if (g.type == ValueType::Timestamp) return typed("ora_date_of(" + g.sql + ")", ValueType::Date);
      return g.type == ValueType::Text ? typed("ora_to_date(" + g.sql + ")", ValueType::Date) : g;
    case ValueType::Timestamp:
      return g.type == ValueType::Text || g.type == ValueType::Date ? typed("ora_timestamp(" + g.sql + ")", target) : g;
    case ValueType::IntervalDS:
    case ValueType::IntervalYM:
    case ValueType::Unknown: break;
  }
  return g;
}

// Oracle's implicit conversion of text compared with a number or a date.
void Translator::harmonise(Gen& a, Gen& b) {
  // A TIMESTAMP compares with a DATE or text as a TIMESTAMP; intervals
  // only with intervals of their kind.
  if ((a.type == ValueType::Timestamp) != (b.type == ValueType::Timestamp) &&
      (a.type == ValueType::Timestamp || b.type == ValueType::Timestamp)) {
    Gen& other = a.type == ValueType::Timestamp ? b : a;
    // A bind variable too: a date or text bound to it becomes a timestamp.
    if (other.type == ValueType::Date || other.type == ValueType::Text || other.type == ValueType::Unknown) {
      other = typed("ora_timestamp(" + other.sql + ")", ValueType::Timestamp);
      return;
    }
  }
  if ((isInterval(a.type) || isInterval(b.type)) && a.type != b.type && a.type != ValueType::Unknown &&
      b.type != ValueType::Unknown) {
    fail(932, std::string("inconsistent datatypes: expected ") + typeName(a.type) + " got " + typeName(b.type));
  }
  if (a.type == ValueType::Number && b.type == ValueType::Text) {
    b = typed("ora_to_number(" + b.sql + ")", ValueType::Number);
  } else if (a.type == ValueType::Text && b.type == ValueType::Number) {
    a = typed("ora_to_number(" + a.sql + ")", ValueType::Number);
  } else if (a.type == ValueType::Date && b.type == ValueType::Text) {
    b = typed("ora_to_date(" + b.sql + ")", ValueType::Date);
  } else if (a.type == ValueType::Text && b.type == ValueType::Date) {
    a = typed("ora_to_date(" + a.sql + ")", ValueType::Date);
  }
}

// The type of DECODE, NVL and NVL2: that of the first result whose type
// is known; Oracle converts the others to it.
ValueType Translator::firstType(const std::vector<Gen>& values) {
  for (const Gen& g : values) {
    if (g.type != ValueType::Unknown) return g.type;
  }
  return ValueType::Unknown;
}

// The type of CASE and COALESCE: Oracle refuses a mix of numbers and text.
ValueType Translator::commonType(const std::vector<Gen>& values) {
  ValueType type = ValueType::Unknown;
  for (const Gen& g : values) {
    if (g.type == ValueType::Unknown) continue;
    if (type == ValueType::Unknown) {
      type = g.type;
    } else if ((type == ValueType::Number) != (g.type == ValueType::Number)) {
      fail(932, std::string("inconsistent datatypes: expected ") + typeName(type) + " got " + typeName(g.type));
    }
  }
  return type;
}

}  // namespace oradb::translate
