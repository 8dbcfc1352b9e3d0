// The FROM clause: tables, views, sub-queries and WITH queries as sources,
// ANSI joins with ON, USING and NATURAL, and Oracle's (+) outer joins.
#include "platform/oradb/translate/scope.h"

#include <algorithm>

#include "platform/oradb/errors.h"
#include "platform/oradb/parser.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::quotedName;
using detail::unsupported;

namespace {

// True when a column of the expression carries the outer join marker (+).
bool hasOuterJoinMarker(const Expr& e) {
  if (e.outerJoin) return true;
  for (const ExprPtr& a : e.args) {
    if (a && hasOuterJoinMarker(*a)) return true;
  }
  return false;
}

// True when the expression holds a sub-query, an OR or an IN list (where
// Oracle refuses the outer join marker).
bool hasKind(const Expr& e, std::initializer_list<ExprKind> kinds) {
  for (ExprKind k : kinds) {
    if (e.kind == k) return true;
  }
  for (const ExprPtr& a : e.args) {
    if (a && hasKind(*a, kinds)) return true;
  }
  return false;
}

}  // namespace

std::string Translator::fromItem(const FromItem& item, Scope& scope) {
  if (item.isJoin()) {
    const std::size_t leftBegin = scope.sources.size();
    const std::string left = fromItem(*item.left, scope);
    const std::size_t rightBegin = scope.sources.size();
    const std::string right = fromItem(*item.right, scope);
    static const char* const kJoins[] = {"JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN", "CROSS JOIN"};
    std::string sql = left + "\n" + kJoins[static_cast<int>(item.join)] + " " + right;
    if (item.on) sql += " ON " + condition(*item.on, scope);
    if (item.natural || !item.usingColumns.empty()) {
      const std::vector<std::string> columns =
          item.natural ? commonColumns(scope, leftBegin, rightBegin) : item.usingColumns;
      sql += columns.empty() ? " ON 1 = 1"
                             : " ON " + joinUsing(item.join, columns, item.natural, scope, leftBegin, rightBegin);
    }
    return sql;
  }
  if (item.subquery) {
    SelectResult r = select(*item.subquery, nullptr);
    scope.sources.push_back(derivedSource(r, item.alias));
    return "(\n" + r.sql + "\n) AS " + quoteIdentifier(scope.sources.back().sqlAlias);
  }
  if (item.names.size() == 1 && std::find(defining_.begin(), defining_.end(), item.names[0]) != defining_.end()) {
    unsupported("recursive WITH clause");
  }
  if (const CommonTableResult* named = commonTable(item.names)) {
    readCommonTable(*named);
    SelectResult r;
    r.columns = named->columns;
    scope.sources.push_back(derivedSource(r, item.alias.empty() ? named->name : item.alias));
    return quoteIdentifier(named->sqlName) + " AS " + quoteIdentifier(scope.sources.back().sqlAlias);
  }
  const std::string name = qualify(item.names, catalog_);
  auto table = catalog_.table(name);
  if (!table || (definerRights_ == 0 && name != "SYS.DUAL" && !catalog_.mayAccess(name, "SELECT"))) {
    fail(942, "table or view does not exist");
  }
  if (table->isView) {
    SelectPtr view = parseQuery(table->viewText);
    Translator inner(table->viewText, catalog_);
    inner.definerRights_ = 1;
    inner.usedAliases_ = usedAliases_;
    SelectResult r = inner.select(*view, nullptr);
    usedAliases_ = inner.usedAliases_;
    Source s = derivedSource(r, item.alias.empty() ? item.names.back() : item.alias);
    s.explicitAlias = !item.alias.empty();
    s.schema = name.substr(0, name.find('.'));
    scope.sources.push_back(s);
    return "(\n" + r.sql + "\n) AS " + quoteIdentifier(s.sqlAlias);
  }
  scope.sources.push_back(tableSource(*table, item.names.back(), item.alias, name));
  return quoteIdentifier(name) + " AS " + quoteIdentifier(scope.sources.back().sqlAlias);
}

// The one visible column of that name among sources [begin, end), or null.
std::pair<Source*, const Column*> Translator::visibleColumn(Scope& scope, std::size_t begin, std::size_t end,
                                                     const std::string& name) {
  std::pair<Source*, const Column*> found{nullptr, nullptr};
  for (std::size_t i = begin; i < end; ++i) {
    Source& s = scope.sources[i];
    if (s.joinedColumns.count(name) != 0) continue;
    for (const Column& c : s.columns) {
      if (c.name != name) continue;
      if (found.second != nullptr) fail(918, "column ambiguously defined");
      found = {&s, &c};
    }
  }
  return found;
}

// NATURAL JOIN's columns: those of the right side the left side has too.
std::vector<std::string> Translator::commonColumns(Scope& scope, std::size_t leftBegin, std::size_t rightBegin) {
  std::vector<std::string> names;
  for (std::size_t i = rightBegin; i < scope.sources.size(); ++i) {
    for (const Column& c : scope.sources[i].columns) {
      if (scope.sources[i].joinedColumns.count(c.name) == 0 &&
          visibleColumn(scope, leftBegin, rightBegin, c.name).second != nullptr) {
        names.push_back(c.name);
      }
    }
  }
  return names;
}

// JOIN ... USING (columns): each column equal on both sides; afterwards
// the column is named without qualifier and stands for the left side's
// value (the right side's in a RIGHT JOIN, the one present in a FULL JOIN).
std::string Translator::joinUsing(JoinKind kind, const std::vector<std::string>& columns, bool natural, Scope& scope,
                      std::size_t leftBegin, std::size_t rightBegin) {
  Source joined;
  joined.sqlAlias = sqlAlias("using");
  std::vector<std::string> conditions;
  for (const std::string& name : columns) {
    auto [leftSource, leftColumn] = visibleColumn(scope, leftBegin, rightBegin, name);
    auto [rightSource, rightColumn] = visibleColumn(scope, rightBegin, scope.sources.size(), name);
    if (leftColumn == nullptr || rightColumn == nullptr) fail(904, quotedName(name) + ": invalid identifier");
    Gen l = columnGen(*leftSource, *leftColumn);
    Gen r = columnGen(*rightSource, *rightColumn);
    Column c = *leftColumn;
    c.expression = kind == JoinKind::Right ? r.sql
                   : kind == JoinKind::Full ? "coalesce(" + l.sql + ", " + r.sql + ")"
                                            : l.sql;
    harmonise(l, r);
    conditions.push_back(operand(l) + collation(l, r) + " = " + operand(r));
    leftSource->joinedColumns[name] = natural;
    rightSource->joinedColumns[name] = natural;
    joined.columns.push_back(c);
  }
  // Listed first by SELECT *, as Oracle lists them.
  scope.sources.insert(scope.sources.begin() + static_cast<std::ptrdiff_t>(leftBegin), joined);
  return join(conditions, " AND ");
}

Source Translator::derivedSource(const SelectResult& r, const std::string& alias) {
  Source s;
  s.alias = alias;
  s.explicitAlias = !alias.empty();
  s.sqlAlias = sqlAlias(alias.empty() ? "q" : alias);
  s.columns = r.columns;
  return s;
}

// The FROM list with Oracle's outer joins: each WHERE condition with a
// column marked (+) joins that column's table to the tables the condition
// names otherwise. The generated SQL lists the other FROM items as they
// were written and then LEFT JOINs each outer-joined item, once the items
// its conditions name are all there, ON all its conditions. The
// conditions used so are taken out of `conditions`.
std::string Translator::outerJoins(const QueryBlock& b, const Scope& scope, const std::vector<std::string>& fromParts,
                       const std::vector<std::size_t>& firstSources, std::vector<const Expr*>& conditions) {
  struct Outer {
    std::vector<std::string> on;
    std::set<std::size_t> needs;
  };
  std::map<std::size_t, Outer> outer;  // by FROM item
  auto itemOf = [&](std::size_t source) {
    return static_cast<std::size_t>(std::upper_bound(firstSources.begin(), firstSources.end(), source) -
                                    firstSources.begin()) - 1;
  };
  std::vector<const Expr*> rest;
  for (const Expr* c : conditions) {
    if (!hasOuterJoinMarker(*c)) {
      rest.push_back(c);
      continue;
    }
    if (hasKind(*c, {ExprKind::Or, ExprKind::InList})) {
      fail(1719, "outer join operator (+) not allowed in operand of OR or IN");
    }
    if (hasKind(*c, {ExprKind::Subquery, ExprKind::InSelect, ExprKind::Exists, ExprKind::Quantified})) {
      fail(1799, "a column may not be outer-joined to a subquery");
    }
    outerJoinScope_ = &scope;
    outerJoinReferences_.clear();
    const std::string sql = expr(*c, scope).sql;
    outerJoinScope_ = nullptr;
    std::set<std::size_t> marked;
    std::set<std::size_t> named;
    for (const auto& [source, isMarked] : outerJoinReferences_) (isMarked ? marked : named).insert(itemOf(source));
    if (marked.size() > 1) fail(1468, "a predicate may reference only one outer-joined table");
    const std::size_t item = *marked.begin();
    if (b.from[item].isJoin()) fail(25156, "old style outer join (+) cannot be used with ANSI joins");
    named.erase(item);
    Outer& o = outer[item];
    o.on.push_back(sql);
    o.needs.insert(named.begin(), named.end());
  }
  conditions = rest;
  if (outer.empty()) return join(fromParts, ", ");
  std::vector<std::string> inner;
  std::set<std::size_t> placed;
  for (std::size_t i = 0; i < fromParts.size(); ++i) {
    if (outer.count(i) != 0) continue;
    if (b.from[i].isJoin()) fail(25156, "old style outer join (+) cannot be used with ANSI joins");
    inner.push_back(fromParts[i]);
    placed.insert(i);
  }
  if (inner.empty()) {
    const bool joined = std::any_of(outer.begin(), outer.end(), [](const auto& o) { return !o.second.needs.empty(); });
    if (joined) fail(1416, "two tables cannot be outer-joined to each other");
    unsupported("outer join operator (+) on every table of a FROM clause");
  }
  std::string sql = join(inner, ", ");
  while (!outer.empty()) {
    auto next = std::find_if(outer.begin(), outer.end(), [&](const auto& o) {
      return std::includes(placed.begin(), placed.end(), o.second.needs.begin(), o.second.needs.end());
    });
    if (next == outer.end()) fail(1416, "two tables cannot be outer-joined to each other");
    sql += "\nLEFT JOIN " + fromParts[next->first] + " ON " + join(next->second.on, " AND ");
    placed.insert(next->first);
    outer.erase(next);
  }
  return sql;
}

}  // namespace oradb::translate
