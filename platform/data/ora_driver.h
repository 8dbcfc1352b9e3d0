// The "Ora" driver. When the connect identifier (parameter Database) names
// an existing file, the embedded Oracle-dialect engine opens it in process;
// otherwise the server is reached through ODBC (odbc_driver.h): Database is
// the data source name, or the parameter ODBC holds a whole connection
// string (and then always decides). User_Name and Password log on.
#pragma once

#include <memory>
#include <string>

#include "platform/data/data.h"

namespace oradb {
class Session;
}

namespace data {

// Logs on with the connection's parameters.
std::unique_ptr<DriverSession> makeOraSession(const ParamList& params);

// Wraps a session someone else holds and keeps (the administration tool's).
std::unique_ptr<DriverSession> attachOraSession(oradb::Session& session);

// Map rules for Oracle columns: wide decimals with a scale become doubles,
// fixed-point decimals without scale of precision 1-2, 3-4 and 5-8 become
// 8-, 16- and 32-bit integers, dates become timestamps. The program's main
// connection uses them; so does anything that must deliver values as it does.
const std::vector<MapRule>& compactOracleMapRules();

// How the Oracle driver describes a column of the given declared type
// ("NUMBER(12,2)", "VARCHAR2(100)", "DATE"; empty when unknown).
ColumnDescription describeOracleColumn(const std::string& name, const std::string& declaredType);

}  // namespace data
