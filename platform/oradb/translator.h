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

struct Translation {
  std::string sql;                          // SQLite SQL; binds written :NAME in upper case
  std::vector<std::string> parameterNames;  // distinct, as first written
  std::vector<ResultColumn> columns;        // for a query
  bool isQuery = false;
  bool usesSequence = false;                // NEXTVAL occurs: the statement writes
};

// `text` is the statement's source; it names unaliased expression columns.
Translation translateQuery(const Select& select, const std::string& text, Catalog& catalog);
Translation translateInsert(const InsertStatement& insert, const std::string& text, Catalog& catalog);
Translation translateUpdate(const UpdateStatement& update, const std::string& text, Catalog& catalog);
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
