// Hierarchical queries: START WITH, CONNECT BY [NOCYCLE], PRIOR, LEVEL,
// CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH, CONNECT_BY_ISLEAF,
// CONNECT_BY_ISCYCLE and ORDER SIBLINGS BY.
//
// The rows of the block's FROM list, joined by its join conditions, are the
// nodes: every column of every FROM item under a name of its own, numbered
// in the siblings' order. A recursive query walks them: the roots (the rows
// START WITH passes, or every row), then each row's children, the rows the
// CONNECT BY condition passes with PRIOR reading the parent. Its queue is
// ordered by level, deepest first, then by sibling number, so the children
// of a row come before the row's next sibling: depth first, as Oracle
// returns them, and numbered in that order. The block then reads the built
// hierarchy as its one FROM item, so that its WHERE filters the rows after
// the hierarchy is built.
#include "platform/oradb/translate/scope.h"

#include <algorithm>
#include <set>

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::unsupported;

namespace {

// Rows a hierarchy may hold; beyond, the statement fails as Oracle's does
// when a hierarchy outgrows its memory.
constexpr long kMostRows = 1000000;

bool isPath(const Expr& e) {
  return e.kind == ExprKind::Function && e.names.size() == 1 && e.names[0] == "SYS_CONNECT_BY_PATH";
}

// The hierarchical operators and pseudocolumns of an expression, sub-queries
// aside; SYS_CONNECT_BY_PATH only where `paths` allows it.
void collect(const Expr& e, bool paths, std::vector<const Expr*>& out) {
  const bool carried = e.kind == ExprKind::Hierarchical && (e.text == "PRIOR" || e.text == "CONNECT_BY_ROOT");
  if (carried || e.kind == ExprKind::Hierarchical || (paths && isPath(e))) {
    out.push_back(&e);
    if (carried || isPath(e)) return;
  }
  for (const ExprPtr& a : e.args) {
    if (a) collect(*a, paths, out);
  }
}

// The FROM items an expression names, sub-queries aside.
void namedSources(const Expr& e, const Scope& scope, std::set<std::size_t>& found) {
  if (e.kind == ExprKind::Column) {
    for (std::size_t i = 0; i < scope.sources.size(); ++i) {
      const Source& s = scope.sources[i];
      const bool named = e.names.size() == 1
                             ? std::any_of(s.columns.begin(), s.columns.end(),
                                           [&](const Column& c) { return c.name == e.names[0]; })
                             : s.alias == e.names[e.names.size() - 2];
      if (named) {
        found.insert(i);
        break;
      }
    }
  }
  for (const ExprPtr& a : e.args) {
    if (a) namedSources(*a, scope, found);
  }
}

// What tells a row from its ancestors: its values of PRIOR's operands.
std::string loopKey(const std::vector<std::string>& keys) {
  std::vector<std::string> parts;
  for (const std::string& k : keys) parts.push_back("hex(quote(" + k + "))");
  return "'/' || " + join(parts, " || ',' || ") + " || '/'";
}

}  // namespace

void Translator::buildHierarchy(const QueryBlock& b, const std::vector<OrderItem>& orderBy, Scope& scope, Hierarchy& h,
                                std::string& fromSql, std::vector<const Expr*>& conditions) try {
  Scope rows = scope;
  rows.outer = nullptr;
  // Oracle joins first: conditions naming two FROM items or more join, the
  // others filter the built hierarchy.
  std::vector<std::string> joins;
  std::vector<const Expr*> filters;
  for (const Expr* c : conditions) {
    std::set<std::size_t> named;
    namedSources(*c, scope, named);
    if (named.size() > 1) {
      joins.push_back(operand(expr(*c, rows)));
    } else {
      filters.push_back(c);
    }
  }
  conditions = filters;

  // The nodes: every column under a name of its own, the siblings numbered.
  const std::string nodes = quoteIdentifier(sqlAlias("nodes"));
  const std::string tree = quoteIdentifier(sqlAlias("tree"));
  const std::string child = sqlAlias("child");
  const std::string parent = sqlAlias("parent");
  h.alias = sqlAlias("hierarchy");
  h.noCycle = b.noCycle;
  std::vector<std::string> siblings;
  for (const OrderItem& item : b.siblingsOrder) {
    if (item.expr->kind == ExprKind::Number) unsupported("ORDER SIBLINGS BY a select list position");
    siblings.push_back(operand(expr(*item.expr, rows)) + direction(item));
  }
  Scope childScope = rows;
  childScope.hierarchy = &h;
  std::vector<std::string> columns = carryColumns(childScope, child);
  columns.push_back("row_number() OVER (" + (siblings.empty() ? "" : "ORDER BY " + join(siblings, ", ")) +
                    ") AS ora_sibling");
  const std::string nodesSql =
      "SELECT " + join(columns, ", ") + fromSql + (joins.empty() ? "" : "\nWHERE " + join(joins, " AND "));
  Scope parentScope = childScope;
  for (Source& s : parentScope.sources) s.sqlAlias = parent;
  const std::string c = quoteIdentifier(child);
  const std::string p = quoteIdentifier(parent);

  h.phase = Hierarchy::Phase::Start;
  h.level = "1";
  std::string start;
  if (b.startWith) {
    checkCondition(*b.startWith);
    start = "\nWHERE " + condition(*b.startWith, childScope);
  }
  h.phase = Hierarchy::Phase::Connect;
  h.level = "(" + p + ".ora_level + 1)";
  h.parent = &parentScope;
  checkCondition(*b.connectBy);
  const std::string connected = condition(*b.connectBy, childScope);
  std::string connect = connected;

  // Values carried from the root or the parent row.
  std::vector<const Expr*> carried;
  for (const SelectItem& item : b.items) {
    if (item.expr) collect(*item.expr, true, carried);
  }
  for (const OrderItem& item : orderBy) collect(*item.expr, true, carried);
  for (const Expr* f : filters) collect(*f, false, carried);
  for (const ExprPtr& g : b.groupBy) collect(*g, false, carried);
  if (b.having) collect(*b.having, false, carried);
  std::vector<std::string> roots;
  std::vector<std::string> steps;
  for (const Expr* e : carried) {
    if (e->kind == ExprKind::Hierarchical && e->text == "CONNECT_BY_ISLEAF") h.leafWanted = true;
    if (e->kind == ExprKind::Hierarchical && e->text == "CONNECT_BY_ISCYCLE") h.cycleWanted = true;
    if (e->kind == ExprKind::Hierarchical && e->text != "PRIOR" && e->text != "CONNECT_BY_ROOT") continue;
    const std::string name = "v" + std::to_string(h.values.size() + 1);
    h.phase = Hierarchy::Phase::Values;
    h.level = "1";
    std::string root;
    std::string step;
    Column value{name, name, ValueType::Text, "", ""};
    if (isPath(*e)) {
      arity(*e, 2, 2);
      const Gen sep = textual(expr(*e->args[1], childScope));
      const auto pathTo = [&](const std::string& prefix) {
        const Gen value = textual(expr(*e->args[0], childScope));
        return "CASE WHEN length(" + sep.sql + ") > 0 AND instr(" + value.sql + ", " + sep.sql +
               ") > 0 THEN ora_raise(30004, 'when using SYS_CONNECT_BY_PATH function, cannot have separator as "
               "part of column value') ELSE ora_concat(" +
               prefix + ", " + sep.sql + ", " + value.sql + ") END";
      };
      root = pathTo("NULL");
      h.level = "(" + p + ".ora_level + 1)";
      step = pathTo(p + "." + name);
    } else if (e->text == "CONNECT_BY_ROOT") {
      const Gen g = expr(*e->args[0], childScope);
      root = g.sql;
      step = p + "." + name;
      value.type = g.type;
    } else {
      h.level = p + ".ora_level";
      const Gen g = expr(*e->args[0], parentScope);
      root = "NULL";
      step = g.sql;
      value.type = g.type;
    }
    roots.push_back(root + " AS " + name);
    steps.push_back(step);
    h.values[e] = value;
  }
  if (h.cycleWanted && !h.noCycle) fail(30930, "NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn");

  // A loop: a child whose PRIOR values are those of one of its ancestors
  // (or of itself).
  std::string rootPath = "NULL";
  std::string stepPath = "NULL";
  std::string loop;
  if (!h.keys.empty()) {
    const std::string key = loopKey(h.keys);
    loop = "instr(" + p + ".ora_path, " + key + ") > 0";
    rootPath = key;
    if (h.noCycle) {
      connect = "(" + connect + ") AND NOT " + loop;
      stepPath = p + ".ora_path || substr(" + key + ", 2)";
    } else {
      stepPath = "CASE WHEN " + loop + " THEN ora_raise(1436, 'CONNECT BY loop in user data') ELSE " + p +
                 ".ora_path || substr(" + key + ", 2) END";
    }
  }
  roots.insert(roots.begin(), {"1 AS ora_level", rootPath + " AS ora_path"});
  steps.insert(steps.begin(), {p + ".ora_level + 1", stepPath});

  std::vector<std::string> outputs{p + ".*"};
  const std::string seq = "row_number() OVER ()";
  outputs.push_back("CASE WHEN " + seq + " > " + std::to_string(kMostRows) +
                    " THEN ora_raise(30009, 'Not enough memory for CONNECT BY operation') ELSE " + seq +
                    " END AS ora_seq");
  if (h.leafWanted) outputs.push_back("NOT EXISTS (SELECT 1 FROM " + nodes + " AS " + c + " WHERE " + connect + ") AS ora_leaf");
  if (h.cycleWanted) {
    outputs.push_back("EXISTS (SELECT 1 FROM " + nodes + " AS " + c + " WHERE " +
                      connected + " AND " + loop + ") AS ora_cycle");
  }
  fromSql = "\nFROM (\nWITH RECURSIVE " + nodes + " AS (\n" + nodesSql + "\n),\n" + tree + " AS (\nSELECT " + c +
            ".*, " + join(roots, ", ") + "\nFROM " + nodes + " AS " + c + start + "\nUNION ALL\nSELECT " + c + ".*, " +
            join(steps, ", ") + "\nFROM " + tree + " AS " + p + " JOIN " + nodes + " AS " + c + " ON " + connect +
            "\nORDER BY ora_level DESC, ora_sibling\nLIMIT " + std::to_string(kMostRows + 1) + "\n)\nSELECT " +
            join(outputs, ", ") + "\nFROM " + tree + " AS " + p + "\n) AS " + quoteIdentifier(h.alias);

  // From here on the block reads the built hierarchy.
  h.phase = Hierarchy::Phase::Rows;
  h.parent = nullptr;
  for (Source& s : childScope.sources) s.sqlAlias = h.alias;
  scope.sources = childScope.sources;
  scope.hierarchy = &h;
} catch (const OraError& e) {
  rethrowDetached(e, scope, "the conditions of a hierarchical query");
}

Gen Translator::hierarchical(const Expr& e, const Scope& scope) {
  Hierarchy* h = scope.hierarchy;
  if (h == nullptr) fail(1788, "CONNECT BY clause required in this query block");
  const bool condition = h->phase == Hierarchy::Phase::Start || h->phase == Hierarchy::Phase::Connect;
  if (e.text == "CONNECT_BY_ROOT" && condition) {
    fail(30007, "CONNECT BY ROOT operator is not supported in the START WITH or in the CONNECT BY condition");
  }
  if (e.text == "PRIOR") {
    if (h->phase == Hierarchy::Phase::Connect) {
      h->keys.push_back(expr(*e.args[0], scope).sql);
      return expr(*e.args[0], *h->parent);
    }
    if (h->phase != Hierarchy::Phase::Rows) fail(976, "Specified pseudocolumn or operator not allowed here.");
  }
  if (e.text == "LEVEL") {
    if (h->phase != Hierarchy::Phase::Rows) return typed(h->level, ValueType::Number, false);
    return typed(quoteIdentifier(h->alias) + ".ora_level", ValueType::Number);
  }
  if (e.text == "CONNECT_BY_ISCYCLE" && !h->noCycle) {
    fail(30930, "NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn");
  }
  if (h->phase != Hierarchy::Phase::Rows) fail(976, "Specified pseudocolumn or operator not allowed here.");
  if (e.text == "CONNECT_BY_ISLEAF") return typed(quoteIdentifier(h->alias) + ".ora_leaf", ValueType::Number);
  if (e.text == "CONNECT_BY_ISCYCLE") return typed(quoteIdentifier(h->alias) + ".ora_cycle", ValueType::Number);
  const auto found = h->values.find(&e);
  if (found == h->values.end()) fail(976, "Specified pseudocolumn or operator not allowed here.");
  return typed(quoteIdentifier(h->alias) + "." + found->second.sqlName, found->second.type);
}

Gen Translator::connectByPath(const Expr& e, const Scope& scope) {
  const Hierarchy* h = scope.hierarchy;
  if (h == nullptr || h->phase != Hierarchy::Phase::Rows) fail(30002, "SYS_CONNECT_BY_PATH function is not allowed here");
  const auto found = h->values.find(&e);
  if (found == h->values.end()) fail(30002, "SYS_CONNECT_BY_PATH function is not allowed here");
  return typed(quoteIdentifier(h->alias) + "." + found->second.sqlName, ValueType::Text);
}

}  // namespace oradb::translate
