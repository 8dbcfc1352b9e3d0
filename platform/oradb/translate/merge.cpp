// MERGE: the source rows are kept, paired with the target rows the ON
// condition matches, and then the target is updated, deleted from and
// inserted into by one step each, all reading the pairs as they were
// before the first change.
#include "platform/oradb/translate/scope.h"

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::quotedName;

namespace {

const char* const kPairs = "temp.\"oradb_pairs\"";

// Every column the expression names, sub-queries aside.
void namedColumns(const Expr& e, std::vector<const Expr*>& out) {
  if (e.kind == ExprKind::Column) out.push_back(&e);
  for (const ExprPtr& a : e.args) namedColumns(*a, out);
}

}  // namespace

Translation Translator::merge(const MergeStatement& s) {
  const std::string name = qualify(s.table, catalog_);
  auto table = writableTable(name, s.updates ? "UPDATE" : "INSERT");
  if (s.updates && s.inserts) writableTable(name, "INSERT");
  if (s.deleteWhere) writableTable(name, "DELETE");
  Scope scope;  // the target, then the source
  scope.sources.push_back(tableSource(*table, s.table.back(), s.alias, name));
  const std::string from = fromItem(s.source, scope);
  const Source& source = scope.sources[1];
  const std::string target = quoteIdentifier(scope.sources[0].sqlAlias);
  const std::string sourceAlias = quoteIdentifier(source.sqlAlias);
  const std::string kept = std::string(kKeptSource) + " AS " + sourceAlias;
  if (s.updates) checkOnColumns(s, *table, source);

  std::vector<Step> steps{keptSource(source, from, nullptr)};
  const std::string on = condition(*s.on, scope);
  const std::string updated = s.updateWhere ? "coalesce(" + condition(*s.updateWhere, scope) + ", 0)" : "1";
  steps.push_back({std::string("CREATE TEMP TABLE ") + kPairs + " AS SELECT " + target + ".rowid AS target_row, " +
                       sourceAlias + ".rowid AS source_row, " + updated + " AS updated\nFROM " +
                       quoteIdentifier(name) + " AS " + target + " JOIN " + kept + " ON " + on,
                   false});
  Effect effect;
  if (s.updates) {
    // A target row that several source rows would update.
    steps.push_back({std::string("SELECT ora_raise(30926, 'unable to get a stable set of rows in the source tables')"
                                 "\nFROM ") +
                         kPairs + " WHERE updated GROUP BY target_row HAVING count(*) > 1",
                     false});
    std::vector<std::string> columns;
    const std::string sets = assignments(s.assignments, *table, name, scope, columns);
    steps.push_back({"UPDATE " + quoteIdentifier(name) + " AS " + target + "\nSET " + sets +
                         "\nFROM (SELECT oradb_p.target_row AS oradb_target_row, oradb_s.* FROM " + kPairs +
                         " AS oradb_p JOIN " + kKeptSource + " AS oradb_s ON oradb_s.rowid = oradb_p.source_row " +
                         "WHERE oradb_p.updated) AS " + sourceAlias + "\nWHERE " + target +
                         ".rowid = " + sourceAlias + ".oradb_target_row",
                     true});
    effect = {Effect::Kind::Update, name, columns};
    if (s.deleteWhere) {
      // Only rows this statement updated, by their updated values.
      steps.push_back({"DELETE FROM " + quoteIdentifier(name) + " AS " + target + "\nWHERE EXISTS (SELECT 1 FROM " +
                           kPairs + " AS oradb_p JOIN " + kept + " ON " + sourceAlias +
                           ".rowid = oradb_p.source_row\nWHERE oradb_p.updated AND oradb_p.target_row = " + target +
                           ".rowid AND " + condition(*s.deleteWhere, scope) + ")",
                       false});
    }
  }
  if (s.inserts) {
    // The values and the condition read the source alone.
    Scope sourceOnly;
    sourceOnly.sources.push_back(source);
    const std::vector<const ColumnMeta*> targets = targetColumns(*table, s.insertColumns);
    checkCount(s.insertValues.size(), targets.size());
    std::vector<std::string> columns;
    std::vector<std::string> values;
    sequencesAllowed_ = true;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      columns.push_back(quoteIdentifier(targets[i]->name));
      values.push_back(fit(*targets[i], name, expr(*s.insertValues[i], sourceOnly)));
    }
    sequencesAllowed_ = false;
    std::string sql = "INSERT INTO " + quoteIdentifier(name) + " (" + join(columns, ", ") + ")\nSELECT " +
                      join(values, ", ") + "\nFROM " + kept + "\nWHERE " + sourceAlias +
                      ".rowid NOT IN (SELECT source_row FROM " + kPairs + ")";
    if (s.insertWhere) sql += " AND " + condition(*s.insertWhere, sourceOnly);
    steps.push_back({sql, true});
    if (!s.updates) effect = {Effect::Kind::Insert, name, {}};
  }
  steps.push_back({std::string("DROP TABLE ") + kPairs, false});
  steps.push_back({std::string("DROP TABLE ") + kKeptSource, false});
  Translation t = finishSteps(std::move(steps));
  t.effect = effect;
  return t;
}

void Translator::checkOnColumns(const MergeStatement& s, const TableMeta& table, const Source& source) {
  const std::string qualifier = s.alias.empty() ? s.table.back() : s.alias;
  std::vector<const Expr*> named;
  namedColumns(*s.on, named);
  for (const Expr* c : named) {
    const std::string& column = c->names.back();
    const bool ofTarget =
        c->names.size() >= 2
            ? c->names[c->names.size() - 2] == qualifier
            : table.column(column) != nullptr &&
                  std::none_of(source.columns.begin(), source.columns.end(),
                               [&](const Column& sc) { return sc.name == column; });
    if (!ofTarget) continue;
    for (const Assignment& a : s.assignments) {
      if (a.column == column) {
        fail(38104, "Columns referenced in the ON Clause cannot be updated: " + quotedName(qualifier) + "." +
                        quotedName(column));
      }
    }
  }
}

}  // namespace oradb::translate
