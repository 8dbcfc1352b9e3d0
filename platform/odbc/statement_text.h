// What the driver reads in a statement's text before the engine sees it:
// ODBC's positional markers and the kind of statement.
//
// Each "?" outside literals, quoted names and comments becomes the bind
// variable ":1", ":2", ... in order, so the engine numbers them as ODBC
// does. A text with Oracle's named variables (":codigo") keeps them; ODBC
// then binds them by position, in order of first occurrence.
#pragma once

#include <string>

namespace odbc {

// The text with its "?" markers turned into ":1", ":2", ...
std::string numberMarkers(const std::string& sql);

enum class StatementKind {
  Query,        // SELECT, WITH, or a parenthesised query
  Insert,
  Update,       // UPDATE and DELETE: searched changes that may touch no row
  Block,        // BEGIN ... END; or DECLARE ...
  Transaction,  // COMMIT, ROLLBACK
  Other,        // DDL, GRANT, SET ROLE, ...
};

// The kind of statement by its first word (comments skipped).
StatementKind kindOf(const std::string& sql);

}  // namespace odbc
