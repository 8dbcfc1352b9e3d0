// INSERT, INSERT ALL / FIRST, UPDATE and DELETE: the written table, the
// values fitted to its columns, and sequences.
#include "platform/oradb/translate/scope.h"

#include <algorithm>

#include "platform/oradb/errors.h"
#include "platform/oradb/numbers.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::quotedName;
using detail::unsupported;

std::vector<const ColumnMeta*> Translator::targetColumns(const TableMeta& table, const std::vector<std::string>& names) {
  std::vector<const ColumnMeta*> targets;
  if (names.empty()) {
    for (const ColumnMeta& c : table.columns) targets.push_back(&c);
    return targets;
  }
  std::set<std::string> seen;
  for (const std::string& c : names) {
    const ColumnMeta* meta = table.column(c);
    if (meta == nullptr) fail(904, quotedName(c) + ": invalid identifier");
    if (!seen.insert(c).second) fail(957, "duplicate column name");
    targets.push_back(meta);
  }
  return targets;
}

Translation Translator::insert(const InsertStatement& s) {
  const std::string name = qualify(s.table, catalog_);
  auto table = writableTable(name, "INSERT");
  const std::vector<const ColumnMeta*> targets = targetColumns(*table, s.columns);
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
  Translation t = finish(sql);
  t.effect = {Effect::Kind::Insert, name, {}};
  return t;
}

// Each source row is kept once, with one value of each sequence the INTO
// clauses name; every INTO clause is then one INSERT reading the kept rows
// its branch selects. A condition that is null counts as false.
Translation Translator::multiInsert(const MultiInsertStatement& s) {
  topLevel_ = s.select->block.get();
  SelectResult r = select(*s.select, nullptr);
  Scope scope;
  scope.sources.push_back(derivedSource(r, ""));
  const Source& source = scope.sources[0];
  RowSequences sequences{source.sqlAlias, {}};
  rowSequences_ = &sequences;
  std::vector<Step> steps(1);
  std::vector<std::string> earlier;  // "no earlier branch's condition holds"
  Effect effect;
  for (const InsertBranch& b : s.branches) {
    std::string rows;
    std::string holds;
    if (b.when) {
      holds = "coalesce(" + condition(*b.when, scope) + ", 0)";
      rows = holds;
    }
    if ((s.first && b.when) || !b.when) {
      for (const std::string& e : earlier) rows += (rows.empty() ? "" : " AND ") + e;
    }
    for (const InsertInto& into : b.targets) {
      steps.push_back(insertInto(into, source, scope, rows));
      if (effect.table.empty()) effect = {Effect::Kind::Insert, qualify(into.table, catalog_), {}};
    }
    if (b.when) earlier.push_back("NOT " + holds);
  }
  rowSequences_ = nullptr;
  steps[0] = keptSource(source, "(\n" + r.sql + "\n) AS " + quoteIdentifier(source.sqlAlias), &sequences);
  steps.push_back({std::string("DROP TABLE ") + kKeptSource, false});
  Translation t = finishSteps(std::move(steps));
  t.effect = effect;
  return t;
}

Step Translator::insertInto(const InsertInto& into, const Source& source, const Scope& scope, const std::string& rows) {
  const std::string name = qualify(into.table, catalog_);
  auto table = writableTable(name, "INSERT");
  const std::vector<const ColumnMeta*> targets = targetColumns(*table, into.columns);
  std::vector<std::string> columnList;
  for (const ColumnMeta* c : targets) columnList.push_back(quoteIdentifier(c->name));
  std::vector<std::string> values;
  if (into.values.empty()) {
    checkCount(source.columns.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) values.push_back(fit(*targets[i], name, columnGen(source, source.columns[i])));
  } else {
    checkCount(into.values.size(), targets.size());
    sequencesAllowed_ = true;
    for (std::size_t i = 0; i < targets.size(); ++i) values.push_back(fit(*targets[i], name, expr(*into.values[i], scope)));
    sequencesAllowed_ = false;
  }
  std::string sql = "INSERT INTO " + quoteIdentifier(name) + " (" + join(columnList, ", ") + ")\nSELECT " +
                    join(values, ", ") + "\nFROM " + kKeptSource + " AS " + quoteIdentifier(source.sqlAlias);
  if (!rows.empty()) sql += "\nWHERE " + rows;
  return {sql, true};
}

Step Translator::keptSource(const Source& source, const std::string& from, const RowSequences* sequences) {
  std::vector<std::string> columns;
  for (const Column& c : source.columns) {
    columns.push_back(columnGen(source, c).sql + " AS " + quoteIdentifier(c.sqlName));
  }
  if (sequences != nullptr) {
    for (const auto& [name, column] : sequences->columns) {
      columns.push_back(std::string(column.second ? "ora_nextval(" : "ora_currval(") + quoteText(name) + ") AS " +
                        quoteIdentifier(column.first));
    }
  }
  return {std::string("CREATE TEMP TABLE ") + kKeptSource + " AS SELECT " + join(columns, ", ") + "\nFROM " + from,
          false};
}

Translation Translator::update(const UpdateStatement& s) {
  const std::string name = qualify(s.table, catalog_);
  auto table = writableTable(name, "UPDATE");
  Scope scope;
  scope.sources.push_back(tableSource(*table, s.table.back(), s.alias, name));
  // SET c = ROWNUM numbers the rows the WHERE clause passes.
  const bool numbered = std::any_of(s.assignments.begin(), s.assignments.end(),
                                    [](const Assignment& a) { return a.value && containsRownum(*a.value); });
  const std::string numbering = numbered ? numberedUpdate(name, scope, s.where.get()) : "";
  std::vector<std::string> columns;
  std::string sql = "UPDATE " + quoteIdentifier(name) + " AS " + quoteIdentifier(scope.sources[0].sqlAlias) +
                    "\nSET " + assignments(s.assignments, *table, name, scope, columns);
  if (numbered) {
    sql += numbering;
  } else if (s.where) {
    sql += "\nWHERE " + condition(*s.where, scope);
  }
  Translation t = finish(sql);
  t.effect = {Effect::Kind::Update, name, columns};
  return t;
}

std::string Translator::assignments(const std::vector<Assignment>& list, const TableMeta& table,
                                    const std::string& name, const Scope& scope, std::vector<std::string>& columns) {
  std::vector<std::string> sets;
  std::set<std::string> seen;
  for (const Assignment& a : list) {
    for (const std::string& c : a.columns.empty() ? std::vector<std::string>{a.column} : a.columns) {
      if (table.column(c) == nullptr) fail(904, quotedName(c) + ": invalid identifier");
      if (!seen.insert(c).second) fail(957, "duplicate column name");
      columns.push_back(c);
    }
    if (!a.columns.empty()) {
      sets.push_back(rowAssignment(a, table, name, scope));
      continue;
    }
    const ColumnMeta* meta = table.column(a.column);
    sequencesAllowed_ = true;
    std::string value = fit(*meta, name, expr(*a.value, scope));
    sequencesAllowed_ = false;
    sets.push_back(quoteIdentifier(meta->name) + " = " + notNullWhenUpdated(*meta, name, value));
  }
  return join(sets, ", ");
}

std::string Translator::rowAssignment(const Assignment& a, const TableMeta& table, const std::string& name,
                                      const Scope& scope) {
  correlations_.push_back({&scope, {}, true});
  SelectResult r;
  try {
    r = select(*a.value->select, &scope);
  } catch (...) {
    correlations_.pop_back();
    throw;
  }
  correlations_.pop_back();
  checkCount(r.columns.size(), a.columns.size());
  // One row always: the aggregate gives nulls when the sub-query finds no
  // row, and its count tells when it finds several.
  const std::string alias = quoteIdentifier(sqlAlias("single"));
  std::vector<std::string> names;
  std::vector<std::string> values;
  for (std::size_t i = 0; i < a.columns.size(); ++i) {
    const ColumnMeta& meta = *table.column(a.columns[i]);
    Gen value = typed("max(" + alias + "." + quoteIdentifier(r.columns[i].sqlName) + ")", r.columns[i].type);
    std::string v = notNullWhenUpdated(meta, name, fit(meta, name, value));
    if (i == 0) {
      v = "CASE WHEN count(*) > 1 THEN ora_raise(1427, 'single-row subquery returns more than one row') ELSE " + v +
          " END";
    }
    names.push_back(quoteIdentifier(meta.name));
    values.push_back(v);
  }
  return "(" + join(names, ", ") + ") = (SELECT " + join(values, ", ") + "\nFROM (\n" + r.sql + "\n) AS " + alias +
         ")";
}

// SQLite would report the NOT NULL constraint as an insert's.
std::string Translator::notNullWhenUpdated(const ColumnMeta& c, const std::string& table, std::string value) {
  if (!c.notNull) return value;
  return "ora_not_null(" + value + ", " + quoteText(quotedName(table + "." + c.name)) + ")";
}

Translation Translator::remove(const DeleteStatement& s) {
  const std::string name = qualify(s.table, catalog_);
  auto table = writableTable(name, "DELETE");
  Scope scope;
  scope.sources.push_back(tableSource(*table, s.table.back(), s.alias, name));
  std::string sql = "DELETE FROM " + quoteIdentifier(name) + " AS " + quoteIdentifier(scope.sources[0].sqlAlias);
  if (s.where) sql += "\nWHERE " + condition(*s.where, scope);
  Translation t = finish(sql);
  t.effect = {Effect::Kind::Delete, name, {}};
  return t;
}

void Translator::checkCount(std::size_t given, std::size_t wanted) {
  if (given > wanted) fail(913, "too many values");
  if (given < wanted) fail(947, "not enough values");
}

std::shared_ptr<const TableMeta> Translator::writableTable(const std::string& name, const std::string& privilege) {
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
std::string Translator::fit(const ColumnMeta& c, const std::string& table, const Gen& value) {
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
    case ValueType::Date:
      return "ora_fit_date(" + (value.type == ValueType::Timestamp ? convertTo(value, ValueType::Date) : value).sql +
             ", " + column + ")";
    case ValueType::Timestamp:
    case ValueType::IntervalDS:
    case ValueType::IntervalYM: return datetimeCast(value, c).sql;
    case ValueType::Unknown: break;
  }
  return value.sql;
}

Gen Translator::sequence(const Expr& e) {
  const std::string name = qualify(e.names, catalog_);
  if (!catalog_.sequenceExists(name) || !catalog_.mayAccess(name, "SELECT")) {
    fail(2289, "sequence does not exist");
  }
  // Oracle takes one value per row however often a statement names it;
  // SQLite would call the function for every mention. One mention of a
  // sequence per statement, in a select list or a written value, keeps
  // the two the same.
  if (!sequencesAllowed_) fail(2287, "sequence number not allowed here");
  if (rowSequences_ != nullptr) {
    // INSERT ALL: the kept source row's value, however often named.
    auto& column = rowSequences_->columns[name];
    if (column.first.empty()) column.first = "oradb_sequence_" + std::to_string(rowSequences_->columns.size());
    column.second = column.second || e.text == "NEXTVAL";
    usesSequence_ = true;
    Gen g = typed(quoteIdentifier(rowSequences_->alias) + "." + quoteIdentifier(column.first), ValueType::Number);
    g.declared = "NUMBER";
    return g;
  }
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

}  // namespace oradb::translate
