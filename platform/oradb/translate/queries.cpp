// Queries: WITH, compound queries (UNION, INTERSECT, MINUS), the query
// block with its select list, WHERE, GROUP BY, HAVING and ORDER BY.
#include "platform/oradb/translate/scope.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::quotedName;
using detail::unsupported;

namespace {

// The name Oracle gives an unaliased expression: its text without blanks,
// upper case outside quotes.
std::string expressionName(const std::string& text) {
  std::string out;
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      out += c;
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (std::isspace(static_cast<unsigned char>(c)) == 0) {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

}  // namespace

void Translator::readCommonTable(const CommonTableResult& table) {
  copies_ += table.copies;
  if (copies_ > kMostCopies) {
    unsupported("WITH queries read more than " + std::to_string(kMostCopies) + " times in all");
  }
}

// WITH: each query named once, in the generated SQL as SQLite's own WITH,
// visible to the queries after it and to the main query.
SelectResult Translator::select(const Select& s, const Scope* outer) {
  if (s.with.empty()) return selectBody(s, outer);
  const std::size_t visible = commonTables_.size();
  std::vector<std::string> definitions;
  for (const CommonTable& table : s.with) {
    defining_.push_back(table.name);
    const std::size_t enclosingCopies = copies_;
    copies_ = 1;
    SelectResult r = select(*table.query, nullptr);
    const std::size_t copies = copies_;
    copies_ = enclosingCopies;
    defining_.pop_back();
    if (!table.columns.empty()) {
      if (table.columns.size() != r.columns.size()) {
        fail(32038, "number of WITH clause column names does not match number of elements in select list");
      }
      for (std::size_t i = 0; i < r.columns.size(); ++i) r.columns[i].name = table.columns[i];
    }
    CommonTableResult named{table.name, sqlAlias(table.name), r.columns, copies};
    definitions.push_back(quoteIdentifier(named.sqlName) + " AS (\n" + r.sql + "\n)");
    commonTables_.push_back(std::move(named));
  }
  SelectResult result = selectBody(s, outer);
  commonTables_.resize(visible);
  result.sql = "WITH " + join(definitions, ",\n") + "\n" + result.sql;
  result.orderedOrLimited = true;  // a compound takes it only as a sub-query
  return result;
}

const Translator::CommonTableResult* Translator::commonTable(const std::vector<std::string>& names) const {
  if (names.size() != 1) return nullptr;
  for (auto it = commonTables_.rbegin(); it != commonTables_.rend(); ++it) {
    if (it->name == names[0]) return &*it;
  }
  return nullptr;
}

SelectResult Translator::selectBody(const Select& s, const Scope* outer) {
  if (s.block) {
    orderKeysWanted_ = s.limit != nullptr;
    SelectResult result = block(*s.block, outer, s.orderBy);
    if (s.limit) limitRows(*s.limit, result);
    return result;
  }
  SelectResult result;
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < s.terms.size(); ++i) {
    SelectResult term = select(*s.terms[i], outer);
    if (i == 0) {
      result.columns = term.columns;
    } else {
      if (term.columns.size() != result.columns.size()) {
        fail(1789, "query block has incorrect number of result columns");
      }
      for (std::size_t k = 0; k < term.columns.size(); ++k) {
        Column& c = result.columns[k];
        const Column& t = term.columns[k];
        if (c.type == ValueType::Unknown) {
          c.type = t.type;
          c.declared = t.declared;
        } else if (t.type != ValueType::Unknown && t.type != c.type) {
          fail(1790, "expression must have same datatype as corresponding expression");
        }
      }
    }
    // SQLite allows ORDER BY and LIMIT only at the end of a compound.
    parts.push_back(term.orderedOrLimited ? "SELECT * FROM (\n" + term.sql + "\n)" : term.sql);
    if (i + 1 < s.terms.size()) {
      switch (s.operators[i]) {
        case SetOperator::UnionAll: parts.push_back("UNION ALL"); break;
        case SetOperator::Union: parts.push_back("UNION"); break;
        case SetOperator::Intersect: parts.push_back("INTERSECT"); break;
        case SetOperator::Minus: parts.push_back("EXCEPT"); break;
      }
    }
  }
  result.sql = join(parts, "\n");
  if (!s.orderBy.empty()) {
    std::vector<std::string> items;
    for (const OrderItem& item : s.orderBy) {
      const int position = outputPosition(*item.expr, result.columns);
      if (position == 0) fail(1785, "ORDER BY item must be the number of a SELECT-list expression");
      items.push_back(std::to_string(position) + direction(item));
      result.orderKeys.push_back(quoteIdentifier(result.columns[static_cast<std::size_t>(position - 1)].sqlName) +
                                 direction(item));
    }
    result.sql += "\nORDER BY " + join(items, ", ");
    result.orderedOrLimited = true;
  }
  if (s.limit) limitRows(*s.limit, result);
  return result;
}

std::string Translator::direction(const OrderItem& item) {
  std::string d = item.descending ? " DESC" : " ASC";
  OrderItem::Nulls nulls = item.nulls;
  // Oracle sorts NULL as the greatest value.
  if (nulls == OrderItem::Nulls::Default) nulls = item.descending ? OrderItem::Nulls::First : OrderItem::Nulls::Last;
  return d + (nulls == OrderItem::Nulls::First ? " NULLS FIRST" : " NULLS LAST");
}

// True when a select list's "sql AS name" items hold `sql`.
bool Translator::selectsSql(const std::vector<std::string>& items, const std::string& sql) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& item) {
    return item.size() > sql.size() && item.compare(0, sql.size(), sql) == 0 &&
           item.compare(sql.size(), 4, " AS ") == 0 && item.find(" AS ", sql.size() + 4) == std::string::npos;
  });
}

// 1-based position of an ORDER BY item naming a result column (by number
// or by name), 0 when it names none.
int Translator::outputPosition(const Expr& e, const std::vector<Column>& columns) {
  if (e.kind == ExprKind::Number) {
    int n = 0;
    const auto [end, failure] = std::from_chars(e.text.data(), e.text.data() + e.text.size(), n);
    if (failure != std::errc() || n < 1 || n > static_cast<int>(columns.size())) {
      fail(1785, "ORDER BY item must be the number of a SELECT-list expression");
    }
    return n;
  }
  if (e.kind != ExprKind::Column || e.names.size() != 1) return 0;
  int found = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name != e.names[0]) continue;
    if (found != 0) fail(960, "ambiguous column naming in select list");
    found = static_cast<int>(i) + 1;
  }
  return found;
}

SelectResult Translator::block(const QueryBlock& b, const Scope* outer, const std::vector<OrderItem>& orderBy) {
  const int enclosingWindows = windowsAllowed_;
  windowsAllowed_ = 0;
  SelectResult result = blockBody(b, outer, orderBy);
  windowsAllowed_ = enclosingWindows;
  return result;
}

SelectResult Translator::blockBody(const QueryBlock& b, const Scope* outer, const std::vector<OrderItem>& orderBy) {
  const bool orderKeys = orderKeysWanted_;
  orderKeysWanted_ = false;
  Scope scope;
  scope.outer = outer;
  std::vector<std::string> fromParts;
  std::vector<std::size_t> firstSources;  // per FROM item, the index of its first source
  for (const FromItem& item : b.from) {
    firstSources.push_back(scope.sources.size());
    fromParts.push_back(fromItem(item, scope));
  }

  std::vector<const Expr*> conditions;
  std::string limit;
  if (b.where) checkCondition(*b.where);
  const Expr* rownum = rownumLimit(b.where.get(), conditions, limit);

  // A hierarchy is built from the FROM list before anything else reads it.
  std::string fromSql;
  Hierarchy hierarchy;
  if (b.connectBy) {
    fromSql = "\nFROM " + outerJoins(b, scope, fromParts, firstSources, conditions);
    buildHierarchy(b, orderBy, scope, hierarchy, fromSql, conditions);
  } else if (numbersFirst(b, orderBy, rownum != nullptr, scope)) {
    // Oracle numbers the rows before it groups or sorts them.
    fromSql = "\nFROM " + outerJoins(b, scope, fromParts, firstSources, conditions);
    numberRows(scope, fromSql, conditions, limit);
    limit.clear();
    rownum = nullptr;
  }

  // With grouping sets, the grouping expressions are known before the
  // select list, which reads them as its sets make them.
  // Their bind variables are named in the order of the text, after
  // those of the select list and WHERE: they are noted again there.
  GroupingSets grouping;
  std::vector<std::string> groups;
  const bool extended = !b.groupingSets.empty();
  std::string setsJoin;
  if (extended) {
    const std::vector<std::string> parametersBefore = parameters_;
    const std::set<std::string> bindKeysBefore = bindKeys_;
    setsJoin = groupingSets(b, scope, grouping, groups);
    parameters_ = parametersBefore;
    bindKeys_ = bindKeysBefore;
  }
  if (!b.groupBy.empty() || extended) scope.grouping = &grouping;

  SelectResult result;
  std::vector<std::string> items;
  std::set<std::string> sqlNames;
  const bool enclosingAggregates = aggregates_;
  aggregates_ = false;
  NestedAggregates nested;
  NestedAggregates* const enclosingNested = nested_;
  nested_ = b.groupBy.empty() ? nullptr : &nested;
  for (const SelectItem& item : b.items) {
    if (item.star) {
      expandStar(item, scope, result.columns, items, sqlNames);
      continue;
    }
    // Sequences may be named in the select list of the statement's own
    // query block, when it neither groups nor removes duplicates.
    sequencesAllowed_ = &b == topLevel_ && b.groupBy.empty() && !b.distinct;
    scope.recording = true;
    grouping.active = true;
    const int windows = windowsAllowed_;
    windowsAllowed_ = 1;
    Gen g = expr(*item.expr, scope);
    windowsAllowed_ = windows;
    scope.recording = false;
    grouping.active = false;
    sequencesAllowed_ = false;
    Column c;
    if (!item.alias.empty()) {
      c.name = item.alias;
    } else if (item.expr->kind == ExprKind::Column) {
      c.name = item.expr->names.back();
    } else {
      c.name = expressionName(text_.substr(item.begin, item.end - item.begin));
    }
    c.type = g.type;
    c.declared = g.declared;
    c.sqlName = uniqueName(c.name, sqlNames);
    items.push_back(g.sql + " AS " + quoteIdentifier(c.sqlName));
    result.columns.push_back(c);
  }
  if (result.columns.size() > 1000) fail(1792, "maximum number of columns in a table or view is 1000");
  nested_ = nullptr;
  const bool aggregated = aggregates_ || !b.groupBy.empty() || b.having || extended;
  if (aggregated && scope.rownum.empty() && std::any_of(b.items.begin(), b.items.end(),
                                [](const SelectItem& i) { return i.expr && containsRownum(*i.expr); })) {
    unsupported("ROWNUM in the select list of a query block with GROUP BY or aggregates");
  }
  // HAVING without GROUP BY makes the rows one group, a group even when
  // there are no rows; SQLite forms it only for a select list with an
  // aggregate, so one is added and left out by an enclosing SELECT.
  const bool hiddenGroup = b.having && b.groupBy.empty() && !aggregates_;
  if (hiddenGroup) items.push_back("count(*) AS " + quoteIdentifier(uniqueName("ONE_GROUP", sqlNames)));
  aggregates_ = enclosingAggregates;

  if (fromSql.empty()) fromSql = "\nFROM " + outerJoins(b, scope, fromParts, firstSources, conditions);
  std::vector<std::string> filters;
  for (const Expr* c : conditions) {
    const Gen g = expr(*c, scope);
    filters.push_back(conditions.size() > 1 ? operand(g) : g.sql);
  }
  if (rownum != nullptr && (aggregated || b.distinct || !orderBy.empty())) {
    // Oracle numbers the rows before it groups, removes duplicates or
    // sorts them: the rows kept are the first ones the filter passes.
    const std::string keys = rowKeys(scope);
    const std::string where = filters.empty() ? "" : "\nWHERE " + join(filters, " AND ");
    filters.push_back("(" + keys + ") IN (SELECT " + keys + fromSql + where + "\nLIMIT " + limit + ")");
    if (filters.size() == 2 && conditions.size() == 1) filters[0] = "(" + filters[0] + ")";
    limit.clear();
  }
  std::string groupsSql = fromSql + setsJoin;
  if (!filters.empty()) groupsSql += "\nWHERE " + join(filters, " AND ");
  for (const ExprPtr& e : b.groupBy) {
    const std::string sql = expr(*e, scope).sql;
    if (!extended) groups.push_back(sql);
  }
  if (!groups.empty()) {
    groupsSql += "\nGROUP BY " + join(groups, ", ");
  } else if (extended) {
    // GROUP BY () makes one group of the rows, and no group of no rows,
    // where SQLite's aggregate without GROUP BY gives a row: the constant
    // key groups the same way.
    groupsSql += "\nGROUP BY ''";
  }
  scope.recording = true;
  grouping.active = true;
  if (b.having) groupsSql += "\nHAVING " + condition(*b.having, scope);
  std::string sql = std::string("SELECT ") + (b.distinct ? "DISTINCT " : "") + join(items, ", ");
  const std::size_t selectEnd = sql.size();  // where hidden sort keys go
  if (nested.inner.empty()) {
    sql += groupsSql;
  } else {
    // Aggregates of aggregates: the groups with the inner aggregates,
    // then the outer ones over all groups, one row.
    if (!orderBy.empty()) unsupported("ORDER BY with nested aggregates");
    for (const SelectItem& item : b.items) {
      if (item.star || columnOutsideAggregates(*item.expr)) fail(937, "not a single-group group function");
    }
    sql += "\nFROM (\nSELECT " + join(nested.inner, ", ") + groupsSql + "\n) AS " + quoteIdentifier(nested.alias);
    result.singleRow = true;
  }
  nested_ = enclosingNested;
  if (!orderBy.empty()) {
    std::vector<std::string> parts;
    std::vector<std::string> keys;
    for (const OrderItem& item : orderBy) {
      const int position = outputPosition(*item.expr, result.columns);
      std::string term;
      if (position > 0) {
        const Column& c = result.columns[static_cast<std::size_t>(position - 1)];
        term = quoteIdentifier(c.sqlName);
        const std::string& selected = items[static_cast<std::size_t>(position - 1)];
        keys.push_back(selected.substr(0, selected.size() - term.size() - 4));
      } else {
        const int windows = windowsAllowed_;
        windowsAllowed_ = 1;
        const Gen g = expr(*item.expr, scope);
        windowsAllowed_ = windows;
        // Without duplicates, rows are ordered by what they show.
        if (b.distinct && !selectsSql(items, g.sql)) fail(1791, "not a SELECTed expression");
        term = operand(g);
        keys.push_back(term);
      }
      parts.push_back(term + direction(item));
      if (orderKeys) {
        const std::string name = "ora_key_" + std::to_string(parts.size());
        keys.back() += " AS " + name;
        result.orderKeys.push_back(name + direction(item));
      }
    }
    if (orderKeys) sql.insert(selectEnd, ", " + join(keys, ", "));
    sql += "\nORDER BY " + join(parts, ", ");
    result.orderedOrLimited = true;
  } else if (b.connectBy && !aggregated && !b.distinct) {
    // Rows come in the hierarchy's order: depth first, siblings in order.
    const std::string seq = quoteIdentifier(hierarchy.alias) + ".ora_seq";
    sql += "\nORDER BY " + seq;
    result.orderedOrLimited = true;
    if (orderKeys) {
      sql.insert(selectEnd, ", " + seq + " AS ora_key_1");
      result.orderKeys.push_back("ora_key_1");
    }
  }
  scope.recording = false;
  grouping.active = false;
  if (aggregated) checkGrouping(scope.ungrouped, groups);
  const bool dualAlone = b.from.size() == 1 && !b.from[0].isJoin() && !b.from[0].subquery &&
                         qualify(b.from[0].names, catalog_) == "SYS.DUAL";
  result.singleRow = result.singleRow || (aggregated && groups.empty()) || dualAlone;
  if (!limit.empty()) {
    sql += "\nLIMIT " + limit;
    result.orderedOrLimited = true;
    result.limited = true;
  }
  if (hiddenGroup) {
    std::vector<std::string> names;
    for (const Column& c : result.columns) names.push_back(quoteIdentifier(c.sqlName));
    for (std::size_t k = 1; k <= result.orderKeys.size(); ++k) names.push_back("ora_key_" + std::to_string(k));
    sql = "SELECT " + join(names, ", ") + " FROM (\n" + sql + "\n)";
  }
  result.sql = sql;
  return result;
}

void Translator::expandStar(const SelectItem& item, const Scope& scope, std::vector<Column>& columns,
                std::vector<std::string>& items, std::set<std::string>& sqlNames) {
  bool matched = false;
  for (const Source& s : scope.sources) {
    const std::vector<std::string>& q = item.starQualifier;
    const bool take = q.empty() || (q.size() == 1 && s.alias == q[0]) ||
                      (q.size() == 2 && !s.explicitAlias && s.schema == q[0] && s.alias == q[1]);
    if (!take) continue;
    matched = true;
    for (const Column& c : s.columns) {
      if (q.empty() && s.joinedColumns.count(c.name) != 0) continue;
      Column out = c;
      out.sqlName = uniqueName(c.name, sqlNames);
      const std::string sql = columnGen(s, c).sql;
      scope.ungrouped.push_back(sql);  // a grouped block must group each
      items.push_back(sql + " AS " + quoteIdentifier(out.sqlName));
      columns.push_back(out);
    }
  }
  if (!matched) fail(904, quotedName(join(item.starQualifier, ".")) + ": invalid identifier");
}

}  // namespace oradb::translate
