// What the driver says about itself and the database through SQLGetInfo and
// SQLGetFunctions: the answers the common tools (isql, pyodbc, office
// suites) ask for. Any other information type is HY096.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/odbc/handles.h"

namespace odbc {

// A text, a 16-bit or a 32-bit answer.
using InfoValue = std::variant<std::string, SQLUSMALLINT, SQLUINTEGER>;

// Throws DriverError HY096 for an information type the driver does not answer.
InfoValue infoValue(SQLUSMALLINT infoType, const Connection& connection);

// The ODBC functions the driver exports (SQL_API_... numbers).
const std::vector<SQLUSMALLINT>& supportedFunctions();

}  // namespace odbc
