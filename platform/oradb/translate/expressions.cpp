// Expressions and conditions: literals, operators, comparisons with
// Oracle's implicit conversions and blank-padding, CASE, CAST, EXTRACT and
// the scalar, IN, EXISTS and ANY/ALL sub-queries.
#include "platform/oradb/translate/scope.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "platform/oradb/dates.h"
#include "platform/oradb/errors.h"
#include "platform/oradb/numbers.h"
#include "platform/oradb/text.h"
#include "platform/rtl/numtext.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::unsupported;

std::string Translator::condition(const Expr& e, const Scope& scope) {
  checkCondition(e);
  return expr(e, scope).sql;
}

// A WHERE, HAVING or ON clause holds a condition: a value alone (WHERE 1)
// is ORA-00920.
void Translator::checkCondition(const Expr& e) {
  switch (e.kind) {
    case ExprKind::And:
    case ExprKind::Or:
    case ExprKind::Not:
      for (const ExprPtr& a : e.args) checkCondition(*a);
      return;
    case ExprKind::Compare:
    case ExprKind::IsNull:
    case ExprKind::Like:
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::InSelect:
    case ExprKind::Exists:
    case ExprKind::Quantified: return;
    case ExprKind::Function:
      if (e.names.size() == 1 && e.names[0] == "REGEXP_LIKE") return;
      break;
    default: break;
  }
  fail(920, "invalid relational operator");
}

Gen Translator::expr(const Expr& e, const Scope& scope) {
  if (Gen grouped; groupedValue(e, scope, grouped)) return grouped;
  switch (e.kind) {
    case ExprKind::Number: {
      // SQLite reads an integer literal that fits 64 bits exactly; any
      // other literal becomes a double.
      std::int64_t integer = 0;
      const auto [end, failure] = std::from_chars(e.text.data(), e.text.data() + e.text.size(), integer);
      if (failure != std::errc() || end != e.text.data() + e.text.size()) {
        double value = 0.0;
        rtl::numtext::parseDouble(e.text, value);  // the lexer's number token
        numbers::checkDigits(e.text, value);
        if (std::fabs(value) >= 1e126) fail(1426, "numeric overflow");
      }
      Gen g = typed(e.text, ValueType::Number);
      g.declared = "NUMBER";
      return g;
    }
    case ExprKind::String: {
      Gen g = typed(e.text.empty() ? "NULL" : quoteText(e.text), ValueType::Text);
      g.textLiteral = true;
      return g;
    }
    case ExprKind::Null: return typed("NULL", ValueType::Unknown);
    case ExprKind::Date: return dateLiteral(e.text);
    case ExprKind::Timestamp: return timestampLiteral(e.text);
    case ExprKind::Interval: return intervalLiteral(e);
    case ExprKind::Bind: return bind(e.text);
    case ExprKind::Column: return column(e, scope);
    case ExprKind::Function: return function(e, scope);
    case ExprKind::Trim: {
      std::vector<std::string> args{textual(expr(*e.args[0], scope)).sql, quoteText(e.text)};
      if (e.args.size() > 1) args.push_back(textual(expr(*e.args[1], scope)).sql);
      return typed("ora_trim(" + join(args, ", ") + ")", ValueType::Text);
    }
    case ExprKind::Negate: {
      // SQLite's own minus would read text as 0 and leave 64 bits silently.
      const Gen g = expr(*e.args[0], scope);
      if (e.args[0]->kind == ExprKind::Number) return typed("-" + g.sql, ValueType::Number, false);
      return typed("ora_sub(0, " + g.sql + ")", ValueType::Number);
    }
    case ExprKind::Arithmetic: return arithmetic(e, scope);
    case ExprKind::Concat: {
      std::vector<std::string> parts;
      for (const ExprPtr& a : e.args) parts.push_back(textual(expr(*a, scope)).sql);
      return typed("ora_concat(" + join(parts, ", ") + ")", ValueType::Text);
    }
    case ExprKind::Compare: {
      Gen l = expr(*e.args[0], scope);
      Gen r = expr(*e.args[1], scope);
      harmonise(l, r);
      return typed(operand(l) + collation(l, r) + " " + e.text + " " + operand(r), ValueType::Unknown, false);
    }
    case ExprKind::And:
    case ExprKind::Or: {
      std::vector<std::string> parts;
      for (const ExprPtr& a : e.args) {
        if (containsRownum(*a)) unsupported("ROWNUM outside a filter ROWNUM = 1, ROWNUM <= n or ROWNUM < n");
        parts.push_back(operand(expr(*a, scope)));
      }
      return typed(join(parts, e.kind == ExprKind::And ? " AND " : " OR "), ValueType::Unknown, false);
    }
    case ExprKind::Not: return typed("NOT " + operand(expr(*e.args[0], scope)), ValueType::Unknown, false);
    case ExprKind::IsNull:
      return typed(operand(expr(*e.args[0], scope)) + (e.negated ? " IS NOT NULL" : " IS NULL"),
                   ValueType::Unknown, false);
    case ExprKind::Like: {
      std::string sql = operand(textual(expr(*e.args[0], scope))) + (e.negated ? " NOT LIKE " : " LIKE ") +
                        operand(textual(expr(*e.args[1], scope)));
      if (e.args.size() > 2) sql += " ESCAPE " + operand(expr(*e.args[2], scope));
      return typed(sql, ValueType::Unknown, false);
    }
    case ExprKind::Between: {
      Gen v = expr(*e.args[0], scope);
      Gen lo = expr(*e.args[1], scope);
      Gen hi = expr(*e.args[2], scope);
      harmonise(v, lo);
      harmonise(v, hi);
      const std::string low = collation(v, lo);
      const std::string high = collation(v, hi);
      if (low == high) {
        return typed(operand(v) + low + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + operand(lo) + " AND " +
                         operand(hi),
                     ValueType::Unknown, false);
      }
      const std::string both = operand(v) + low + " >= " + operand(lo) + " AND " + operand(v) + high + " <= " + operand(hi);
      return typed(e.negated ? "NOT (" + both + ")" : both, ValueType::Unknown, false);
    }
    case ExprKind::InList: {
      Gen v = expr(*e.args[0], scope);
      // The items grouped by how they compare with the value (blank-padded
      // or not); a text value compared with numbers or dates is converted
      // once for all items.
      std::map<std::string, std::vector<std::string>> itemsByCollation;
      Gen converted = v;
      for (std::size_t i = 1; i < e.args.size(); ++i) {
        Gen item = expr(*e.args[i], scope);
        Gen probe = v;
        harmonise(probe, item);
        if (probe.sql != v.sql) converted = probe;
        itemsByCollation[collation(v, item)].push_back(item.sql);
      }
      v = converted;
      if (itemsByCollation.size() == 1) {
        const auto& [collate, items] = *itemsByCollation.begin();
        return typed(operand(v) + collate + (e.negated ? " NOT IN (" : " IN (") + join(items, ", ") + ")",
                     ValueType::Unknown, false);
      }
      std::vector<std::string> tests;
      for (const auto& [collate, items] : itemsByCollation) tests.push_back(operand(v) + collate + " IN (" + join(items, ", ") + ")");
      const std::string any = join(tests, " OR ");
      return typed(e.negated ? "NOT (" + any + ")" : any, ValueType::Unknown, false);
    }
    case ExprKind::InSelect: {
      const Gen v = expr(*e.args[0], scope);
      SelectResult r = select(*e.select, &scope);
      if (r.columns.size() != 1) fail(913, "too many values");
      return typed(operand(v) + (e.negated ? " NOT IN (\n" : " IN (\n") + r.sql + "\n)", ValueType::Unknown, false);
    }
    case ExprKind::Exists: {
      SelectResult r = select(*e.select, &scope);
      return typed("EXISTS (\n" + r.sql + "\n)", ValueType::Unknown);
    }
    case ExprKind::Subquery: {
      correlations_.push_back({&scope, {}, true});
      SelectResult r;
      try {
        r = select(*e.select, &scope);
      } catch (...) {
        correlations_.pop_back();
        throw;
      }
      const Correlation correlation = std::move(correlations_.back());
      correlations_.pop_back();
      if (r.columns.size() != 1) fail(913, "too many values");
      if (r.limited || r.singleRow) return keptSubquery(correlation, typed("(\n" + r.sql + "\n)", r.columns[0].type));
      // Oracle fails a scalar sub-query that finds several rows; SQLite
      // would take the first one.
      const std::string alias = quoteIdentifier(sqlAlias("single"));
      return keptSubquery(correlation,
                          typed("(SELECT CASE WHEN count(*) > 1 THEN ora_raise(1427, "
                                "'single-row subquery returns more than one row') ELSE max(" +
                                    alias + "." + quoteIdentifier(r.columns[0].sqlName) + ") END\nFROM (\n" +
                                    r.sql + "\nLIMIT 2) AS " + alias + ")",
                                r.columns[0].type));
    }
    case ExprKind::Case: return caseExpression(e, scope);
    case ExprKind::Rownum:
      if (!scope.rownum.empty()) {
        if (scope.recording && scope.aggregateDepth == 0) scope.ungrouped.push_back(scope.rownum);
        return typed(scope.rownum, ValueType::Number);
      }
      // In a select list (or ORDER BY) ROWNUM numbers the rows as the
      // WHERE clause passes them, before any ORDER BY of the same block.
      if (windowsAllowed_ == 0) unsupported("ROWNUM outside a filter ROWNUM = 1, ROWNUM <= n or ROWNUM < n");
      return typed("row_number() OVER ()", ValueType::Number);
    case ExprKind::Quantified: return quantified(e, scope);
    case ExprKind::Cast: return cast(e, scope);
    case ExprKind::Extract: return extract(e, scope);
    case ExprKind::Hierarchical: return hierarchical(e, scope);
    case ExprKind::Sysdate: {
      noteVolatile();
      Gen g = typed("ora_sysdate()", ValueType::Date);
      return g;
    }
    case ExprKind::User: return typed(quoteText(catalog_.userName()), ValueType::Text);
    case ExprKind::Sequence:
      noteVolatile();
      return sequence(e);
  }
  fail(936, "missing expression");
}

// x op ANY (...) and x op ALL (...) with Oracle's three-valued answer:
// ANY is true when some comparison is true, else null when some is null,
// else false (an empty set gives false); ALL is false when some comparison
// is false, else null when some is null, else true.
Gen Translator::quantified(const Expr& e, const Scope& scope) {
  const bool all = e.names[0] == "ALL";
  Gen v = expr(*e.args[0], scope);
  std::string decisive;  // the comparison that settles the answer
  std::string unknown;   // the comparison's null test
  std::string from;
  auto compare = [&](Gen item) {
    Gen value = v;
    harmonise(value, item);
    const std::string test = operand(value) + collation(value, item) + " " + e.text + " " + operand(item);
    return std::pair{all ? "NOT (" + test + ")" : test, "(" + test + ") IS NULL"};
  };
  if (e.select) {
    SelectResult r = select(*e.select, &scope);
    if (r.columns.size() != 1) fail(913, "too many values");
    const std::string alias = quoteIdentifier(sqlAlias("quantified"));
    Gen item = typed(alias + "." + quoteIdentifier(r.columns[0].sqlName), r.columns[0].type);
    item.declared = r.columns[0].declared;
    std::tie(decisive, unknown) = compare(item);
    from = " FROM (\n" + r.sql + "\n) AS " + alias + " WHERE ";
    decisive = "EXISTS (SELECT 1" + from + decisive + ")";
    unknown = "EXISTS (SELECT 1" + from + unknown + ")";
  } else {
    std::vector<std::string> decisives;
    std::vector<std::string> unknowns;
    for (std::size_t i = 1; i < e.args.size(); ++i) {
      auto [d, u] = compare(expr(*e.args[i], scope));
      decisives.push_back(d);
      unknowns.push_back(u);
    }
    decisive = join(decisives, " OR ");
    unknown = join(unknowns, " OR ");
  }
  return typed("CASE WHEN " + decisive + " THEN " + (all ? "0" : "1") + " WHEN " + unknown + " THEN NULL ELSE " +
                   (all ? "1" : "0") + " END",
               ValueType::Unknown);
}

// CAST(x AS type): numbers rounded to the type's scale and refused beyond
// its precision (ORA-01438); text cut to the length, a number's or date's
// text refused beyond it (ORA-25137), CHAR padded; a date only from text, a number only from text or numbers.
Gen Translator::cast(const Expr& e, const Scope& scope) {
  const Gen v = expr(*e.args[0], scope);
  ColumnMeta target;
  describeType(e.text, target);
  Gen out;
  if (target.valueType == ValueType::Timestamp || isInterval(target.valueType) ||
      (target.valueType == ValueType::Date && (v.type == ValueType::Timestamp || isInterval(v.type)))) {
    return declaredAs(datetimeCast(v, target), target.type);
  }
  switch (target.valueType) {
    case ValueType::Number: {
      if (isDatetime(v.type) || isInterval(v.type)) {
        fail(932, std::string("inconsistent datatypes: expected NUMBER got ") + typeName(v.type));
      }
      const Gen n = convertTo(v, ValueType::Number);
      const bool integer = target.type == "INTEGER";
      if (target.precision > 0 || integer) {
        const int precision = integer ? 38 : target.precision;
        const int scale = integer ? 0 : target.scale;
        out = typed("ora_fit_number(" + n.sql + ", " + std::to_string(precision) + ", " + std::to_string(scale) +
                        ", NULL)",
                    ValueType::Number);
      } else {
        out = typed(n.sql, ValueType::Number, n.atomic);
      }
      break;
    }
    case ValueType::Text:
      if (target.length <= 0) unsupported("CAST to " + e.text);
      out = typed("ora_cast_text(" + convertTo(v, ValueType::Text).sql + ", " + std::to_string(target.length) + ", " +
                      (target.isChar ? "1" : "0") + ", " + (v.type == ValueType::Text ? "1" : "0") + ")",
                  ValueType::Text);
      break;
    case ValueType::Date:
      if (v.type == ValueType::Number) fail(932, "inconsistent datatypes: expected DATE got NUMBER");
      out = convertTo(v, ValueType::Date);
      out.type = ValueType::Date;
      break;
    default: unsupported("CAST to " + e.text);
  }
  out.declared = target.type;
  return out;
}

// EXTRACT(YEAR|MONTH|DAY FROM date); a DATE has no time zone, and Oracle
// takes hours, minutes and seconds only from a TIMESTAMP.
Gen Translator::extract(const Expr& e, const Scope& scope) {
  const Gen v = expr(*e.args[0], scope);
  if (v.type == ValueType::Timestamp || isInterval(v.type)) return datetimeExtract(e.text, v);
  if (e.text != "YEAR" && e.text != "MONTH" && e.text != "DAY") {
    if (e.text == "HOUR" || e.text == "MINUTE" || e.text == "SECOND" || e.text.rfind("TIMEZONE_", 0) == 0) {
      fail(30076, "invalid extract field for extract source");
    }
    fail(905, "missing keyword");
  }
  if (v.type == ValueType::Number) fail(30076, "invalid extract field for extract source");
  Gen g = typed("ora_extract(" + convertTo(v, ValueType::Date).sql + ", " + quoteText(e.text) + ")", ValueType::Number);
  g.declared = "NUMBER";
  return g;
}

Gen Translator::dateLiteral(const std::string& text) {
  const double day = dates::parse(text, "YYYY-MM-DD");
  return typed(rtl::numtext::fixed(day, 0), ValueType::Date);
}

Gen Translator::arithmetic(const Expr& e, const Scope& scope) {
  const Gen l = expr(*e.args[0], scope);
  const Gen r = expr(*e.args[1], scope);
  const char op = e.text[0];
  if (l.type == ValueType::Timestamp || r.type == ValueType::Timestamp || isInterval(l.type) || isInterval(r.type)) {
    return datetimeArithmetic(op, l, r);
  }
  return dateArithmetic(op, l, r);
}

Gen Translator::dateArithmetic(char op, const Gen& l, const Gen& r) {
  ValueType type = ValueType::Number;
  if (op == '+' && l.type == ValueType::Date && r.type == ValueType::Date) fail(975, "date + date not allowed");
  if (op == '-' && l.type == ValueType::Date && r.type == ValueType::Date) {
    return typed("ora_date_diff(" + l.sql + ", " + r.sql + ")", ValueType::Number);
  }
  if (op == '+' && (l.type == ValueType::Date || r.type == ValueType::Date)) type = ValueType::Date;
  if (op == '-' && l.type == ValueType::Date && r.type != ValueType::Date) type = ValueType::Date;
  if ((op == '*' || op == '/') && (l.type == ValueType::Date || r.type == ValueType::Date)) {
    fail(932, "inconsistent datatypes: expected NUMBER got DATE");
  }
  if (type == ValueType::Date) {
    const bool dateLeft = l.type == ValueType::Date;
    const Gen& days = dateLeft ? r : l;
    return typed("ora_date_add(" + (dateLeft ? l : r).sql + ", " + (op == '-' ? "ora_sub(0, " + days.sql + ")" : days.sql) + ")",
                 type);
  }
  const char* function = op == '+' ? "ora_add" : op == '-' ? "ora_sub" : op == '*' ? "ora_mul" : "ora_div";
  return typed(std::string(function) + "(" + l.sql + ", " + r.sql + ")", type);
}

Gen Translator::caseExpression(const Expr& e, const Scope& scope) {
  std::size_t i = 0;
  Gen operandGen;
  if (e.hasOperand) operandGen = expr(*e.args[i++], scope);
  const std::size_t whenEnd = e.args.size() - (e.hasElse ? 1 : 0);
  std::vector<Gen> whens;
  std::vector<Gen> results;
  // A simple CASE whose value compares with a WHEN in another collation
  // (a CHAR value against VARCHAR2) becomes a searched one.
  bool searched = !e.hasOperand;
  for (; i < whenEnd; i += 2) {
    whens.push_back(expr(*e.args[i], scope));
    if (e.hasOperand) {
      Gen probe = operandGen;
      harmonise(probe, whens.back());
      searched = searched || !collation(operandGen, whens.back()).empty();
    }
    results.push_back(expr(*e.args[i + 1], scope));
  }
  std::string sql = searched ? "CASE" : "CASE " + operandGen.sql;
  for (std::size_t k = 0; k < whens.size(); ++k) {
    const std::string test = e.hasOperand && searched ? operand(operandGen) + collation(operandGen, whens[k]) +
                                                            " = " + operand(whens[k])
                                                      : whens[k].sql;
    sql += "\n  WHEN " + test + " THEN " + results[k].sql;
  }
  if (e.hasElse) {
    results.push_back(expr(*e.args.back(), scope));
    sql += "\n  ELSE " + results.back().sql;
  }
  sql += "\nEND";
  return typed(sql, commonType(results));
}

}  // namespace oradb::translate
