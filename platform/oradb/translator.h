// The generator: turns a parsed Oracle statement into SQLite SQL, resolving
// every name against the catalog (tables, views, columns, sequences,
// routines), checking the session's privileges, inferring the type of every
// expression and naming the result columns as Oracle does. The SQL it writes
// qualifies every column with a unique table alias, so SQLite never has to
// guess, and keeps column references bare so that indexes stay usable.
#pragma once

#include <string>
#include <vector>

#include "platform/oradb/ast.h"
#include "platform/oradb/catalog.h"

namespace oradb {

struct ResultColumn {
  std::string name;          // as Oracle reports it
  std::string declaredType;  // Oracle type as declared, or NUMBER/VARCHAR2/DATE, or empty
  ValueType type = ValueType::Unknown;
};

// What a statement that writes changes, for naming the foreign key it
// breaks: the table it writes (the first, for INSERT ALL), whether it
// inserts, updates or deletes there, and the columns it updates.
struct Effect {
  enum class Kind { None, Insert, Update, Delete } kind = Kind::None;
  std::string table;
  std::vector<std::string> updatedColumns;
};

// One SQLite statement of a statement that runs as several (MERGE,
// INSERT ALL): its SQL, and whether the rows it changes are rows the
// statement reports as affected.
struct Step {
  std::string sql;
  bool counted = true;
};

struct Translation {
  std::string sql;                          // SQLite SQL; binds written :NAME in upper case
  std::vector<std::string> parameterNames;  // distinct, as first written
  std::vector<ResultColumn> columns;        // for a query
  bool isQuery = false;
  bool usesSequence = false;                // NEXTVAL occurs: the statement writes
  // A statement run as several: its steps, in order, as one statement
  // (`sql` then only names every bind variable for binding).
  std::vector<Step> steps;
  Effect effect;
};

// `text` is the statement's source; it names unaliased expression columns.
Translation translateQuery(const Select& select, const std::string& text, Catalog& catalog);
Translation translateInsert(const InsertStatement& insert, const std::string& text, Catalog& catalog);
Translation translateUpdate(const UpdateStatement& update, const std::string& text, Catalog& catalog);
Translation translateMultiInsert(const MultiInsertStatement& insert, const std::string& text, Catalog& catalog);
Translation translateMerge(const MergeStatement& merge, const std::string& text, Catalog& catalog);
// The SQL of a CHECK constraint's condition on the columns of `table`
// (being created), as SQLite's CHECK reads it.
std::string translateCheck(const Expr& condition, const TableMeta& table, const std::string& text, Catalog& catalog);
Translation translateDelete(const DeleteStatement& remove, const std::string& text, Catalog& catalog);
// "SELECT e1, e2, ..." evaluating the arguments of a procedure call.
Translation translateArguments(const std::vector<ExprPtr>& args, const std::string& text, Catalog& catalog);

// Resolves a table-like name to SCHEMA.NAME (DUAL is SYS.DUAL).
std::string qualify(const std::vector<std::string>& names, Catalog& catalog);

// Writes `name` as an SQLite quoted identifier.
std::string quoteIdentifier(const std::string& name);
// Writes `text` as an SQL text literal.
std::string quoteText(const std::string& text);

}  // namespace oradb
