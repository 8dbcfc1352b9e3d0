// INSERT, UPDATE and DELETE: the written table, the values fitted to
// its columns, and sequences.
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

Translation Translator::insert(const InsertStatement& s) {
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

Translation Translator::update(const UpdateStatement& s) {
  const std::string name = qualify(s.table, catalog_);
  auto table = writableTable(name, "UPDATE");
  Scope scope;
  scope.sources.push_back(tableSource(*table, s.table.back(), s.alias, name));
  // SET c = ROWNUM numbers the rows the WHERE clause passes.
  const bool numbered = std::any_of(s.assignments.begin(), s.assignments.end(),
                                    [](const Assignment& a) { return containsRownum(*a.value); });
  const std::string numbering = numbered ? numberedUpdate(name, scope, s.where.get()) : "";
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
  if (numbered) {
    sql += numbering;
  } else if (s.where) {
    sql += "\nWHERE " + condition(*s.where, scope);
  }
  return finish(sql);
}

Translation Translator::remove(const DeleteStatement& s) {
  const std::string name = qualify(s.table, catalog_);
  auto table = writableTable(name, "DELETE");
  Scope scope;
  scope.sources.push_back(tableSource(*table, s.table.back(), s.alias, name));
  std::string sql = "DELETE FROM " + quoteIdentifier(name) + " AS " + quoteIdentifier(scope.sources[0].sqlAlias);
  if (s.where) sql += "\nWHERE " + condition(*s.where, scope);
  return finish(sql);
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
    case ValueType::Date: return "ora_fit_date(" + value.sql + ", " + column + ")";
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
