// Conversions between the engine's values and the C types of ODBC
// applications: the text of a value, a value written into an application's
// buffer (in pieces for text), and a bound parameter read into a value.
//
// The text of a number keeps every digit the engine holds, in plain decimal
// notation with "." whatever the process locale says ("1234.5", "-0.0001");
// a date reads as the ODBC canonical "YYYY-MM-DD HH:MM:SS". Character
// buffers receive UTF-8 (SQL_C_CHAR) or UTF-16 (SQL_C_WCHAR), cut between
// characters when too small.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <string>

#include "platform/odbc/diagnostics.h"
#include "platform/oradb/engine.h"

namespace odbc {

// The value as text (empty for null).
std::string textOf(const oradb::Value& value);

// An application's buffer for one value: SQLBindCol, SQLGetData.
struct Target {
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLPOINTER buffer = nullptr;
  SQLLEN bufferLength = 0;
  SQLLEN* indicator = nullptr;
};

// Writes `value` of a column of `columnType` into `target`. For text and
// binary targets `offset` counts the bytes of the value's text that
// earlier calls returned and moves on; once everything has been returned,
// the call gives SQL_NO_DATA. Returns SQL_SUCCESS_WITH_INFO with 01004
// (truncated text) or 01S07 (fraction dropped) in `diag`; throws
// DriverError for a value that does not fit or convert (22003, 22018,
// 07006, 22002, HY003).
SQLRETURN writeValue(const oradb::ValueView& view, SQLSMALLINT columnType, const Target& target, std::size_t& offset,
                     Diagnostics& diag);

// An application's parameter: SQLBindParameter.
struct Parameter {
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;  // tells how to read text: as a number, a date or text
  SQLPOINTER buffer = nullptr;
  SQLLEN bufferLength = 0;
  SQLLEN* indicator = nullptr;
};

// The value the parameter holds now. Text meant for a numeric or date SQL
// type becomes a number or a date; the fraction of a second is dropped, as
// an Oracle DATE holds whole seconds. Throws DriverError (22018, 22007,
// 22008, HY003, HYC00 for data supplied at execution).
oradb::Value parameterValue(const Parameter& parameter);

// The C type SQL_C_DEFAULT stands for with a column of `sqlType`.
SQLSMALLINT defaultCType(SQLSMALLINT sqlType);

// Whether the bytes are well-formed UTF-8.
bool isUtf8(const std::string& text);

// Throws DriverError 22021 when `text` is not UTF-8: the driver's narrow
// calls take UTF-8 only, and text in another encoding would be stored as
// bytes no reader can decode.
void requireUtf8(const std::string& text, const char* what);

// UTF-8 and UTF-16 (code units in the machine's order) of the same text;
// invalid sequences become U+FFFD.
std::u16string utf16Of(const std::string& utf8);
std::string utf8Of(const std::u16string& utf16);

}  // namespace odbc
