// The parser of the Oracle dialect: one statement text to one syntax tree.
// It accepts the statements the engine can run (queries, DML, the DDL and
// security statements of the administration tool, SET ROLE, PL/SQL blocks of
// procedure calls) and fails with Oracle's syntax errors (ORA-00900,
// ORA-00933, ORA-00936, ...) or, for a construct Oracle has and this engine
// does not, with ORA-03001 naming the construct.
#pragma once

#include <string>

#include "platform/oradb/ast.h"

namespace oradb {

ParsedStatement parseStatement(const std::string& sql);

// Parses a query text (a view's definition).
SelectPtr parseQuery(const std::string& sql);

}  // namespace oradb
