// The way to a database server: the unixODBC driver manager with the
// vendor's ODBC driver behind it (for the ERP, Oracle's driver under a data
// source named as the ERP's TNS alias).
//
// Named parameters become positional markers ("?"), each bound to its
// name's value. Column descriptions become the declared types the map rules
// read: SQL_DECIMAL and SQL_NUMERIC with precision p and scale s as
// NUMBER(p,s) (precision 0 or above 38, as some drivers report a NUMBER
// without precision, as NUMBER); SQL_DOUBLE, SQL_FLOAT and SQL_REAL as
// NUMBER (BINARY_FLOAT for SQL_REAL); SQL_TINYINT, SQL_SMALLINT,
// SQL_INTEGER and SQL_BIGINT as NUMBER(3), (5), (10) and (19); SQL_TYPE_DATE,
// SQL_TYPE_TIMESTAMP and the ODBC 2 date and timestamp codes as DATE;
// SQL_CHAR and SQL_WCHAR of n as CHAR(n); SQL_VARCHAR, SQL_WVARCHAR and the
// long text types as VARCHAR2(n). Numbers are fetched as text, so that no
// digit is lost before the map rules decide their kind; dates as timestamps;
// text as UTF-8. Every statement commits on its own (ODBC's autocommit).
#pragma once

#include <memory>
#include <string>

#include "platform/data/data.h"

namespace data {

// Connects with a whole ODBC connection string. A data source that does not
// exist fails with ORA-12154's text; any other failure carries the driver's
// own message (its bracketed origin prefixes dropped, so that an Oracle
// driver's message begins with its ORA- code).
std::unique_ptr<DriverSession> makeOdbcSession(const std::string& connectionString);

// The connection string for a connection's parameters: the parameter ODBC
// when set, otherwise "DSN=" and Database; UID and PWD from User_Name and
// Password unless the string names them already.
std::string odbcConnectionString(const ParamList& params);

// The column description for what SQLDescribeCol reports.
ColumnDescription describeOdbcColumn(const std::string& name, int sqlType, unsigned long columnSize,
                                     int decimalDigits);

}  // namespace data
