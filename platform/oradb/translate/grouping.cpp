// Aggregates: Oracle's grouping rule, aggregates of aggregates and LISTAGG.
#include "platform/oradb/translate/scope.h"

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::unsupported;

bool isAggregateName(const std::string& name) {
  return name == "COUNT" || name == "SUM" || name == "AVG" || name == "MIN" || name == "MAX";
}

bool isAggregate(const Expr& e) {
  return e.kind == ExprKind::Function && e.names.size() == 1 && !e.over &&
         (isAggregateName(e.names[0]) || e.names[0] == "LISTAGG");
}

// True when an aggregate occurs in the expression (sub-queries aside).
bool containsAggregate(const Expr& e) {
  if (isAggregate(e)) return true;
  for (const ExprPtr& a : e.args) {
    if (a && containsAggregate(*a)) return true;
  }
  return false;
}

// True when a column occurs in the expression outside every aggregate.
bool columnOutsideAggregates(const Expr& e) {
  if (isAggregate(e)) return false;
  if (e.kind == ExprKind::Column) return true;
  for (const ExprPtr& a : e.args) {
    if (a && columnOutsideAggregates(*a)) return true;
  }
  return false;
}

// Oracle refuses a column outside an aggregate that no GROUP BY
// expression holds; SQLite would take it from an arbitrary row.
void Translator::checkGrouping(const std::vector<std::string>& columns, const std::vector<std::string>& groups) {
  for (const std::string& column : columns) {
    bool grouped = false;
    for (const std::string& g : groups) grouped = grouped || g.find(column) != std::string::npos;
    if (grouped) continue;
    if (groups.empty()) fail(937, "not a single-group group function");
    fail(979, "not a GROUP BY expression");
  }
}

// The argument of an aggregate over aggregates (MAX(COUNT(*))): computed
// per group by an inner query, whose column the outer aggregate reads.
Gen Translator::nestedArgument(const Expr& arg, const Scope& scope) {
  if (nested_ == nullptr && scope.aggregateDepth == 0 && !nestingAggregates_) {
    fail(978, "nested group function without GROUP BY");
  }
  if (nested_ == nullptr || scope.aggregateDepth > 0 || nestingAggregates_) {
    fail(935, "group function is nested too deeply");
  }
  NestedAggregates& n = *nested_;
  if (n.alias.empty()) n.alias = sqlAlias("groups");
  nestingAggregates_ = true;
  const Gen inner = expr(arg, scope);
  nestingAggregates_ = false;
  const std::string column = "N" + std::to_string(n.inner.size() + 1);
  n.inner.push_back(inner.sql + " AS " + quoteIdentifier(column));
  Gen g = typed(quoteIdentifier(n.alias) + "." + quoteIdentifier(column), inner.type);
  g.declared = inner.declared;
  return g;
}

// LISTAGG(value [, delimiter]) WITHIN GROUP (ORDER BY ...): an aggregate
// of our own, SQLite's group_concat taking no order.
Gen Translator::listagg(const Expr& e, const Scope& scope) {
  if (e.names.size() != 1 || e.names[0] != "LISTAGG") fail(923, "FROM keyword not found where expected");
  if (!e.within) fail(2000, "missing WITHIN keyword");
  if (e.over) unsupported("LISTAGG as an analytic function");
  if (e.distinct) unsupported("LISTAGG (DISTINCT ...)");
  arity(e, 1, 2);
  aggregates_ = true;
  ++scope.aggregateDepth;
  std::vector<std::string> args{textual(expr(*e.args[0], scope)).sql,
                                e.args.size() > 1 ? textual(expr(*e.args[1], scope)).sql : "NULL"};
  for (const OrderItem& item : e.within->orderBy) {
    args.push_back(expr(*item.expr, scope).sql);
    OrderItem::Nulls nulls = item.nulls;
    if (nulls == OrderItem::Nulls::Default) nulls = item.descending ? OrderItem::Nulls::First : OrderItem::Nulls::Last;
    args.push_back(std::to_string((item.descending ? 1 : 0) + (nulls == OrderItem::Nulls::First ? 2 : 0)));
  }
  --scope.aggregateDepth;
  Gen g = typed("ora_listagg(" + join(args, ", ") + ")", ValueType::Text);
  g.declared = "VARCHAR2";
  return g;
}

// COUNT, SUM, AVG, MIN and MAX over a group.
Gen Translator::aggregate(const Expr& e, const Scope& scope) {
  const std::string& name = e.names[0];
  Gen out;
  aggregates_ = true;
  if (name == "COUNT" && e.star) {
    out = typed("count(*)", ValueType::Number);
  } else {
    arity(e, 1, 1);
    Gen a;
    if (containsAggregate(*e.args[0])) {
      a = nestedArgument(*e.args[0], scope);
    } else {
      ++scope.aggregateDepth;
      const int windows = windowsAllowed_;
      windowsAllowed_ = windows == 0 ? 0 : 2;  // an aggregate's argument holds no window function
      a = expr(*e.args[0], scope);
      windowsAllowed_ = windows;
      --scope.aggregateDepth;
    }
    if ((name == "SUM" || name == "AVG") && (isInterval(a.type) || a.type == ValueType::Timestamp)) {
      return intervalTotal(name, a, e.distinct);
    }
    const std::string function = name == "SUM" ? "ora_sum" : detail::lowerAscii(name);
    out = typed(function + "(" + (e.distinct ? "DISTINCT " : "") + a.sql + ")",
                name == "MIN" || name == "MAX" ? a.type : ValueType::Number);
    if (name == "MIN" || name == "MAX") out.declared = a.declared;
  }
  if (out.declared.empty()) out.declared = typeName(out.type);
  return out;
}

}  // namespace oradb::translate
