// How the driver describes a result column to ODBC, as an Oracle ODBC driver
// does: NUMBER(p,s) is SQL_DECIMAL of precision p and scale s, NUMBER
// without precision SQL_DOUBLE, DATE SQL_TYPE_TIMESTAMP to the second,
// VARCHAR2(n) SQL_VARCHAR and CHAR(n) SQL_CHAR of n characters. A column
// whose type the engine cannot tell is described as VARCHAR2(4000) and its
// values reach the application as text.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace odbc {

struct ColumnDescription {
  std::string name;
  std::string typeName;     // the Oracle type's name: NUMBER, VARCHAR2, CHAR, DATE
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN size = 0;         // precision, characters, or 19 for a date
  SQLSMALLINT scale = 0;
  SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
};

// The description of a column the engine declares as `oracleType`.
ColumnDescription describeOracleType(const std::string& name, const std::string& oracleType);

// A column of a result the driver builds itself (catalog functions).
ColumnDescription describeDriverColumn(const std::string& name, SQLSMALLINT sqlType, SQLSMALLINT nullable);

// The type as an ODBC 2 application knows it (SQL_TIMESTAMP for
// SQL_TYPE_TIMESTAMP), for environments that declared ODBC 2.
SQLSMALLINT typeForVersion(SQLSMALLINT sqlType, SQLINTEGER odbcVersion);

// Characters needed to show any value of the column.
SQLLEN displaySize(const ColumnDescription& column);
// Bytes of the column's values in their default C type (characters in
// UTF-8 take up to four).
SQLLEN octetLength(const ColumnDescription& column);
// True for character columns.
bool isCharacter(SQLSMALLINT sqlType);

}  // namespace odbc
