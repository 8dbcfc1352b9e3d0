// TIMESTAMP and INTERVAL values: their literals, Oracle's datetime and
// interval arithmetic with its result types, EXTRACT of their fields, the
// functions that make and show them (SYSTIMESTAMP, LOCALTIMESTAMP,
// TO_TIMESTAMP, NUMTODSINTERVAL, NUMTOYMINTERVAL, TO_CHAR) and CAST between
// them, DATE and text. A TIMESTAMP is stored as dates::encodeTimestamp
// writes it, an INTERVAL DAY TO SECOND as nanoseconds, an INTERVAL YEAR TO
// MONTH as months.
#include "platform/oradb/translate/scope.h"

#include <algorithm>

#include "platform/oradb/dates.h"
#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;

namespace {

// The types of computed values, whose precision Oracle makes the largest.
constexpr const char* kTimestampComputed = "TIMESTAMP(9)";
constexpr const char* kDaySecondComputed = "INTERVAL DAY(9) TO SECOND(9)";
constexpr const char* kYearMonthComputed = "INTERVAL YEAR(9) TO MONTH";

[[noreturn]] void invalidArithmetic() { fail(30081, "invalid data type for datetime/interval arithmetic"); }

std::string flag(bool on) { return on ? "1" : "0"; }

// The declared type of a value of type `t`, or the computed one when the
// value has none.
ColumnMeta metaOf(const Gen& g) {
  ColumnMeta meta;
  if (!g.declared.empty() && valueTypeOf(g.declared) == g.type) {
    describeType(g.declared, meta);
  } else {
    describeType(g.type == ValueType::Timestamp    ? kTimestampComputed
                 : g.type == ValueType::IntervalYM ? kYearMonthComputed
                                                   : kDaySecondComputed,
                 meta);
  }
  return meta;
}

}  // namespace

bool isDatetime(ValueType t) { return t == ValueType::Date || t == ValueType::Timestamp; }
bool isInterval(ValueType t) { return t == ValueType::IntervalDS || t == ValueType::IntervalYM; }

Gen declaredAs(Gen g, std::string declared) {
  g.declared = std::move(declared);
  return g;
}

Gen Translator::timestampLiteral(const std::string& text) {
  const dates::Timestamp t = dates::parseTimestamp(text, "YYYY-MM-DD HH24:MI:SSXFF");
  return declaredAs(typed(quoteText(dates::encodeTimestamp(t)), ValueType::Timestamp), kTimestampComputed);
}

Gen Translator::intervalLiteral(const Expr& e) {
  const std::string& leading = e.names[0];
  const std::string& trailing = e.names[1];
  ColumnMeta meta;
  describeType(e.names[2], meta);
  const long long value = meta.valueType == ValueType::IntervalYM
                              ? dates::parseYearMonth(e.text, leading, trailing, meta.precision)
                              : dates::parseDaySecond(e.text, leading, trailing, meta.precision, meta.scale);
  return declaredAs(typed(std::to_string(value), meta.valueType, value >= 0), e.names[2]);
}

// The text of a TIMESTAMP in NLS_TIMESTAMP_FORMAT, of an interval as Oracle
// writes it.
Gen Translator::datetimeText(const Gen& g) {
  const ColumnMeta meta = metaOf(g);
  if (g.type == ValueType::Timestamp) {
    return typed("ora_to_char_timestamp(" + g.sql + ", " + std::to_string(meta.precision) + ")", ValueType::Text);
  }
  return typed("ora_interval_text(" + g.sql + ", " + flag(g.type == ValueType::IntervalYM) + ", " +
                   std::to_string(meta.precision) + ", " + std::to_string(std::max(meta.scale, 0)) + ")",
               ValueType::Text);
}

Gen Translator::datetimeArithmetic(char op, const Gen& l, const Gen& r) {
  if (isDatetime(l.type) && isDatetime(r.type)) {
    if (op == '+') fail(30087, "Adding two datetime values is not allowed");
    if (op != '-') fail(932, std::string("inconsistent datatypes: expected NUMBER got ") + typeName(l.type));
    return declaredAs(typed("ora_timestamp_diff(" + l.sql + ", " + r.sql + ")", ValueType::IntervalDS),
                      kDaySecondComputed);
  }
  if (isDatetime(l.type) || isDatetime(r.type)) {
    const bool left = isDatetime(l.type);
    const Gen& when = left ? l : r;
    const Gen& other = left ? r : l;
    if (isInterval(other.type)) {
      if ((op != '+' && op != '-') || (op == '-' && !left)) invalidArithmetic();
      const std::string amount = op == '-' ? "ora_sub(0, " + other.sql + ")" : other.sql;
      const bool timestamp = when.type == ValueType::Timestamp;
      const Gen g = typed("ora_datetime_add(" + when.sql + ", " + amount + ", " +
                              flag(other.type == ValueType::IntervalYM) + ", " + flag(timestamp) + ")",
                          when.type);
      return declaredAs(g, timestamp ? metaOf(when).type : "DATE");
    }
    // A TIMESTAMP with a number of days is a DATE with it.
    const Gen date = typed("ora_date_of(" + when.sql + ")", ValueType::Date);
    return dateArithmetic(op, left ? date : l, left ? r : date);
  }
  // Intervals, with intervals or numbers.
  if (isInterval(l.type) && isInterval(r.type)) {
    if (l.type != r.type) {
      fail(932, std::string("inconsistent datatypes: expected ") + typeName(l.type) + " got " + typeName(r.type));
    }
    if (op != '+' && op != '-') invalidArithmetic();
    return declaredAs(typed(std::string(op == '+' ? "ora_add(" : "ora_sub(") + l.sql + ", " + r.sql + ")", l.type),
                      l.type == ValueType::IntervalYM ? kYearMonthComputed : kDaySecondComputed);
  }
  const bool left = isInterval(l.type);
  const Gen& interval = left ? l : r;
  const Gen& factor = left ? r : l;
  if (op != '*' && !(op == '/' && left)) invalidArithmetic();
  if (isInterval(factor.type) || factor.type == ValueType::Text) invalidArithmetic();
  const bool months = interval.type == ValueType::IntervalYM;
  return declaredAs(typed("ora_interval_scale(" + interval.sql + ", " + factor.sql + ", " + flag(op == '/') + ", " +
                              flag(months) + ")",
                          interval.type),
                    months ? kYearMonthComputed : kDaySecondComputed);
}

// EXTRACT from a TIMESTAMP (YEAR to SECOND), an INTERVAL DAY TO SECOND (DAY
// to SECOND) or an INTERVAL YEAR TO MONTH (YEAR, MONTH).
Gen Translator::datetimeExtract(const std::string& field, const Gen& v) {
  static const std::set<std::string> kFields = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
  if (kFields.count(field) == 0) {
    if (field.rfind("TIMEZONE_", 0) == 0) fail(30076, "invalid extract field for extract source");
    fail(905, "missing keyword");
  }
  const bool yearMonth = field == "YEAR" || field == "MONTH";
  if ((v.type == ValueType::IntervalDS && yearMonth) || (v.type == ValueType::IntervalYM && !yearMonth)) {
    fail(30076, "invalid extract field for extract source");
  }
  const int kind = v.type == ValueType::Timestamp ? 0 : v.type == ValueType::IntervalDS ? 1 : 2;
  return declaredAs(typed("ora_extract_datetime(" + v.sql + ", " + quoteText(field) + ", " + std::to_string(kind) + ")",
                          ValueType::Number),
                    "NUMBER");
}

// CAST to TIMESTAMP or INTERVAL, and of them to DATE.
Gen Translator::datetimeCast(const Gen& v, const ColumnMeta& target) {
  const std::string got = std::string("inconsistent datatypes: expected ") + typeName(target.valueType) + " got ";
  switch (target.valueType) {
    case ValueType::Timestamp:
      if (v.type == ValueType::Number || isInterval(v.type)) fail(932, got + typeName(v.type));
      return typed("ora_timestamp(" + v.sql + ", " + std::to_string(target.precision) + ")", ValueType::Timestamp);
    case ValueType::Date:
      if (isInterval(v.type)) fail(932, got + typeName(v.type));
      return typed("ora_date_of(" + v.sql + ")", ValueType::Date);
    case ValueType::IntervalDS:
    case ValueType::IntervalYM: {
      const bool months = target.valueType == ValueType::IntervalYM;
      const std::string precisions = std::to_string(target.precision) + ", " + std::to_string(std::max(target.scale, 0));
      if (v.type == target.valueType) {
        return typed("ora_fit_interval(" + v.sql + ", " + flag(months) + ", " + precisions + ")", target.valueType);
      }
      if (v.type != ValueType::Text && v.type != ValueType::Unknown) fail(932, got + typeName(v.type));
      return typed("ora_to_interval(" + v.sql + ", " + (months ? "'YEAR', 'MONTH'" : "'DAY', 'SECOND'") + ", " +
                       precisions + ")",
                   target.valueType);
    }
    default: break;
  }
  return v;
}

// The functions of this family; false for another name.
bool Translator::datetimeFunction(const Expr& e, const Scope& scope, Gen& out) {
  const std::string& name = e.names[0];
  if (name == "SYSTIMESTAMP" || name == "LOCALTIMESTAMP") {
    if (!e.args.empty()) fail(909, "invalid number of arguments");
    noteVolatile();
    out = declaredAs(typed("ora_systimestamp()", ValueType::Timestamp), "TIMESTAMP(6)");
    return true;
  }
  if (name == "TO_TIMESTAMP") {
    arity(e, 1, 3);
    std::vector<Gen> args = arguments(e, scope);
    if (args[0].type == ValueType::Timestamp && args.size() == 1) {
      out = args[0];
      return true;
    }
    args[0] = textual(args[0]);
    out = declaredAs(typed(call("ora_to_timestamp", args), ValueType::Timestamp), kTimestampComputed);
    return true;
  }
  if (name == "NUMTODSINTERVAL" || name == "NUMTOYMINTERVAL") {
    arity(e, 2, 2);
    std::vector<Gen> args = arguments(e, scope);
    if (isDatetime(args[0].type) || isInterval(args[0].type)) {
      fail(932, std::string("inconsistent datatypes: expected NUMBER got ") + typeName(args[0].type));
    }
    args[1] = textual(args[1]);
    const bool months = name == "NUMTOYMINTERVAL";
    out = declaredAs(typed(call(months ? "ora_numtoyminterval" : "ora_numtodsinterval", args),
                           months ? ValueType::IntervalYM : ValueType::IntervalDS),
                     months ? kYearMonthComputed : kDaySecondComputed);
    return true;
  }
  return false;
}

// SUM and AVG of intervals, which are intervals; ORA-00932 for timestamps.
Gen Translator::intervalTotal(const std::string& name, const Gen& argument, bool distinct) {
  if (argument.type == ValueType::Timestamp) fail(932, "inconsistent datatypes: expected NUMBER got TIMESTAMP");
  const bool months = argument.type == ValueType::IntervalYM;
  const std::string values = (distinct ? "DISTINCT " : "") + argument.sql;
  const std::string sum = "ora_sum(" + values + ")";
  const std::string sql = name == "SUM" ? sum
                                        : "ora_interval_scale(" + sum + ", count(" + values + "), 1, " + flag(months) + ")";
  return declaredAs(typed(sql, argument.type), months ? kYearMonthComputed : kDaySecondComputed);
}

// TO_CHAR(timestamp [, mask [, nls parameters]]): FF to the precision of
// the value's type; TO_CHAR(interval) as Oracle writes the interval.
Gen Translator::datetimeToChar(const std::vector<Gen>& args) {
  if (isInterval(args[0].type)) return datetimeText(args[0]);
  std::vector<Gen> rest = args;
  rest.insert(rest.begin() + 1, typed(std::to_string(metaOf(args[0]).precision), ValueType::Number));
  return typed(call("ora_to_char_timestamp", rest), ValueType::Text);
}

}  // namespace oradb::translate
