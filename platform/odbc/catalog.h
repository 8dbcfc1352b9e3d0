// The results of ODBC's catalog functions, built from what the engine
// offers: the tables a session may read (SQLTables), their columns
// (SQLColumns) and the data types (SQLGetTypeInfo). Tables are those of the
// database file the session may query; views are not listed, as the
// engine's interface offers no way to enumerate them.
//
// Name arguments are ODBC search patterns ("%" any text, "_" one character,
// "\" before either for itself), matched without regard to case; a null
// argument matches everything.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/odbc/handles.h"

namespace odbc {

using Name = std::optional<std::string>;

std::unique_ptr<Cursor> tables(oradb::Session& session, const Name& catalog, const Name& schema, const Name& table,
                               const Name& types);

std::unique_ptr<Cursor> columns(oradb::Session& session, const Name& catalog, const Name& schema, const Name& table,
                                const Name& column, SQLINTEGER odbcVersion);

// SQL_ALL_TYPES (0) for every type.
std::unique_ptr<Cursor> typeInfo(SQLSMALLINT dataType, SQLINTEGER odbcVersion);

// Whether `name` matches the search pattern.
bool matchesPattern(const std::string& pattern, const std::string& name);

}  // namespace odbc
