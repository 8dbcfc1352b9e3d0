#include "platform/odbc/columns.h"

#include <charconv>

namespace odbc {
namespace {

// The numbers inside the parentheses of "NUMBER(12,2)": 12 and 2.
void sizesOf(const std::string& type, long& first, long& second) {
  first = -1;
  second = 0;
  const std::size_t open = type.find('(');
  if (open == std::string::npos) return;
  const char* p = type.data() + open + 1;
  const char* end = type.data() + type.size();
  auto r = std::from_chars(p, end, first);
  if (r.ec != std::errc{}) {
    first = -1;
    return;
  }
  if (r.ptr < end && *r.ptr == ',') std::from_chars(r.ptr + 1, end, second);
}

std::string baseName(const std::string& type) { return type.substr(0, type.find('(')); }

}  // namespace

ColumnDescription describeOracleType(const std::string& name, const std::string& oracleType) {
  ColumnDescription c;
  c.name = name;
  const std::string base = baseName(oracleType);
  long first = 0, second = 0;
  sizesOf(oracleType, first, second);
  c.typeName = base;
  if (base == "NUMBER" || base == "INTEGER") {
    if (base == "INTEGER") first = 38;
    if (first < 0) {
      c.sqlType = SQL_DOUBLE;
      c.size = 15;
    } else {
      c.sqlType = SQL_DECIMAL;
      c.size = static_cast<SQLULEN>(first);
      c.scale = static_cast<SQLSMALLINT>(second);
    }
    c.typeName = "NUMBER";
  } else if (base == "FLOAT" || base == "BINARY_DOUBLE" || base == "BINARY_FLOAT") {
    c.sqlType = SQL_DOUBLE;
    c.size = 15;
  } else if (base == "DATE") {
    c.sqlType = SQL_TYPE_TIMESTAMP;
    c.size = 19;
  } else if (base == "TIMESTAMP") {
    // "YYYY-MM-DD HH:MM:SS" and a point before the fraction's digits.
    const long digits = first < 0 ? 6 : first;
    c.sqlType = SQL_TYPE_TIMESTAMP;
    c.size = static_cast<SQLULEN>(digits > 0 ? 20 + digits : 19);
    c.scale = static_cast<SQLSMALLINT>(digits);
  } else if (base == "CHAR" && first > 0) {
    c.sqlType = SQL_CHAR;
    c.size = static_cast<SQLULEN>(first);
  } else if (base == "VARCHAR2" && first > 0) {
    c.sqlType = SQL_VARCHAR;
    c.size = static_cast<SQLULEN>(first);
  } else if (base == "CLOB") {
    c.sqlType = SQL_LONGVARCHAR;
    c.size = 2147483647;
  } else {
    c.sqlType = SQL_VARCHAR;
    c.size = 4000;
    c.typeName = "VARCHAR2";
  }
  return c;
}

ColumnDescription describeDriverColumn(const std::string& name, SQLSMALLINT sqlType, SQLSMALLINT nullable) {
  ColumnDescription c;
  c.name = name;
  c.sqlType = sqlType;
  c.nullable = nullable;
  switch (sqlType) {
    case SQL_SMALLINT:
      c.typeName = "NUMBER";
      c.size = 5;
      break;
    case SQL_INTEGER:
      c.typeName = "NUMBER";
      c.size = 10;
      break;
    default:
      c.typeName = "VARCHAR2";
      c.size = 128;
      break;
  }
  return c;
}

SQLSMALLINT typeForVersion(SQLSMALLINT sqlType, SQLINTEGER odbcVersion) {
  if (odbcVersion == SQL_OV_ODBC2 && sqlType == SQL_TYPE_TIMESTAMP) return SQL_TIMESTAMP;
  return sqlType;
}

bool isCharacter(SQLSMALLINT sqlType) {
  return sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_LONGVARCHAR;
}

SQLLEN displaySize(const ColumnDescription& column) {
  switch (column.sqlType) {
    case SQL_DECIMAL: return static_cast<SQLLEN>(column.size) + 2;  // sign and decimal point
    case SQL_DOUBLE: return 24;
    case SQL_SMALLINT: return 6;
    case SQL_INTEGER: return 11;
    case SQL_TYPE_TIMESTAMP: return static_cast<SQLLEN>(column.size);
    default: return static_cast<SQLLEN>(column.size);
  }
}

SQLLEN octetLength(const ColumnDescription& column) {
  switch (column.sqlType) {
    case SQL_DOUBLE: return sizeof(double);
    case SQL_SMALLINT: return sizeof(SQLSMALLINT);
    case SQL_INTEGER: return sizeof(SQLINTEGER);
    case SQL_TYPE_TIMESTAMP: return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_DECIMAL: return static_cast<SQLLEN>(column.size) + 2;
    case SQL_LONGVARCHAR: return static_cast<SQLLEN>(column.size);
    default: return static_cast<SQLLEN>(column.size) * 4;
  }
}

}  // namespace odbc
