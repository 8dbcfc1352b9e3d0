// Names: aliases in the generated SQL, the columns a name can mean in a
// query block and the blocks around it, bind variables; and the outer
// columns each correlated scalar sub-query reads.
#include "platform/oradb/translate/scope.h"

#include <algorithm>
#include <cctype>

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::quotedName;

std::string Translator::sqlAlias(const std::string& wanted) {
  std::string base;
  for (char c : detail::lowerAscii(wanted)) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') base += c;
  }
  if (base.empty()) base = "t";
  std::string candidate = base;
  for (int n = 2; !usedAliases_.insert(candidate).second; ++n) candidate = base + "_" + std::to_string(n);
  return candidate;
}

Source Translator::tableSource(const TableMeta& table, const std::string& tableName, const std::string& alias,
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

Gen Translator::columnGen(const Source& s, const Column& c) {
  if (!c.expression.empty()) return typed(c.expression, c.type, false);
  Gen g = typed(quoteIdentifier(s.sqlAlias) + "." + quoteIdentifier(c.sqlName), c.type);
  g.declared = c.declared;
  return g;
}

Gen Translator::rowid(const Source& s) {
  Gen g = typed(quoteIdentifier(s.sqlAlias) + "." + (s.rowidColumn.empty() ? "rowid" : quoteIdentifier(s.rowidColumn)),
                ValueType::Number);
  return g;
}

Gen Translator::column(const Expr& e, const Scope& scope) {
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
void Translator::noteOuterJoinReference(const Expr& e, const Scope& found, const Source& source) {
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

// A column found in scope `found`: an outer column of every sub-query
// being translated that sits in that scope or inside it.
void Translator::noteCorrelation(const Scope& found, const std::string& sql) {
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
void Translator::noteVolatile() {
  for (Correlation& c : correlations_) c.keepable = false;
}

// A scalar sub-query of a query, translated as `inner`: when it reads
// outer columns and nothing volatile, its value is kept per execution by
// those columns' values (subquery_cache.h); otherwise `inner` as it is.
Gen Translator::keptSubquery(const Correlation& c, Gen inner) {
  // SQLite's functions take at most 127 arguments: a sub-query reading
  // more outer columns than ora_sq_seen takes runs every time.
  constexpr std::size_t kMostKeys = 126;
  if (!keepSubqueryValues_ || !c.keepable || c.keys.empty() || c.keys.size() > kMostKeys) return inner;
  const std::string site = std::to_string(++subquerySites_);
  inner.sql = "CASE WHEN ora_sq_seen(" + site + ", " + join(c.keys, ", ") + ") THEN ora_sq_kept(" + site +
              ")\nELSE ora_sq_keep(" + site + ", " + inner.sql + ") END";
  return inner;
}

Gen Translator::bind(const std::string& name) {
  const std::string key = detail::upperAscii(name);
  if (bindKeys_.insert(key).second) parameters_.push_back(name);
  std::string sqlName;
  for (char c : key) sqlName += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' ? c : '_';
  return typed(":" + sqlName, ValueType::Unknown);
}

std::string Translator::uniqueName(const std::string& name, std::set<std::string>& used) {
  std::string candidate = name;
  for (int n = 2; !used.insert(detail::upperAscii(candidate)).second; ++n) candidate = name + "_" + std::to_string(n);
  return candidate;
}

}  // namespace oradb::translate
