// ROWNUM: its filters turned into LIMIT, and the row keys that number
// rows before a block groups, removes duplicates or sorts; the row limiting
// clause (OFFSET, FETCH).
#include "platform/oradb/translate/scope.h"

#include <algorithm>
#include <cmath>

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"
#include "platform/rtl/numtext.h"

namespace oradb::translate {

using detail::join;
using detail::unsupported;

void rethrowDetached(const OraError& e, const Scope& scope, const std::string& construct) {
  if (e.code() == 904 && scope.outer != nullptr) unsupported("a column of an enclosing query in " + construct);
  throw e;
}

bool containsRownum(const Expr& e) {
  if (e.kind == ExprKind::Rownum) return true;
  for (const ExprPtr& a : e.args) {
    if (a && containsRownum(*a)) return true;
  }
  return false;
}

// Splits ROWNUM filters off a WHERE clause; returns the remaining
// condition (null when none) and sets `limit`.
const Expr* Translator::rownumLimit(const Expr* where, std::vector<const Expr*>& rest, std::string& limit) {
  if (where == nullptr) return nullptr;
  std::vector<const Expr*> conjuncts;
  if (where->kind == ExprKind::And) {
    for (const ExprPtr& a : where->args) conjuncts.push_back(a.get());
  } else {
    conjuncts.push_back(where);
  }
  const Expr* filter = nullptr;
  for (const Expr* c : conjuncts) {
    if (!containsRownum(*c)) {
      rest.push_back(c);
      continue;
    }
    if (filter != nullptr) unsupported("more than one ROWNUM filter in a query block");
    filter = c;
    if (c->kind != ExprKind::Compare) unsupported("ROWNUM outside a filter ROWNUM = 1, ROWNUM <= n or ROWNUM < n");
    const bool left = c->args[0]->kind == ExprKind::Rownum;
    const Expr& other = *c->args[left ? 1 : 0];
    if (!left && c->args[1]->kind != ExprKind::Rownum) unsupported("ROWNUM inside an expression");
    if (containsRownum(other)) unsupported("ROWNUM compared with ROWNUM");
    std::string op = c->text;
    if (!left) {  // n >= ROWNUM is ROWNUM <= n
      if (op == "<") op = ">";
      else if (op == ">") op = "<";
      else if (op == "<=") op = ">=";
      else if (op == ">=") op = "<=";
    }
    if (op != "<=" && op != "<" && op != "=" && op != ">" && op != ">=") unsupported("ROWNUM " + op + " n");
    // ROWNUM counts whole rows: ROWNUM <= 2.5 keeps 2, ROWNUM < 2.5 keeps
    // 2, ROWNUM = 1 keeps the first row and ROWNUM = n for any other n none.
    if (other.kind == ExprKind::Number) {
      double n = 0.0;
      rtl::numtext::parseDouble(other.text, n);  // the lexer's number token
      // ROWNUM > n and ROWNUM >= n: the first row, numbered 1, fails the
      // test unless every row passes, and so does each later row.
      const double rows = op == "<=" ? std::floor(n)
                          : op == "<" ? std::ceil(n) - 1
                          : op == "=" ? (n == 1.0 ? 1 : 0)
                          : op == ">" ? (n < 1.0 ? -1 : 0)
                                      : (n <= 1.0 ? -1 : 0);
      limit = rows < 0 ? "-1" : std::to_string(static_cast<long long>(std::clamp(rows, 0.0, 9.0e18)));
    } else {
      const Gen n = expr(other, Scope{});
      // SQLite's CAST saturates a value beyond 64 bits; a null limit keeps no row.
      if (op == "<=") {
        limit = "max(0, coalesce(CAST(ora_floor(" + n.sql + ") AS INTEGER), 0))";
      } else if (op == "<") {
        limit = "max(0, coalesce(CAST(ora_ceil(" + n.sql + ") - 1 AS INTEGER), 0))";
      } else if (op == "=") {
        limit = "CASE WHEN " + operand(n) + " = 1 THEN 1 ELSE 0 END";
      } else {
        limit = "CASE WHEN " + operand(n) + (op == ">" ? " < 1" : " <= 1") + " THEN -1 ELSE 0 END";
      }
    }
  }
  return filter;
}

std::vector<std::string> Translator::carryColumns(Scope& scope, const std::string& alias) {
  std::vector<std::string> columns;
  int n = 0;
  for (Source& s : scope.sources) {
    for (Column& c : s.columns) {
      const std::string name = "c" + std::to_string(++n);
      columns.push_back(columnGen(s, c).sql + " AS " + name);
      c.sqlName = name;
      c.expression.clear();
    }
    if (s.hasRowid) {
      const std::string name = "r" + std::to_string(++n);
      columns.push_back(rowid(s).sql + " AS " + name);
      s.rowidColumn = name;
    }
    s.sqlAlias = alias;
  }
  return columns;
}

bool Translator::numbersFirst(const QueryBlock& b, const std::vector<OrderItem>& orderBy, bool filtered,
                              const Scope& scope) {
  if (b.connectBy) return false;  // a hierarchy numbers its rows as it is built
  bool aggregated = !b.groupBy.empty() || b.having;
  bool rownum = std::any_of(b.groupBy.begin(), b.groupBy.end(), [](const ExprPtr& e) { return containsRownum(*e); }) ||
                (b.having && containsRownum(*b.having));
  for (const SelectItem& item : b.items) {
    if (!item.expr) continue;
    aggregated = aggregated || containsAggregate(*item.expr);
    rownum = rownum || containsRownum(*item.expr);
  }
  for (const OrderItem& item : orderBy) rownum = rownum || containsRownum(*item.expr);
  if (aggregated && rownum) return true;
  if (!filtered || (!aggregated && !b.distinct && orderBy.empty())) return false;
  return std::any_of(scope.sources.begin(), scope.sources.end(), [](const Source& s) {
    return !s.hasRowid && !std::all_of(s.columns.begin(), s.columns.end(),
                                       [](const Column& c) { return !c.expression.empty(); });
  });
}

void Translator::numberRows(Scope& scope, std::string& fromSql, std::vector<const Expr*>& conditions,
                            const std::string& limit) {
  std::vector<std::string> filters;
  Scope rows = scope;
  rows.outer = nullptr;
  try {
    for (const Expr* c : conditions) filters.push_back(operand(expr(*c, rows)));
  } catch (const OraError& e) {
    rethrowDetached(e, scope, "the WHERE clause of a query block that numbers its rows before grouping or sorting");
  }
  conditions.clear();
  const std::string alias = sqlAlias("numbered");
  std::vector<std::string> columns = carryColumns(scope, alias);
  columns.push_back("row_number() OVER () AS ora_rownum");
  fromSql = "\nFROM (\nSELECT " + join(columns, ", ") + fromSql +
            (filters.empty() ? "" : "\nWHERE " + join(filters, " AND ")) + (limit.empty() ? "" : "\nLIMIT " + limit) +
            "\n) AS " + quoteIdentifier(alias);
  scope.rownum = quoteIdentifier(alias) + ".ora_rownum";
}

std::string Translator::numberedUpdate(const std::string& table, Scope& scope, const Expr* where) {
  const std::string target = quoteIdentifier(scope.sources[0].sqlAlias);
  const std::string alias = quoteIdentifier(sqlAlias("numbered"));
  const std::string filter = where ? "\nWHERE " + condition(*where, scope) : "";
  scope.rownum = alias + ".ora_rownum";
  return "\nFROM (\nSELECT " + target + ".rowid AS ora_rowid, row_number() OVER () AS ora_rownum\nFROM " +
         quoteIdentifier(table) + " AS " + target + filter + "\n) AS " + alias + "\nWHERE " + target +
         ".rowid = " + alias + ".ora_rowid";
}

// What tells the rows of a FROM list apart: the ROWID of each table (-1
// for a table outer-joined without a match).
std::string Translator::rowKeys(const Scope& scope) {
  // A hierarchy's rows are numbered as it is built.
  if (scope.hierarchy != nullptr) return quoteIdentifier(scope.hierarchy->alias) + ".ora_seq";
  std::vector<std::string> keys;
  for (const Source& s : scope.sources) {
    const bool joinedColumns = std::all_of(s.columns.begin(), s.columns.end(),
                                           [](const Column& c) { return !c.expression.empty(); });
    if (joinedColumns) continue;
    if (!s.hasRowid) {
      unsupported("ROWNUM filter over a view or sub-query in a query block with ORDER BY, GROUP BY, DISTINCT or "
                  "aggregates");
    }
    keys.push_back("ifnull(" + quoteIdentifier(s.sqlAlias) + ".rowid, -1)");
  }
  return join(keys, ", ");
}

// Oracle's rules: an offset below 0 counts as 0, a fraction of a row is
// cut off, a null offset or count keeps no row; a percentage is of all the
// rows, rounded up. WITH TIES adds the rows that sort equal to the last one
// kept; without ORDER BY no row is equal to another.
void Translator::limitRows(const RowLimit& limit, SelectResult& r) {
  const auto number = [&](const Expr& e) { return operand(convertTo(expr(e, Scope{}), ValueType::Number)); };
  const std::string offset = limit.offset ? "ora_floor(max(0, " + number(*limit.offset) + "))" : "0";
  std::vector<std::string> kept{"ora_row > " + offset};
  if (limit.fetch) {
    std::string count = "1";
    if (limit.count && limit.percent) {
      count = "ora_ceil(max(0, " + number(*limit.count) + ") * ora_rows / 100.0)";
    } else if (limit.count) {
      count = "ora_floor(max(0, " + number(*limit.count) + "))";
    }
    if (limit.withTies && !r.orderKeys.empty()) {
      kept.push_back(count + " > 0");
      kept.push_back("ora_rank <= " + offset + " + " + count);
    } else {
      kept.push_back("ora_row <= " + offset + " + " + count);
    }
  }
  const std::string order = r.orderKeys.empty() ? "" : "ORDER BY " + join(r.orderKeys, ", ");
  std::vector<std::string> names;
  for (const Column& c : r.columns) names.push_back(quoteIdentifier(c.sqlName));
  r.sql = "SELECT " + join(names, ", ") + " FROM (\nSELECT *, row_number() OVER (" + order +
          ") AS ora_row, rank() OVER (" + order + ") AS ora_rank, count(*) OVER () AS ora_rows FROM (\n" + r.sql +
          "\n)\n) AS " + quoteIdentifier(sqlAlias("limited")) + "\nWHERE " + join(kept, " AND ") + "\nORDER BY ora_row";
  r.orderedOrLimited = true;
  r.orderKeys.clear();
}

}  // namespace oradb::translate
