// Analytic functions as SQLite window functions.
#include "platform/oradb/translate/scope.h"

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::unsupported;

// An analytic function: SQLite's window functions, with Oracle's order of
// NULLs in the window's ORDER BY. Oracle computes them after WHERE, GROUP
// BY and HAVING, so only the select list and ORDER BY may hold them.
Gen Translator::analytic(const Expr& e, const Scope& scope) {
  if (windowsAllowed_ != 1) fail(30483, "window  functions are not allowed here");
  const std::string name = e.names.size() == 1 ? e.names[0] : join(e.names, ".");
  const Window& w = *e.over;
  const bool ranking = name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK";
  const bool offset = name == "LAG" || name == "LEAD";
  if (!ranking && !offset && !isAggregateName(name)) unsupported("analytic function " + name);
  if ((ranking || offset) && w.orderBy.empty()) fail(30485, "missing ORDER BY expression in the window specification");
  if (e.distinct && (!w.orderBy.empty() || !isAggregateName(name))) fail(30487, "ORDER BY not allowed here");
  if (e.distinct) unsupported("DISTINCT in an analytic function");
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
  } else if (!(name == "COUNT" && e.star)) {
    arity(e, 1, 1);
    args = arguments(e, scope);
  }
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
  windowsAllowed_ = 1;
  const std::string function = name == "SUM"   ? "ora_window_sum"
                               : name == "AVG" ? "ora_window_avg"
                                               : detail::lowerAscii(name);
  const std::string call = name == "COUNT" && e.star ? "count(*)" : this->call(function, args);
  const ValueType type = offset || name == "MIN" || name == "MAX" ? args[0].type : ValueType::Number;
  Gen g = typed(call + " OVER (" + join(clauses, " ") + ")", type);
  g.declared = typeName(type);
  return g;
}

}  // namespace oradb::translate
