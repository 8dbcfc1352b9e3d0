// The attributes of a connection: a connection string
// ("DSN=erp;UID=...;PWD=..." or "DRIVER=...;DBQ=<database file>;UID=...;PWD=...")
// and the data source's entries in odbc.ini.
//
// Keys are matched without regard to case; a value may be enclosed in
// braces ("PWD={a;b}", "}}" for a closing brace inside). Attributes the
// driver does not know are ignored, as ODBC drivers do.
#pragma once

#include <map>
#include <string>

namespace odbc {

// Attribute values by upper-case key.
using ConnectAttributes = std::map<std::string, std::string>;

// Throws DriverError (HY000) for a key without "=" or an unclosed brace.
ConnectAttributes parseConnectString(const std::string& text);

// Adds the data source's DBQ, UID and PWD (from odbc.ini, through the
// installer library) where `attributes` names a DSN and lacks them.
void addDataSourceEntries(ConnectAttributes& attributes);

// The connection string of the attributes that identify the connection:
// DSN or DRIVER, then DBQ, UID and PWD.
std::string connectString(const ConnectAttributes& attributes);

}  // namespace odbc
