// Aggregates and groups: Oracle's grouping rule, aggregates of aggregates,
// LISTAGG, and the grouping sets of ROLLUP, CUBE and GROUPING SETS with
// GROUPING, GROUPING_ID and GROUP_ID.
#include "platform/oradb/translate/scope.h"

#include <algorithm>
#include <cstdint>
#include <map>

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
  arity(e, 1, 2);
  aggregates_ = true;
  ++scope.aggregateDepth;
  std::vector<std::string> args{textual(expr(*e.args[0], scope)).sql,
                                e.args.size() > 1 ? textual(expr(*e.args[1], scope)).sql : "NULL"};
  for (const OrderItem& item : e.within->orderBy) {
    args.push_back(expr(*item.expr, scope).sql);
    args.push_back(orderFlags(item));
  }
  --scope.aggregateDepth;
  Gen g = typed(std::string(e.distinct ? "ora_listagg_distinct(" : "ora_listagg(") + join(args, ", ") + ")",
                ValueType::Text);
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

std::string Translator::orderFlags(const OrderItem& item) {
  OrderItem::Nulls nulls = item.nulls;
  if (nulls == OrderItem::Nulls::Default) nulls = item.descending ? OrderItem::Nulls::First : OrderItem::Nulls::Last;
  return std::to_string((item.descending ? 1 : 0) + (nulls == OrderItem::Nulls::First ? 2 : 0));
}

namespace {

// True when two expressions are written alike, a column's qualifier aside
// (their translations then tell whether they are the same).
bool alike(const Expr& a, const Expr& b) {
  if (a.kind != b.kind || a.args.size() != b.args.size() || a.select || b.select || a.over || b.over ||
      a.within || b.within || a.keep || b.keep) {
    return false;
  }
  if (a.kind == ExprKind::Column) return a.names.back() == b.names.back() && a.outerJoin == b.outerJoin;
  if (a.text != b.text || a.names != b.names || a.negated != b.negated || a.distinct != b.distinct ||
      a.star != b.star || a.hasOperand != b.hasOperand || a.hasElse != b.hasElse) {
    return false;
  }
  for (std::size_t i = 0; i < a.args.size(); ++i) {
    if (!a.args[i] != !b.args[i] || (a.args[i] && !alike(*a.args[i], *b.args[i]))) return false;
  }
  return true;
}

// 1 in the rows of the sets that leave grouping expression `i` out.
std::string leftOut(const GroupingSets& sets, std::size_t i) {
  return "((" + quoteIdentifier(sets.table) + ".column2 >> " + std::to_string(i) + ") & 1)";
}

constexpr std::size_t kMostGroupingExpressions = 62;

bool holdsSubquery(const Expr& e) {
  if (e.select) return true;
  for (const ExprPtr& a : e.args) {
    if (a && holdsSubquery(*a)) return true;
  }
  return false;
}

}  // namespace

std::string Translator::groupingSets(const QueryBlock& b, const Scope& scope, GroupingSets& sets,
                                     std::vector<std::string>& groups) {
  std::vector<std::size_t> distinct;  // per position in GROUP BY, its expression's number
  for (const ExprPtr& e : b.groupBy) {
    if (holdsSubquery(*e)) fail(22818, "subquery expressions not allowed here");
    if (containsAggregate(*e)) fail(934, "group function is not allowed here");
    const std::string sql = expr(*e, scope).sql;
    const auto found = std::find(sets.sql.begin(), sets.sql.end(), sql);
    distinct.push_back(static_cast<std::size_t>(found - sets.sql.begin()));
    if (found != sets.sql.end()) continue;
    sets.expressions.push_back(e.get());
    sets.sql.push_back(sql);
  }
  if (b.groupingSets.size() == 1) {
    // One set: SQLite's own GROUP BY, every expression in it.
    groups = sets.sql;
    return "";
  }
  if (sets.sql.size() > kMostGroupingExpressions) {
    unsupported("more than " + std::to_string(kMostGroupingExpressions) +
                " expressions in ROLLUP, CUBE or GROUPING SETS");
  }
  const std::uint64_t all = (std::uint64_t{1} << sets.sql.size()) - 1;
  std::map<std::uint64_t, int> earlier;  // sets of each mask so far
  std::vector<std::string> rows;
  for (const std::vector<std::size_t>& set : b.groupingSets) {
    std::uint64_t mask = all;
    for (std::size_t position : set) mask &= ~(std::uint64_t{1} << distinct[position]);
    rows.push_back("(" + std::to_string(rows.size()) + ", " + std::to_string(mask) + ", " +
                   std::to_string(earlier[mask]++) + ")");
  }
  sets.table = sqlAlias("grouping_sets");
  groups.push_back(quoteIdentifier(sets.table) + ".column1");
  for (std::size_t i = 0; i < sets.sql.size(); ++i) {
    groups.push_back("CASE WHEN " + leftOut(sets, i) + " THEN NULL ELSE " + sets.sql[i] + " END");
  }
  return " CROSS JOIN (VALUES " + join(rows, ", ") + ") AS " + quoteIdentifier(sets.table);
}

bool Translator::groupedValue(const Expr& e, const Scope& scope, Gen& out) {
  for (const Scope* s = &scope; s != nullptr; s = s->outer) {
    const GroupingSets* sets = s->grouping;
    if (sets == nullptr || !sets->active || sets->table.empty() || s->aggregateDepth > 0) continue;
    for (std::size_t i = 0; i < sets->expressions.size(); ++i) {
      if (!alike(e, *sets->expressions[i])) continue;
      sets->active = false;
      const Gen raw = expr(e, scope);
      sets->active = true;
      if (raw.sql != sets->sql[i]) continue;
      out = typed("CASE WHEN " + leftOut(*sets, i) + " THEN NULL ELSE " + raw.sql + " END", raw.type);
      out.declared = raw.declared;
      // A sub-query reading it would keep its values by the column's own
      // value, which the subtotal rows do not show: it runs every time.
      if (s != &scope) noteVolatile();
      return true;
    }
  }
  return false;
}

Gen Translator::groupingFunction(const Expr& e, const Scope& scope) {
  const std::string& name = e.names[0];
  const GroupingSets* sets = scope.grouping;
  if (sets == nullptr) fail(30481, "GROUPING function only supported with GROUP BY CUBE or ROLLUP");
  if (!sets->active) fail(934, "group function is not allowed here");
  if (e.distinct) fail(936, "missing expression");
  if (name == "GROUP_ID") {
    arity(e, 0, 0);
    return typed(sets->table.empty() ? "0" : quoteIdentifier(sets->table) + ".column3", ValueType::Number);
  }
  arity(e, 1, name == "GROUPING" ? 1 : e.args.size());
  std::vector<std::string> bits;
  for (const ExprPtr& a : e.args) {
    // The argument names a grouping expression; its columns are checked
    // as grouped (ORA-00979) like those outside aggregates.
    sets->active = false;
    const std::string sql = expr(*a, scope).sql;
    sets->active = true;
    const auto found = std::find(sets->sql.begin(), sets->sql.end(), sql);
    if (!sets->sql.empty() && found == sets->sql.end()) fail(979, "not a GROUP BY expression");
    if (sets->table.empty()) continue;
    const std::size_t shift = e.args.size() - 1 - bits.size();
    bits.push_back(shift == 0 ? leftOut(*sets, static_cast<std::size_t>(found - sets->sql.begin()))
                              : "(" + leftOut(*sets, static_cast<std::size_t>(found - sets->sql.begin())) +
                                    " << " + std::to_string(shift) + ")");
  }
  if (bits.empty()) return typed("0", ValueType::Number);
  return typed(bits.size() == 1 ? bits[0] : "(" + join(bits, " | ") + ")", ValueType::Number);
}

}  // namespace oradb::translate
