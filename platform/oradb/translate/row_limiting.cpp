// ROWNUM: its filters turned into LIMIT, and the row keys that number
// rows before a block groups, removes duplicates or sorts.
#include "platform/oradb/translate/scope.h"

#include <algorithm>
#include <cmath>

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"
#include "platform/rtl/numtext.h"

namespace oradb::translate {

using detail::join;
using detail::unsupported;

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

}  // namespace oradb::translate
