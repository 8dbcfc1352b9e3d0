// Analytic functions as SQLite window functions, SQLite's own where they
// carry Oracle's meaning and the engine's where they do not (IGNORE NULLS,
// FROM LAST, DISTINCT over a partition, KEEP (DENSE_RANK ...)).
#include "platform/oradb/translate/scope.h"

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::unsupported;

namespace {

bool isValueFunction(const std::string& name) {
  return name == "FIRST_VALUE" || name == "LAST_VALUE" || name == "NTH_VALUE";
}

// The number of the aggregate ora_keep applies (its KeepFunction).
int keepFunction(const std::string& name) {
  if (name == "MIN") return 0;
  if (name == "MAX") return 1;
  if (name == "SUM") return 2;
  if (name == "AVG") return 3;
  return 4;  // COUNT
}

}  // namespace

std::string Translator::windowClauses(const Window& w, const Scope& scope) {
  std::vector<std::string> clauses;
  std::vector<std::string> partition;
  for (const ExprPtr& p : w.partitionBy) partition.push_back(expr(*p, scope).sql);
  if (!partition.empty()) clauses.push_back("PARTITION BY " + join(partition, ", "));
  std::vector<std::string> order;
  for (const OrderItem& item : w.orderBy) order.push_back(operand(expr(*item.expr, scope)) + direction(item));
  if (!order.empty()) clauses.push_back("ORDER BY " + join(order, ", "));
  if (w.frame.rfind("RANGE", 0) == 0 && w.orderBy.size() > 1 &&
      (w.frame.find(" PRECEDING") != std::string::npos || w.frame.find(" FOLLOWING") != std::string::npos) &&
      w.frame.find_first_of("0123456789") != std::string::npos) {
    // A logical offset measures one sort key.
    fail(30486, "invalid window aggregation group in the window specification");
  }
  if (!w.frame.empty()) clauses.push_back(w.frame);
  return "OVER (" + join(clauses, " ") + ")";
}

// An analytic function: SQLite's window functions, with Oracle's order of
// NULLs in the window's ORDER BY and Oracle's default window (RANGE
// BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW with an ORDER BY, the whole
// partition without), which SQLite's is. Oracle computes them after WHERE,
// GROUP BY and HAVING, so only the select list and ORDER BY may hold them.
Gen Translator::analytic(const Expr& e, const Scope& scope) {
  if (windowsAllowed_ != 1) fail(30483, "window  functions are not allowed here");
  const std::string name = e.names.size() == 1 ? e.names[0] : join(e.names, ".");
  const Window& w = *e.over;
  const bool ranking = name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK";
  const bool offset = name == "LAG" || name == "LEAD";
  const bool value = isValueFunction(name);
  const bool ntile = name == "NTILE";
  const bool ratio = name == "RATIO_TO_REPORT";
  if (!ranking && !offset && !value && !ntile && !ratio && !isAggregateName(name)) {
    unsupported("analytic function " + name);
  }
  if ((ranking || offset || ntile) && w.orderBy.empty()) {
    fail(30485, "missing ORDER BY expression in the window specification");
  }
  // DISTINCT takes the whole partition, and RATIO_TO_REPORT its total.
  if ((e.distinct && (!w.orderBy.empty() || !isAggregateName(name))) || (ratio && !w.orderBy.empty())) {
    fail(30487, "ORDER BY not allowed here");
  }
  if (e.ignoreNulls && !value) unsupported("IGNORE NULLS in " + name);
  std::vector<Gen> args;
  windowsAllowed_ = 0;  // no window inside a window
  if (ranking) {
    arity(e, 0, 0);
  } else if (offset) {
    arity(e, 1, 3);
    args = arguments(e, scope);
    // The offset counts rows forward from one (ORA-01428 below that).
    if (args.size() > 1) args[1] = typed("ora_row_offset(" + args[1].sql + ")", ValueType::Number);
    if (args.size() == 3) args[2] = convertTo(args[2], args[0].type);
  } else if (value) {
    arity(e, name == "NTH_VALUE" ? 2 : 1, name == "NTH_VALUE" ? 2 : 1);
    args = arguments(e, scope);
    if (args.size() == 1) args.push_back(typed("1", ValueType::Number));
    args.push_back(typed(e.fromLast || name == "LAST_VALUE" ? "1" : "0", ValueType::Number));
    args.push_back(typed(e.ignoreNulls ? "1" : "0", ValueType::Number));
  } else if (ntile) {
    arity(e, 1, 1);
    args = arguments(e, scope);
    args[0] = typed("ora_buckets(" + args[0].sql + ")", ValueType::Number);
  } else if (!(name == "COUNT" && e.star)) {
    arity(e, 1, 1);
    args = arguments(e, scope);
  }
  const std::string over = windowClauses(w, scope);
  windowsAllowed_ = 1;
  ValueType type = ValueType::Number;
  if (offset || value || name == "MIN" || name == "MAX") type = args[0].type;
  std::string sql;
  if (ratio) {
    sql = "ora_div(" + args[0].sql + ", ora_window_sum(" + args[0].sql + ") " + over + ")";
  } else if (name == "COUNT" && e.star) {
    sql = "count(*) " + over;
  } else {
    std::string function = detail::lowerAscii(name);
    if (value) function = "ora_nth_value";
    if (name == "SUM" || name == "AVG") function = "ora_window_" + function;
    // MIN and MAX of the distinct values are those of all values.
    if (e.distinct && name != "MIN" && name != "MAX") function = "ora_window_" + detail::lowerAscii(name) + "_distinct";
    sql = call(function, args) + " " + over;
  }
  Gen g = typed(sql, type);
  g.declared = typeName(type);
  return g;
}

// An aggregate over the rows that rank first (or last): ora_keep(function,
// last, value, key1, flags1, ...), an aggregate of the engine's that is a
// window function too.
Gen Translator::keep(const Expr& e, const Scope& scope) {
  const std::string name = e.names.size() == 1 ? e.names[0] : join(e.names, ".");
  if (!isAggregateName(name)) unsupported(name + " KEEP (DENSE_RANK ...)");
  if (e.distinct) unsupported("DISTINCT with KEEP (DENSE_RANK ...)");
  if (e.over) {
    if (windowsAllowed_ != 1) fail(30483, "window  functions are not allowed here");
    if (!e.over->orderBy.empty()) fail(30487, "ORDER BY not allowed here");
  }
  const bool count = name == "COUNT" && e.star;
  if (!count) arity(e, 1, 1);
  const int windows = windowsAllowed_;
  windowsAllowed_ = e.over ? 0 : windows == 0 ? 0 : 2;  // no window inside
  if (!e.over) {
    aggregates_ = true;
    ++scope.aggregateDepth;
  }
  std::vector<std::string> args{std::to_string(keepFunction(name)), e.keepLast ? "1" : "0"};
  const Gen value = count ? typed("1", ValueType::Number) : expr(*e.args[0], scope);
  args.push_back(value.sql);
  for (const OrderItem& item : e.keep->orderBy) {
    args.push_back(expr(*item.expr, scope).sql);
    args.push_back(orderFlags(item));
  }
  std::string sql = "ora_keep(" + join(args, ", ") + ")";
  if (e.over) {
    sql += " " + windowClauses(*e.over, scope);
  } else {
    --scope.aggregateDepth;
  }
  windowsAllowed_ = windows;
  const ValueType type = name == "MIN" || name == "MAX" ? value.type : ValueType::Number;
  Gen g = typed(sql, type);
  g.declared = name == "MIN" || name == "MAX" ? value.declared : typeName(type);
  if (g.declared.empty()) g.declared = typeName(type);
  return g;
}

}  // namespace oradb::translate
