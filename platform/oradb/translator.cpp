#include "platform/oradb/translator.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "platform/oradb/dates.h"
#include "platform/oradb/errors.h"
#include "platform/oradb/numbers.h"
#include "platform/oradb/parser.h"
#include "platform/oradb/routines.h"
#include "platform/oradb/text.h"
#include "platform/rtl/numtext.h"

namespace oradb {

using detail::fail;
using detail::quotedName;
using detail::join;
using detail::unsupported;

std::string quoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c == '\0' ? ' ' : c;  // SQLite reads no NUL inside a name: a column named by its text shows a blank
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string quoteText(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\0') {
      // SQLite reads no NUL inside a literal: the text around it is joined
      // to char(0).
      out += "'||char(0)||'";
      continue;
    }
    out += c;
    if (c == '\'') out += '\'';
  }
  out += "'";
  return text.find('\0') == std::string::npos ? out : "(" + out + ")";
}

std::string qualify(const std::vector<std::string>& names, Catalog& catalog) {
  if (names.size() == 1) {
    if (names[0] == "DUAL") return "SYS.DUAL";
    return catalog.currentSchema() + "." + names[0];
  }
  if (names.size() == 2) return names[0] + "." + names[1];
  fail(903, "invalid table name");
}

namespace {

const char* typeName(ValueType t) {
  switch (t) {
    case ValueType::Number: return "NUMBER";
    case ValueType::Text: return "VARCHAR2";
    case ValueType::Date: return "DATE";
    case ValueType::Unknown: break;
  }
  return "";
}

// A column as a FROM item offers it.
struct Column {
  std::string name;     // Oracle name
  std::string sqlName;  // name in the generated SQL
  ValueType type = ValueType::Unknown;
  std::string declared;
  std::string expression;  // a joined USING column: its SQL, when not a column of sqlAlias
};

struct Source {
  std::string alias;       // what qualifies its columns: the alias, or the table's own name
  std::string schema;      // for SCHEMA.TABLE.COLUMN, when there is no alias
  bool explicitAlias = false;
  std::string sqlAlias;
  std::vector<Column> columns;
  bool hasRowid = false;
  // USING and NATURAL join columns (true for NATURAL): named only
  // unqualified, through the join.
  std::map<std::string, bool> joinedColumns;
};

struct Scope {
  std::vector<Source> sources;
  const Scope* outer = nullptr;
  // For Oracle's grouping rule: while the select list, HAVING and ORDER BY
  // are translated, columns of this block met outside an aggregate.
  mutable bool recording = false;
  mutable int aggregateDepth = 0;
  mutable std::vector<std::string> ungrouped;
};

// A translated expression.
struct Gen {
  std::string sql;
  ValueType type = ValueType::Unknown;
  std::string declared;  // declared Oracle type of a bare column, else empty
  bool atomic = true;    // can be an operand without parentheses
  bool textLiteral = false;
};

struct SelectResult {
  std::string sql;
  std::vector<Column> columns;
  bool orderedOrLimited = false;
  bool limited = false;  // a ROWNUM filter limits its rows
  bool singleRow = false;  // at most one row: one group without GROUP BY, or from DUAL alone
};

Gen typed(std::string sql, ValueType type, bool atomic = true) {
  Gen g;
  g.sql = std::move(sql);
  g.type = type;
  g.atomic = atomic;
  return g;
}

std::string operand(const Gen& g) { return g.atomic ? g.sql : "(" + g.sql + ")"; }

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

bool containsRownum(const Expr& e) {
  if (e.kind == ExprKind::Rownum) return true;
  for (const ExprPtr& a : e.args) {
    if (a && containsRownum(*a)) return true;
  }
  return false;
}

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

class Translator {
 public:
  Translator(const std::string& text, Catalog& catalog) : text_(text), catalog_(catalog) {}

  Translation query(const Select& select) {
    topLevel_ = select.block.get();
    keepSubqueryValues_ = true;
    SelectResult r = this->select(select, nullptr);
    Translation t = finish(r.sql);
    t.isQuery = true;
    for (const Column& c : r.columns) {
      t.columns.push_back({c.name, c.declared.empty() ? typeName(c.type) : c.declared, c.type});
    }
    return t;
  }

  Translation insert(const InsertStatement& s) {
    const std::string name = qualify(s.table, catalog_);
    auto table = writableTable(name, "INSERT");
    std::vector<const ColumnMeta*> targets;
    if (s.columns.empty()) {
      for (const ColumnMeta& c : table->columns) targets.push_back(&c);
    } else {
      std::set<std::string> seen;
      for (const std::string& c : s.columns) {
        const ColumnMeta* meta = table->column(c);
        if (meta == nullptr) fail(904, quotedName(c) + ": invalid identifier");
        if (!seen.insert(c).second) fail(957, "duplicate column name");
        targets.push_back(meta);
      }
    }
    std::vector<std::string> columnList;
    for (const ColumnMeta* c : targets) columnList.push_back(quoteIdentifier(c->name));
    std::string sql = "INSERT INTO " + quoteIdentifier(name) + " (" + join(columnList, ", ") + ")\n";
    Scope empty;
    if (!s.values.empty()) {
      checkCount(s.values.size(), targets.size());
      std::vector<std::string> values;
      sequencesAllowed_ = true;
      for (std::size_t i = 0; i < targets.size(); ++i) {
        values.push_back(fit(*targets[i], name, expr(*s.values[i], empty)));
      }
      sequencesAllowed_ = false;
      sql += "VALUES (" + join(values, ", ") + ")";
    } else {
      topLevel_ = s.select->block.get();
      SelectResult r = select(*s.select, nullptr);
      checkCount(r.columns.size(), targets.size());
      const std::string alias = sqlAlias("src");
      std::vector<std::string> values;
      for (std::size_t i = 0; i < targets.size(); ++i) {
        Gen g = typed(quoteIdentifier(alias) + "." + quoteIdentifier(r.columns[i].sqlName), r.columns[i].type);
        values.push_back(fit(*targets[i], name, g));
      }
      sql += "SELECT " + join(values, ", ") + "\nFROM (\n" + r.sql + "\n) AS " + quoteIdentifier(alias);
    }
    return finish(sql);
  }

  Translation update(const UpdateStatement& s) {
    const std::string name = qualify(s.table, catalog_);
    auto table = writableTable(name, "UPDATE");
    Scope scope;
    scope.sources.push_back(tableSource(*table, s.table.back(), s.alias, name));
    std::vector<std::string> sets;
    for (const Assignment& a : s.assignments) {
      const ColumnMeta* meta = table->column(a.column);
      if (meta == nullptr) fail(904, quotedName(a.column) + ": invalid identifier");
      sequencesAllowed_ = true;
      std::string value = fit(*meta, name, expr(*a.value, scope));
      sequencesAllowed_ = false;
      // SQLite would report the NOT NULL constraint as an insert's.
      if (meta->notNull) value = "ora_not_null(" + value + ", " + quoteText(quotedName(name + "." + meta->name)) + ")";
      sets.push_back(quoteIdentifier(meta->name) + " = " + value);
    }
    std::string sql = "UPDATE " + quoteIdentifier(name) + " AS " + quoteIdentifier(scope.sources[0].sqlAlias) +
                      "\nSET " + join(sets, ", ");
    if (s.where) sql += "\nWHERE " + condition(*s.where, scope);
    return finish(sql);
  }

  Translation remove(const DeleteStatement& s) {
    const std::string name = qualify(s.table, catalog_);
    auto table = writableTable(name, "DELETE");
    Scope scope;
    scope.sources.push_back(tableSource(*table, s.table.back(), s.alias, name));
    std::string sql = "DELETE FROM " + quoteIdentifier(name) + " AS " + quoteIdentifier(scope.sources[0].sqlAlias);
    if (s.where) sql += "\nWHERE " + condition(*s.where, scope);
    return finish(sql);
  }

  Translation arguments(const std::vector<ExprPtr>& args) {
    Scope empty;
    std::vector<std::string> values;
    std::vector<ResultColumn> columns;
    for (const ExprPtr& a : args) {
      Gen g = expr(*a, empty);
      values.push_back(g.sql);
      columns.push_back({"", typeName(g.type), g.type});
    }
    Translation t = finish("SELECT " + join(values, ", "));
    t.columns = std::move(columns);
    t.isQuery = true;
    return t;
  }

 private:
  Translation finish(std::string sql) {
    Translation t;
    t.sql = std::move(sql);
    t.parameterNames = parameters_;
    t.usesSequence = usesSequence_;
    return t;
  }

  static void checkCount(std::size_t given, std::size_t wanted) {
    if (given > wanted) fail(913, "too many values");
    if (given < wanted) fail(947, "not enough values");
  }

  std::shared_ptr<const TableMeta> writableTable(const std::string& name, const std::string& privilege) {
    auto table = catalog_.table(name);
    if (!table) fail(942, "table or view does not exist");
    if (!catalog_.mayAccess(name, privilege)) {
      if (catalog_.mayAccess(name, "SELECT")) fail(1031, "insufficient privileges");
      fail(942, "table or view does not exist");
    }
    if (table->isView) unsupported(privilege + " on a view");
    return table;
  }

  // Wraps a value written into a column so that the column's declared size
  // is enforced and the value stored in the column's form.
  std::string fit(const ColumnMeta& c, const std::string& table, const Gen& value) {
    const std::string column = quoteText(quotedName(table + "." + c.name));
    switch (c.valueType) {
      case ValueType::Number: {
        int precision = c.precision;
        int scale = c.scale;
        if (c.type == "INTEGER") {
          precision = 38;
          scale = 0;
        } else if (c.type == "FLOAT" || c.type.rfind("BINARY_", 0) == 0) {
          scale = numbers::kScaleKeptAsGiven;
        }
        return "ora_fit_number(" + value.sql + ", " + std::to_string(precision) + ", " + std::to_string(scale) +
               ", " + column + ")";
      }
      case ValueType::Text:
        return "ora_fit_text(" + textual(value).sql + ", " + std::to_string(c.length) + ", " +
               (c.isChar ? "1" : "0") + ", " + column + ")";
      case ValueType::Date: return "ora_fit_date(" + value.sql + ", " + column + ")";
      case ValueType::Unknown: break;
    }
    return value.sql;
  }

  // --- names -----------------------------------------------------------------

  std::string sqlAlias(const std::string& wanted) {
    std::string base;
    for (char c : detail::lowerAscii(wanted)) {
      if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') base += c;
    }
    if (base.empty()) base = "t";
    std::string candidate = base;
    for (int n = 2; !usedAliases_.insert(candidate).second; ++n) candidate = base + "_" + std::to_string(n);
    return candidate;
  }

  Source tableSource(const TableMeta& table, const std::string& tableName, const std::string& alias,
                     const std::string& qualifiedName) {
    Source s;
    s.explicitAlias = !alias.empty();
    s.alias = alias.empty() ? tableName : alias;
    s.schema = qualifiedName.substr(0, qualifiedName.find('.'));
    s.sqlAlias = sqlAlias(s.alias);
    s.hasRowid = true;
    for (const ColumnMeta& c : table.columns) s.columns.push_back({c.name, c.name, c.valueType, c.type, {}});
    return s;
  }

  Gen columnGen(const Source& s, const Column& c) {
    if (!c.expression.empty()) return typed(c.expression, c.type, false);
    Gen g = typed(quoteIdentifier(s.sqlAlias) + "." + quoteIdentifier(c.sqlName), c.type);
    g.declared = c.declared;
    return g;
  }

  Gen rowid(const Source& s) {
    Gen g = typed(quoteIdentifier(s.sqlAlias) + ".rowid", ValueType::Number);
    return g;
  }

  Gen column(const Expr& e, const Scope& scope) {
    const std::vector<std::string>& n = e.names;
    const std::string& name = n.back();
    if (n.size() > 3) fail(904, quotedName(join(n, ".")) + ": invalid identifier");
    for (const Scope* s = &scope; s != nullptr; s = s->outer) {
      std::vector<const Source*> qualified;
      for (const Source& source : s->sources) {
        if (n.size() == 1) {
          qualified.push_back(&source);
        } else if (n.size() == 2 && source.alias == n[0]) {
          qualified.push_back(&source);
        } else if (n.size() == 3 && !source.explicitAlias && source.schema == n[0] && source.alias == n[1]) {
          qualified.push_back(&source);
        }
      }
      if (qualified.empty()) continue;
      const Source* foundSource = nullptr;
      const Column* found = nullptr;
      for (const Source* source : qualified) {
        for (const Column& c : source->columns) {
          if (c.name != name) continue;
          if (source->joinedColumns.count(name) != 0) {
            if (n.size() > 1 && source->joinedColumns.at(name)) {
              fail(25155, "column used in NATURAL join cannot have qualifier");
            }
            if (n.size() > 1) fail(25154, "column part of USING clause cannot have qualifier");
            continue;
          }
          if (found != nullptr) fail(918, "column ambiguously defined");
          found = &c;
          foundSource = source;
        }
      }
      if (found != nullptr) {
        noteOuterJoinReference(e, *s, *foundSource);
        Gen g = columnGen(*foundSource, *found);
        if (s->recording && s->aggregateDepth == 0) s->ungrouped.push_back(g.sql);
        noteCorrelation(*s, g.sql);
        return g;
      }
      if (name == "ROWID" && qualified.size() == 1 && qualified[0]->hasRowid) {
        Gen g = rowid(*qualified[0]);
        noteCorrelation(*s, g.sql);
        return g;
      }
      // A qualifier that names a FROM item of this query block ends the search.
      if (n.size() > 1) break;
    }
    fail(904, quotedName(join(n, ".")) + ": invalid identifier");
  }

  // A column marked (+) is allowed only in a WHERE condition of its own
  // query block; there the columns it meets are noted to build the join.
  void noteOuterJoinReference(const Expr& e, const Scope& found, const Source& source) {
    if (outerJoinScope_ == nullptr) {
      if (e.outerJoin) fail(30563, "outer join operator (+) is not allowed here");
      return;
    }
    if (&found != outerJoinScope_) {
      if (e.outerJoin) fail(1705, "an outer join cannot be specified on a correlation column");
      return;
    }
    outerJoinReferences_.push_back({static_cast<std::size_t>(&source - found.sources.data()), e.outerJoin});
  }

  // --- correlated scalar sub-queries -------------------------------------------

  // A scalar sub-query being translated: the outer columns it reads (the
  // key its value is kept under) and whether its value depends on them
  // alone within one execution.
  struct Correlation {
    const Scope* outer;  // the scope the sub-query sits in
    std::vector<std::string> keys;
    bool keepable = true;
  };

  // A column found in scope `found`: an outer column of every sub-query
  // being translated that sits in that scope or inside it.
  void noteCorrelation(const Scope& found, const std::string& sql) {
    for (Correlation& c : correlations_) {
      for (const Scope* s = c.outer; s != nullptr; s = s->outer) {
        if (s != &found) continue;
        if (std::find(c.keys.begin(), c.keys.end(), sql) == c.keys.end()) c.keys.push_back(sql);
        break;
      }
    }
  }

  // Something whose value may change from call to call (SYSDATE, a
  // sequence, a routine not declared deterministic): the sub-queries being
  // translated are run every time.
  void noteVolatile() {
    for (Correlation& c : correlations_) c.keepable = false;
  }

  // A scalar sub-query of a query, translated as `inner`: when it reads
  // outer columns and nothing volatile, its value is kept per execution by
  // those columns' values (subquery_cache.h); otherwise `inner` as it is.
  Gen keptSubquery(const Correlation& c, Gen inner) {
    // SQLite's functions take at most 127 arguments: a sub-query reading
    // more outer columns than ora_sq_seen takes runs every time.
    constexpr std::size_t kMostKeys = 126;
    if (!keepSubqueryValues_ || !c.keepable || c.keys.empty() || c.keys.size() > kMostKeys) return inner;
    const std::string site = std::to_string(++subquerySites_);
    inner.sql = "CASE WHEN ora_sq_seen(" + site + ", " + join(c.keys, ", ") + ") THEN ora_sq_kept(" + site +
                ")\nELSE ora_sq_keep(" + site + ", " + inner.sql + ") END";
    return inner;
  }

  // --- queries ---------------------------------------------------------------

  struct CommonTableResult {
    std::string name;
    std::string sqlName;
    std::vector<Column> columns;
    std::size_t copies = 1;  // of query blocks SQLite makes for one reading (see readCommonTable)
  };

  // SQLite copies a WITH query for each place that reads it, the queries
  // it reads included: a chain of queries each reading the one before twice
  // doubles at each step. The copies a statement makes are counted and
  // bounded.
  static constexpr std::size_t kMostCopies = 4096;

  void readCommonTable(const CommonTableResult& table) {
    copies_ += table.copies;
    if (copies_ > kMostCopies) {
      unsupported("WITH queries read more than " + std::to_string(kMostCopies) + " times in all");
    }
  }

  // WITH: each query named once, in the generated SQL as SQLite's own WITH,
  // visible to the queries after it and to the main query.
  SelectResult select(const Select& s, const Scope* outer) {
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

  const CommonTableResult* commonTable(const std::vector<std::string>& names) const {
    if (names.size() != 1) return nullptr;
    for (auto it = commonTables_.rbegin(); it != commonTables_.rend(); ++it) {
      if (it->name == names[0]) return &*it;
    }
    return nullptr;
  }

  SelectResult selectBody(const Select& s, const Scope* outer) {
    if (s.block) return block(*s.block, outer, s.orderBy);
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
      }
      result.sql += "\nORDER BY " + join(items, ", ");
      result.orderedOrLimited = true;
    }
    return result;
  }

  static std::string direction(const OrderItem& item) {
    std::string d = item.descending ? " DESC" : " ASC";
    OrderItem::Nulls nulls = item.nulls;
    // Oracle sorts NULL as the greatest value.
    if (nulls == OrderItem::Nulls::Default) nulls = item.descending ? OrderItem::Nulls::First : OrderItem::Nulls::Last;
    return d + (nulls == OrderItem::Nulls::First ? " NULLS FIRST" : " NULLS LAST");
  }

  // True when a select list's "sql AS name" items hold `sql`.
  static bool selectsSql(const std::vector<std::string>& items, const std::string& sql) {
    return std::any_of(items.begin(), items.end(), [&](const std::string& item) {
      return item.size() > sql.size() && item.compare(0, sql.size(), sql) == 0 &&
             item.compare(sql.size(), 4, " AS ") == 0 && item.find(" AS ", sql.size() + 4) == std::string::npos;
    });
  }

  // 1-based position of an ORDER BY item naming a result column (by number
  // or by name), 0 when it names none.
  static int outputPosition(const Expr& e, const std::vector<Column>& columns) {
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

  // Splits ROWNUM filters off a WHERE clause; returns the remaining
  // condition (null when none) and sets `limit`.
  const Expr* rownumLimit(const Expr* where, std::vector<const Expr*>& rest, std::string& limit) {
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

  SelectResult block(const QueryBlock& b, const Scope* outer, const std::vector<OrderItem>& orderBy) {
    const int enclosingWindows = windowsAllowed_;
    windowsAllowed_ = 0;
    SelectResult result = blockBody(b, outer, orderBy);
    windowsAllowed_ = enclosingWindows;
    return result;
  }

  SelectResult blockBody(const QueryBlock& b, const Scope* outer, const std::vector<OrderItem>& orderBy) {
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
      const int windows = windowsAllowed_;
      windowsAllowed_ = 1;
      Gen g = expr(*item.expr, scope);
      windowsAllowed_ = windows;
      scope.recording = false;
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
    const bool aggregated = aggregates_ || !b.groupBy.empty() || b.having;
    if (aggregated && std::any_of(b.items.begin(), b.items.end(),
                                  [](const SelectItem& i) { return i.expr && containsRownum(*i.expr); })) {
      unsupported("ROWNUM in the select list of a query block with GROUP BY or aggregates");
    }
    // HAVING without GROUP BY makes the rows one group, a group even when
    // there are no rows; SQLite forms it only for a select list with an
    // aggregate, so one is added and left out by an enclosing SELECT.
    const bool hiddenGroup = b.having && b.groupBy.empty() && !aggregates_;
    if (hiddenGroup) items.push_back("count(*) AS " + quoteIdentifier(uniqueName("ONE_GROUP", sqlNames)));
    aggregates_ = enclosingAggregates;

    const std::string fromSql = "\nFROM " + outerJoins(b, scope, fromParts, firstSources, conditions);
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
    std::string groupsSql = fromSql;
    if (!filters.empty()) groupsSql += "\nWHERE " + join(filters, " AND ");
    std::vector<std::string> groups;
    for (const ExprPtr& e : b.groupBy) groups.push_back(expr(*e, scope).sql);
    if (!groups.empty()) groupsSql += "\nGROUP BY " + join(groups, ", ");
    scope.recording = true;
    if (b.having) groupsSql += "\nHAVING " + condition(*b.having, scope);
    std::string sql = std::string("SELECT ") + (b.distinct ? "DISTINCT " : "") + join(items, ", ");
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
      for (const OrderItem& item : orderBy) {
        const int position = outputPosition(*item.expr, result.columns);
        std::string term;
        if (position > 0) {
          term = quoteIdentifier(result.columns[static_cast<std::size_t>(position - 1)].sqlName);
        } else {
          const int windows = windowsAllowed_;
          windowsAllowed_ = 1;
          const Gen g = expr(*item.expr, scope);
          windowsAllowed_ = windows;
          // Without duplicates, rows are ordered by what they show.
          if (b.distinct && !selectsSql(items, g.sql)) fail(1791, "not a SELECTed expression");
          term = operand(g);
        }
        parts.push_back(term + direction(item));
      }
      sql += "\nORDER BY " + join(parts, ", ");
      result.orderedOrLimited = true;
    }
    scope.recording = false;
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
      sql = "SELECT " + join(names, ", ") + " FROM (\n" + sql + "\n)";
    }
    result.sql = sql;
    return result;
  }

  // The FROM list with Oracle's outer joins: each WHERE condition with a
  // column marked (+) joins that column's table to the tables the condition
  // names otherwise. The generated SQL lists the other FROM items as they
  // were written and then LEFT JOINs each outer-joined item, once the items
  // its conditions name are all there, ON all its conditions. The
  // conditions used so are taken out of `conditions`.
  std::string outerJoins(const QueryBlock& b, const Scope& scope, const std::vector<std::string>& fromParts,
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

  // What tells the rows of a FROM list apart: the ROWID of each table (-1
  // for a table outer-joined without a match).
  static std::string rowKeys(const Scope& scope) {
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

  // Oracle refuses a column outside an aggregate that no GROUP BY
  // expression holds; SQLite would take it from an arbitrary row.
  static void checkGrouping(const std::vector<std::string>& columns, const std::vector<std::string>& groups) {
    for (const std::string& column : columns) {
      bool grouped = false;
      for (const std::string& g : groups) grouped = grouped || g.find(column) != std::string::npos;
      if (grouped) continue;
      if (groups.empty()) fail(937, "not a single-group group function");
      fail(979, "not a GROUP BY expression");
    }
  }

  static std::string uniqueName(const std::string& name, std::set<std::string>& used) {
    std::string candidate = name;
    for (int n = 2; !used.insert(detail::upperAscii(candidate)).second; ++n) candidate = name + "_" + std::to_string(n);
    return candidate;
  }

  void expandStar(const SelectItem& item, const Scope& scope, std::vector<Column>& columns,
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
        items.push_back(columnGen(s, c).sql + " AS " + quoteIdentifier(out.sqlName));
        columns.push_back(out);
      }
    }
    if (!matched) fail(904, quotedName(join(item.starQualifier, ".")) + ": invalid identifier");
  }

  std::string fromItem(const FromItem& item, Scope& scope) {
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
  static std::pair<Source*, const Column*> visibleColumn(Scope& scope, std::size_t begin, std::size_t end,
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
  static std::vector<std::string> commonColumns(Scope& scope, std::size_t leftBegin, std::size_t rightBegin) {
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
  std::string joinUsing(JoinKind kind, const std::vector<std::string>& columns, bool natural, Scope& scope,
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

  Source derivedSource(const SelectResult& r, const std::string& alias) {
    Source s;
    s.alias = alias;
    s.explicitAlias = !alias.empty();
    s.sqlAlias = sqlAlias(alias.empty() ? "q" : alias);
    s.columns = r.columns;
    return s;
  }

  // --- expressions -----------------------------------------------------------

  std::string condition(const Expr& e, const Scope& scope) {
    checkCondition(e);
    return expr(e, scope).sql;
  }

  // A WHERE, HAVING or ON clause holds a condition: a value alone (WHERE 1)
  // is ORA-00920.
  static void checkCondition(const Expr& e) {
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

  // Text view of a value for text operations: dates become text in the
  // session's date format (numbers are turned into text by the functions).
  static Gen textual(const Gen& g) {
    if (g.type != ValueType::Date) return g;
    return typed("ora_to_char_date(" + g.sql + ")", ValueType::Text);
  }

  static bool isCharColumn(const Gen& g) { return g.declared.rfind("CHAR(", 0) == 0; }

  // Oracle compares blank-padded only when both sides are CHAR values or
  // text literals, otherwise without padding. A CHAR column carries SQLite's
  // RTRIM collation, which an explicit collation on the left overrides.
  static std::string collation(const Gen& l, const Gen& r) {
    if (l.type == ValueType::Number || l.type == ValueType::Date) return "";
    const bool leftChar = isCharColumn(l);
    const bool rightChar = isCharColumn(r);
    const bool padded = (leftChar || l.textLiteral) && (rightChar || r.textLiteral);
    if (leftChar || rightChar) return padded ? "" : " COLLATE BINARY";  // a CHAR column brings RTRIM
    return padded ? " COLLATE RTRIM" : "";
  }

  // A value converted to `target` as Oracle converts it implicitly.
  static Gen convertTo(const Gen& g, ValueType target) {
    if (g.type == target || target == ValueType::Unknown) return g;
    switch (target) {
      case ValueType::Number:
        return g.type == ValueType::Date ? g : typed("ora_to_number(" + g.sql + ")", ValueType::Number);
      case ValueType::Text:
        if (g.type == ValueType::Date) return textual(g);
        return typed(std::string(g.type == ValueType::Number ? "ora_to_char_number(" : "ora_to_char(") + g.sql + ")",
                     ValueType::Text);
      case ValueType::Date:
        return g.type == ValueType::Text ? typed("ora_to_date(" + g.sql + ")", ValueType::Date) : g;
      case ValueType::Unknown: break;
    }
    return g;
  }

  // Oracle's implicit conversion of text compared with a number or a date.
  static void harmonise(Gen& a, Gen& b) {
    if (a.type == ValueType::Number && b.type == ValueType::Text) {
      b = typed("ora_to_number(" + b.sql + ")", ValueType::Number);
    } else if (a.type == ValueType::Text && b.type == ValueType::Number) {
      a = typed("ora_to_number(" + a.sql + ")", ValueType::Number);
    } else if (a.type == ValueType::Date && b.type == ValueType::Text) {
      b = typed("ora_to_date(" + b.sql + ")", ValueType::Date);
    } else if (a.type == ValueType::Text && b.type == ValueType::Date) {
      a = typed("ora_to_date(" + a.sql + ")", ValueType::Date);
    }
  }

  Gen expr(const Expr& e, const Scope& scope) {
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
        // In a select list (or ORDER BY) ROWNUM numbers the rows as the
        // WHERE clause passes them, before any ORDER BY of the same block.
        if (windowsAllowed_ == 0) unsupported("ROWNUM outside a filter ROWNUM = 1, ROWNUM <= n or ROWNUM < n");
        return typed("row_number() OVER ()", ValueType::Number);
      case ExprKind::Quantified: return quantified(e, scope);
      case ExprKind::Cast: return cast(e, scope);
      case ExprKind::Extract: return extract(e, scope);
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
  Gen quantified(const Expr& e, const Scope& scope) {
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
  Gen cast(const Expr& e, const Scope& scope) {
    const Gen v = expr(*e.args[0], scope);
    ColumnMeta target;
    describeType(e.text, target);
    Gen out;
    switch (target.valueType) {
      case ValueType::Number: {
        if (v.type == ValueType::Date) fail(932, "inconsistent datatypes: expected NUMBER got DATE");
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
      case ValueType::Unknown: unsupported("CAST to " + e.text);
    }
    out.declared = target.type;
    return out;
  }

  // EXTRACT(YEAR|MONTH|DAY FROM date); a DATE has no time zone, and Oracle
  // takes hours, minutes and seconds only from a TIMESTAMP.
  Gen extract(const Expr& e, const Scope& scope) {
    const Gen v = expr(*e.args[0], scope);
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

  Gen dateLiteral(const std::string& text) {
    const double day = dates::parse(text, "YYYY-MM-DD");
    return typed(rtl::numtext::fixed(day, 0), ValueType::Date);
  }

  Gen bind(const std::string& name) {
    const std::string key = detail::upperAscii(name);
    if (bindKeys_.insert(key).second) parameters_.push_back(name);
    std::string sqlName;
    for (char c : key) sqlName += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' ? c : '_';
    return typed(":" + sqlName, ValueType::Unknown);
  }

  Gen arithmetic(const Expr& e, const Scope& scope) {
    const Gen l = expr(*e.args[0], scope);
    const Gen r = expr(*e.args[1], scope);
    ValueType type = ValueType::Number;
    const char op = e.text[0];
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

  Gen caseExpression(const Expr& e, const Scope& scope) {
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

  // The type of DECODE, NVL and NVL2: that of the first result whose type
  // is known; Oracle converts the others to it.
  static ValueType firstType(const std::vector<Gen>& values) {
    for (const Gen& g : values) {
      if (g.type != ValueType::Unknown) return g.type;
    }
    return ValueType::Unknown;
  }

  // The type of CASE and COALESCE: Oracle refuses a mix of numbers and text.
  static ValueType commonType(const std::vector<Gen>& values) {
    ValueType type = ValueType::Unknown;
    for (const Gen& g : values) {
      if (g.type == ValueType::Unknown) continue;
      if (type == ValueType::Unknown) {
        type = g.type;
      } else if ((type == ValueType::Number) != (g.type == ValueType::Number)) {
        fail(932, std::string("inconsistent datatypes: expected ") + typeName(type) + " got " + typeName(g.type));
      }
    }
    return type;
  }

  Gen sequence(const Expr& e) {
    const std::string name = qualify(e.names, catalog_);
    if (!catalog_.sequenceExists(name) || !catalog_.mayAccess(name, "SELECT")) {
      fail(2289, "sequence does not exist");
    }
    // Oracle takes one value per row however often a statement names it;
    // SQLite would call the function for every mention. One mention of a
    // sequence per statement, in a select list or a written value, keeps
    // the two the same.
    if (!sequencesAllowed_) fail(2287, "sequence number not allowed here");
    if (!sequencesUsed_.insert(name).second) {
      unsupported("the same sequence named twice in one statement");
    }
    Gen g;
    if (e.text == "NEXTVAL") {
      usesSequence_ = true;
      g = typed("ora_nextval(" + quoteText(name) + ")", ValueType::Number);
    } else {
      g = typed("ora_currval(" + quoteText(name) + ")", ValueType::Number);
    }
    g.declared = "NUMBER";
    return g;
  }

  std::vector<Gen> arguments(const Expr& e, const Scope& scope) {
    std::vector<Gen> args;
    for (const ExprPtr& a : e.args) args.push_back(expr(*a, scope));
    return args;
  }

  static void arity(const Expr& e, std::size_t min, std::size_t max) {
    if (e.star) fail(936, "missing expression");
    if (e.args.size() < min || e.args.size() > max) fail(909, "invalid number of arguments");
  }

  static std::string call(const std::string& name, const std::vector<Gen>& args, bool asText = false) {
    std::vector<std::string> parts;
    for (const Gen& g : args) parts.push_back(asText ? textual(g).sql : g.sql);
    return name + "(" + join(parts, ", ") + ")";
  }

  Gen function(const Expr& e, const Scope& scope) {
    if (e.over) return analytic(e, scope);
    if (e.within || (e.names.size() == 1 && e.names[0] == "LISTAGG")) return listagg(e, scope);
    if (e.names.size() == 1) {
      Gen g;
      if (builtin(e, scope, g)) return g;
    }
    return routineCall(e, scope);
  }

  // An analytic function: SQLite's window functions, with Oracle's order of
  // NULLs in the window's ORDER BY. Oracle computes them after WHERE, GROUP
  // BY and HAVING, so only the select list and ORDER BY may hold them.
  Gen analytic(const Expr& e, const Scope& scope) {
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

  // LISTAGG(value [, delimiter]) WITHIN GROUP (ORDER BY ...): an aggregate
  // of our own, SQLite's group_concat taking no order.
  Gen listagg(const Expr& e, const Scope& scope) {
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

  // The argument of an aggregate over aggregates (MAX(COUNT(*))): computed
  // per group by an inner query, whose column the outer aggregate reads.
  Gen nestedArgument(const Expr& arg, const Scope& scope) {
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

  // Oracle's built-in functions. Returns false for a name that is not one.
  bool builtin(const Expr& e, const Scope& scope, Gen& out) {
    const std::string& name = e.names[0];
    if (e.distinct && !isAggregateName(name)) fail(936, "missing expression");
    if (isAggregateName(name)) {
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
        const std::string function = name == "SUM" ? "ora_sum" : detail::lowerAscii(name);
        out = typed(function + "(" + (e.distinct ? "DISTINCT " : "") + a.sql + ")",
                    name == "MIN" || name == "MAX" ? a.type : ValueType::Number);
        if (name == "MIN" || name == "MAX") out.declared = a.declared;
      }
      if (out.declared.empty()) out.declared = typeName(out.type);
      return true;
    }
    static const std::map<std::string, std::pair<std::size_t, std::size_t>> kText = {
        {"SUBSTR", {2, 3}}, {"INSTR", {2, 4}}, {"LENGTH", {1, 1}}, {"REPLACE", {2, 3}}, {"LTRIM", {1, 2}},
        {"RTRIM", {1, 2}},  {"LPAD", {2, 3}},  {"RPAD", {2, 3}},   {"UPPER", {1, 1}},   {"LOWER", {1, 1}},
        {"INITCAP", {1, 1}}, {"CHR", {1, 1}}, {"TRANSLATE", {3, 3}}, {"REGEXP_SUBSTR", {2, 6}},
        {"REGEXP_INSTR", {2, 7}}, {"REGEXP_REPLACE", {2, 6}}, {"REGEXP_COUNT", {2, 4}}};
    static const std::map<std::string, std::pair<std::size_t, std::size_t>> kNumber = {
        {"ABS", {1, 1}}, {"MOD", {2, 2}}, {"SIGN", {1, 1}}, {"CEIL", {1, 1}}, {"FLOOR", {1, 1}},
        {"POWER", {2, 2}}, {"REMAINDER", {2, 2}}, {"SQRT", {1, 1}}, {"TO_NUMBER", {1, 3}}};
    if (auto it = kText.find(name); it != kText.end()) {
      arity(e, it->second.first, it->second.second);
      const bool numeric = name == "INSTR" || name == "LENGTH" || name == "REGEXP_INSTR" || name == "REGEXP_COUNT";
      out = typed(call("ora_" + detail::lowerAscii(name), arguments(e, scope), true),
                  numeric ? ValueType::Number : ValueType::Text);
      return true;
    }
    if (auto it = kNumber.find(name); it != kNumber.end()) {
      arity(e, it->second.first, it->second.second);
      out = typed(call("ora_" + detail::lowerAscii(name), arguments(e, scope)), ValueType::Number);
      return true;
    }
    if (name == "NVL" || name == "COALESCE") {
      arity(e, 2, name == "NVL" ? 2 : 1000);
      std::vector<Gen> args = arguments(e, scope);
      // NVL gives the second value the type of the first.
      if (name == "NVL") args[1] = convertTo(args[1], args[0].type);
      out = typed(call("coalesce", args), name == "NVL" ? firstType(args) : commonType(args));
      return true;
    }
    if (name == "NVL2") {
      arity(e, 3, 3);
      const std::vector<Gen> args = arguments(e, scope);
      // The third value takes the type of the second.
      out = typed("CASE WHEN " + operand(args[0]) + " IS NOT NULL THEN " + args[1].sql + " ELSE " +
                      convertTo(args[2], args[1].type).sql + " END",
                  firstType({args[1], args[2]}));
      return true;
    }
    if (name == "NULLIF") {
      arity(e, 2, 2);
      const std::vector<Gen> args = arguments(e, scope);
      // Oracle compares the two without conversion: they share one type.
      commonType({args[0], args[1]});
      if (args[0].type == ValueType::Date && args[1].type == ValueType::Text) {
        fail(932, "inconsistent datatypes: expected DATE got VARCHAR2");
      }
      out = typed("nullif(" + operand(args[0]) + collation(args[0], args[1]) + ", " + args[1].sql + ")", args[0].type);
      return true;
    }
    if (name == "DECODE") {
      arity(e, 3, 1000);
      std::vector<Gen> args = arguments(e, scope);
      // The value and every search value compare in the type of the first
      // search value; every result comes back in the type of the first one.
      // A null first result makes the results text.
      const ValueType searchType = args[1].type;
      const ValueType resultType = args[2].sql == "NULL" ? ValueType::Text : args[2].type;
      std::string sql = "CASE";
      std::size_t i = 1;
      for (; i + 1 < args.size(); i += 2) {
        Gen probe = args[0];
        Gen search = args[i];
        if (searchType == ValueType::Unknown) {
          harmonise(probe, search);
        } else {
          probe = convertTo(probe, searchType);
          search = convertTo(search, searchType);
        }
        // DECODE matches NULL with NULL: IS is SQLite's null-safe equality.
        sql += " WHEN " + operand(probe) + collation(probe, search) + " IS " + operand(search) + " THEN " +
               convertTo(args[i + 1], resultType).sql;
      }
      if (i < args.size()) sql += " ELSE " + convertTo(args[i], resultType).sql;
      out = typed(sql + " END", resultType);
      return true;
    }
    if (name == "GREATEST" || name == "LEAST") {
      arity(e, 1, 1000);
      std::vector<Gen> args = arguments(e, scope);
      for (Gen& a : args) a = convertTo(a, args[0].type);
      out = typed(call("ora_" + detail::lowerAscii(name), args), args[0].type);
      return true;
    }
    if (name == "TO_CHAR") {
      arity(e, 1, 3);
      const std::vector<Gen> args = arguments(e, scope);
      const ValueType t = args[0].type;
      if (t == ValueType::Text && args.size() == 1) {
        out = args[0];
        out.declared.clear();
      } else {
        const char* f = t == ValueType::Date     ? "ora_to_char_date"
                        : t == ValueType::Number ? "ora_to_char_number"
                                                 : "ora_to_char";
        out = typed(call(f, args), ValueType::Text);
      }
      return true;
    }
    if (name == "TO_DATE") {
      arity(e, 1, 3);
      out = typed(call("ora_to_date", arguments(e, scope)), ValueType::Date);
      return true;
    }
    if (name == "TRUNC" || name == "ROUND") {
      arity(e, 1, 2);
      const std::vector<Gen> args = arguments(e, scope);
      const bool date = args[0].type == ValueType::Date ||
                        (args.size() == 2 && args[0].type == ValueType::Unknown && args[1].type == ValueType::Text);
      out = typed(call("ora_" + detail::lowerAscii(name) + (date ? "_date" : ""), args), date ? ValueType::Date : ValueType::Number);
      return true;
    }
    if (name == "CONCAT") {
      arity(e, 2, 2);
      out = typed(call("ora_concat", arguments(e, scope), true), ValueType::Text);
      return true;
    }
    if (name == "REGEXP_LIKE") {
      arity(e, 2, 3);
      out = typed(call("ora_regexp_like", arguments(e, scope), true) + " = 1", ValueType::Unknown, false);
      return true;
    }
    if (name == "MONTHS_BETWEEN") {
      arity(e, 2, 2);
      std::vector<Gen> args = arguments(e, scope);
      for (Gen& a : args) a = convertTo(a, ValueType::Date);
      out = typed(call("ora_months_between", args), ValueType::Number);
      return true;
    }
    if (name == "NEXT_DAY") {
      arity(e, 2, 2);
      std::vector<Gen> args = arguments(e, scope);
      args[0] = convertTo(args[0], ValueType::Date);
      args[1] = textual(args[1]);
      out = typed(call("ora_next_day", args), ValueType::Date);
      return true;
    }
    if (name == "ADD_MONTHS") {
      arity(e, 2, 2);
      out = typed(call("ora_add_months", arguments(e, scope)), ValueType::Date);
      return true;
    }
    if (name == "LAST_DAY") {
      arity(e, 1, 1);
      out = typed(call("ora_last_day", arguments(e, scope)), ValueType::Date);
      return true;
    }
    return false;
  }

  Gen routineCall(const Expr& e, const Scope& scope) {
    std::string name = join(e.names, ".");
    const Routine* routine = catalog_.routine(name);
    if (routine == nullptr && e.names.size() == 1) {
      name = catalog_.currentSchema() + "." + name;
      routine = catalog_.routine(name);
    }
    const std::string owner = name.substr(0, name.rfind('.'));
    if (routine == nullptr || routine->isProcedure ||
        (!catalog_.mayAccess(name, "EXECUTE") && !catalog_.mayAccess(owner, "EXECUTE"))) {
      fail(904, quotedName(join(e.names, ".")) + ": invalid identifier");
    }
    if (e.star || e.distinct) fail(936, "missing expression");
    if (routine->argumentCount >= 0 && static_cast<int>(e.args.size()) != routine->argumentCount) {
      fail(6553, "PLS-306: wrong number or types of arguments in call to '" + e.names.back() + "'");
    }
    if (!routine->deterministic) noteVolatile();
    Gen g = typed(call(quoteIdentifier(routine->name), arguments(e, scope)), valueTypeOf(routine->returnType));
    g.declared = routine->returnType;
    return g;
  }

  const std::string& text_;
  Catalog& catalog_;
  std::set<std::string> usedAliases_;
  std::vector<std::string> parameters_;
  std::set<std::string> bindKeys_;
  bool usesSequence_ = false;
  bool sequencesAllowed_ = false;
  const QueryBlock* topLevel_ = nullptr;
  std::set<std::string> sequencesUsed_;
  // Values of correlated scalar sub-queries are kept per execution in
  // queries only: a statement that writes may change what they read.
  bool keepSubqueryValues_ = false;
  std::vector<Correlation> correlations_;  // the sub-queries being translated, innermost last
  int subquerySites_ = 0;
  bool aggregates_ = false;
  int definerRights_ = 0;
  // Analytic functions and ROWNUM's numbering may be written here (1), or
  // ROWNUM's numbering alone (2: in an aggregate's argument).
  int windowsAllowed_ = 0;
  std::vector<CommonTableResult> commonTables_;
  std::size_t copies_ = 0;  // query blocks SQLite copies for the WITH queries read so far
  std::vector<std::string> defining_;  // WITH queries being translated, for a recursive one
  struct NestedAggregates {
    std::string alias;               // the inner query's
    std::vector<std::string> inner;  // its select list: the outer aggregates' arguments
  };
  NestedAggregates* nested_ = nullptr;  // of the select list being translated, when it groups
  bool nestingAggregates_ = false;
  const Scope* outerJoinScope_ = nullptr;  // the block whose (+) conditions are being read
  std::vector<std::pair<std::size_t, bool>> outerJoinReferences_;  // source, marked (+)
};

}  // namespace

Translation translateQuery(const Select& select, const std::string& text, Catalog& catalog) {
  return Translator(text, catalog).query(select);
}

Translation translateInsert(const InsertStatement& insert, const std::string& text, Catalog& catalog) {
  return Translator(text, catalog).insert(insert);
}

Translation translateUpdate(const UpdateStatement& update, const std::string& text, Catalog& catalog) {
  return Translator(text, catalog).update(update);
}

Translation translateDelete(const DeleteStatement& remove, const std::string& text, Catalog& catalog) {
  return Translator(text, catalog).remove(remove);
}

Translation translateArguments(const std::vector<ExprPtr>& args, const std::string& text, Catalog& catalog) {
  return Translator(text, catalog).arguments(args);
}

}  // namespace oradb
