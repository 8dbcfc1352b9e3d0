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
}  // namespace data
