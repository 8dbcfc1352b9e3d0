// The statements a session hands out: SqlStatement runs on a prepared
// SQLite statement (queries and DML, and native SQL); CommandStatement runs
// something the session does itself (DDL, GRANT, SET ROLE, PL/SQL blocks).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/oradb/core.h"

namespace oradb {

// Binds an engine value to a SQLite parameter; the empty text binds null.
void bindValue(sqlite3_stmt* stmt, int index, const Value& value);
// A result column's value, delivered as its type says: text as SQLite
// holds it, a number or an interval as text.
Value columnValue(sqlite3_stmt* stmt, int index, const ResultColumn& column, char decimal);
// The SQLite parameter name of a bind variable (":NAME").
std::string bindKey(const std::string& name);

std::unique_ptr<Statement> makeSqlStatement(std::shared_ptr<Core> core, std::shared_ptr<CachedStatement> entry,
                                            sqlite3_stmt* stmt, bool native);
// Ends the rows of a statement makeSqlStatement made: its SQLite statement
// is reset, so that it holds no read of the file.
void endRows(Statement& statement);

using CommandBody = std::function<void(const std::map<std::string, Value>& binds)>;
// A statement that runs `body` with its bind values (upper-case names).
std::unique_ptr<Statement> makeCommandStatement(std::vector<std::string> parameters, CommandBody body);

}  // namespace oradb
