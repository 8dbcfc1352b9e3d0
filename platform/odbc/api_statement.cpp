// ODBC entry points of statements: preparing and running, parameters,
// result columns, fetching, statement attributes and the catalog functions.

#include "platform/odbc/api_support.h"
#include "platform/odbc/catalog.h"

using namespace odbc;

namespace {

Name nameArgument(const SQLCHAR* text, SQLSMALLINT length) {
  if (text == nullptr) return std::nullopt;
  return argument(text, length);
}

// SQLColAttribute's numeric fields of a column; nullopt for a text field.
std::optional<SQLLEN> numericField(const ColumnDescription& c, SQLUSMALLINT field, SQLINTEGER odbcVersion) {
  switch (field) {
    case SQL_DESC_TYPE:
      return c.sqlType == SQL_TYPE_TIMESTAMP ? SQL_DATETIME : c.sqlType;
    case SQL_DESC_CONCISE_TYPE: return typeForVersion(c.sqlType, odbcVersion);
    case SQL_DESC_DATETIME_INTERVAL_CODE: return c.sqlType == SQL_TYPE_TIMESTAMP ? SQL_CODE_TIMESTAMP : 0;
    case SQL_DESC_LENGTH:
    case SQL_COLUMN_LENGTH: return static_cast<SQLLEN>(c.size);
    case SQL_DESC_PRECISION:
    case SQL_COLUMN_PRECISION:
      // A datetime's precision is the digits of its fraction of a second.
      return c.sqlType == SQL_TYPE_TIMESTAMP ? c.scale : static_cast<SQLLEN>(c.size);
    case SQL_DESC_SCALE:
    case SQL_COLUMN_SCALE: return c.scale;
    case SQL_DESC_DISPLAY_SIZE: return displaySize(c);
    case SQL_DESC_OCTET_LENGTH: return octetLength(c);
    case SQL_DESC_NULLABLE:
    case SQL_COLUMN_NULLABLE: return c.nullable;
    case SQL_DESC_NUM_PREC_RADIX: return isCharacter(c.sqlType) || c.sqlType == SQL_TYPE_TIMESTAMP ? 0 : 10;
    case SQL_DESC_UNSIGNED: return isCharacter(c.sqlType) || c.sqlType == SQL_TYPE_TIMESTAMP ? SQL_TRUE : SQL_FALSE;
    case SQL_DESC_FIXED_PREC_SCALE: return SQL_FALSE;
    case SQL_DESC_AUTO_UNIQUE_VALUE: return SQL_FALSE;
    case SQL_DESC_CASE_SENSITIVE: return isCharacter(c.sqlType) ? SQL_TRUE : SQL_FALSE;
    case SQL_DESC_SEARCHABLE: return SQL_PRED_SEARCHABLE;
    case SQL_DESC_UPDATABLE: return SQL_ATTR_READONLY;
    case SQL_DESC_UNNAMED: return c.name.empty() ? SQL_UNNAMED : SQL_NAMED;
    default: return std::nullopt;
  }
}

std::optional<std::string> textField(const ColumnDescription& c, SQLUSMALLINT field) {
  switch (field) {
    case SQL_DESC_NAME:
    case SQL_DESC_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
    case SQL_COLUMN_NAME: return c.name;
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME: return c.typeName;
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_CATALOG_NAME: return std::string();
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX: return std::string(isCharacter(c.sqlType) ? "'" : "");
    default: return std::nullopt;
  }
}

SQLRETURN setStatementAttribute(Statement& s, SQLINTEGER attribute, SQLPOINTER value) {
  const SQLULEN v = integerAttribute(value);
  const auto onlyValue = [&](SQLULEN supported, const char* what) -> SQLRETURN {
    if (v == supported) return SQL_SUCCESS;
    s.diag.add(DriverError("01S02", std::string("Option value changed: ") + what));
    return SQL_SUCCESS_WITH_INFO;
  };
  const auto required = [&](SQLULEN supported) -> SQLRETURN {
    if (v == supported) return SQL_SUCCESS;
    throw DriverError("HYC00", "Optional feature not implemented: statement attribute " + std::to_string(attribute));
  };
  switch (attribute) {
    case SQL_ATTR_MAX_ROWS: s.maxRows = v; return SQL_SUCCESS;
    case SQL_ATTR_ROWS_FETCHED_PTR: s.rowsFetched = static_cast<SQLULEN*>(value); return SQL_SUCCESS;
    case SQL_ATTR_ROW_STATUS_PTR: s.rowStatus = static_cast<SQLUSMALLINT*>(value); return SQL_SUCCESS;
    case SQL_ATTR_PARAMS_PROCESSED_PTR: s.paramsProcessed = static_cast<SQLULEN*>(value); return SQL_SUCCESS;
    case SQL_ATTR_PARAM_STATUS_PTR: s.paramStatus = static_cast<SQLUSMALLINT*>(value); return SQL_SUCCESS;
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE: return onlyValue(1, "rows are fetched one at a time");
    case SQL_ATTR_QUERY_TIMEOUT: return onlyValue(0, "statements wait as the database's busy timeout says");
    case SQL_ATTR_CURSOR_TYPE: return onlyValue(SQL_CURSOR_FORWARD_ONLY, "cursors are forward-only");
    case SQL_ATTR_CONCURRENCY: return onlyValue(SQL_CONCUR_READ_ONLY, "cursors are read-only");
    case SQL_ATTR_MAX_LENGTH: return onlyValue(0, "values are returned whole");
    case SQL_ATTR_NOSCAN: return SQL_SUCCESS;  // the driver does not rewrite escape sequences
    case SQL_ATTR_PARAMSET_SIZE: return required(1);
    case SQL_ATTR_ROW_BIND_TYPE: return required(SQL_BIND_BY_COLUMN);
    case SQL_ATTR_PARAM_BIND_TYPE: return required(SQL_PARAM_BIND_BY_COLUMN);
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
    case SQL_ATTR_USE_BOOKMARKS:
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_METADATA_ID:
    case SQL_ATTR_ENABLE_AUTO_IPD: return required(0);
    case SQL_ATTR_CURSOR_SCROLLABLE: return required(SQL_NONSCROLLABLE);
    case SQL_ATTR_RETRIEVE_DATA: return required(SQL_RD_ON);
    case SQL_ATTR_CURSOR_SENSITIVITY:
      if (v == SQL_UNSPECIFIED) return SQL_SUCCESS;
      return required(SQL_INSENSITIVE);
    default: unknownAttribute(attribute);
  }
}

SQLRETURN getStatementAttribute(Statement& s, SQLINTEGER attribute, SQLPOINTER value) {
  SQLULEN v = 0;
  switch (attribute) {
    case SQL_ATTR_MAX_ROWS: v = s.maxRows; break;
    case SQL_ATTR_ROWS_FETCHED_PTR: v = reinterpret_cast<SQLULEN>(s.rowsFetched); break;
    case SQL_ATTR_ROW_STATUS_PTR: v = reinterpret_cast<SQLULEN>(s.rowStatus); break;
    case SQL_ATTR_PARAMS_PROCESSED_PTR: v = reinterpret_cast<SQLULEN>(s.paramsProcessed); break;
    case SQL_ATTR_PARAM_STATUS_PTR: v = reinterpret_cast<SQLULEN>(s.paramStatus); break;
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE:
    case SQL_ATTR_PARAMSET_SIZE: v = 1; break;
    case SQL_ATTR_CURSOR_TYPE: v = SQL_CURSOR_FORWARD_ONLY; break;
    case SQL_ATTR_CONCURRENCY: v = SQL_CONCUR_READ_ONLY; break;
    case SQL_ATTR_CURSOR_SCROLLABLE: v = SQL_NONSCROLLABLE; break;
    case SQL_ATTR_CURSOR_SENSITIVITY: v = SQL_INSENSITIVE; break;
    case SQL_ATTR_RETRIEVE_DATA: v = SQL_RD_ON; break;
    case SQL_ATTR_ROW_BIND_TYPE: v = SQL_BIND_BY_COLUMN; break;
    case SQL_ATTR_PARAM_BIND_TYPE: v = SQL_PARAM_BIND_BY_COLUMN; break;
    case SQL_ATTR_QUERY_TIMEOUT:
    case SQL_ATTR_MAX_LENGTH:
    case SQL_ATTR_NOSCAN:
    case SQL_ATTR_USE_BOOKMARKS:
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_METADATA_ID:
    case SQL_ATTR_ENABLE_AUTO_IPD:
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
    case SQL_ATTR_ROW_NUMBER: v = 0; break;
    case SQL_ATTR_APP_ROW_DESC:
    case SQL_ATTR_APP_PARAM_DESC:
    case SQL_ATTR_IMP_ROW_DESC:
    case SQL_ATTR_IMP_PARAM_DESC: throw DriverError("HYC00", "Optional feature not implemented: descriptors");
    default: unknownAttribute(attribute);
  }
  if (value != nullptr) *static_cast<SQLULEN*>(value) = v;
  return SQL_SUCCESS;
}

template <typename Make>
SQLRETURN catalogResult(SQLHSTMT h, Make&& make) {
  return onStatement(h, [&](Statement& s) -> SQLRETURN {
    if (s.hasCursor()) throw DriverError("24000", "Invalid cursor state");
    s.openResult(make(s));
    return SQL_SUCCESS;
  });
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLPrepare(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    if (StatementText == nullptr) throw DriverError("HY009", "Invalid use of null pointer");
    s.prepare(argument(StatementText, TextLength));
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT StatementHandle) {
  return onStatement(StatementHandle, [&](Statement& s) { return s.execute(); });
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    if (StatementText == nullptr) throw DriverError("HY009", "Invalid use of null pointer");
    s.prepare(argument(StatementText, TextLength));
    return s.execute();
  });
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT hstmt, SQLUSMALLINT ipar, SQLSMALLINT fParamType, SQLSMALLINT fCType,
                                   SQLSMALLINT fSqlType, SQLULEN cbColDef, SQLSMALLINT ibScale, SQLPOINTER rgbValue,
                                   SQLLEN cbValueMax, SQLLEN* pcbValue) {
  return onStatement(hstmt, [&](Statement& s) -> SQLRETURN {
    s.bindParameter(ipar, fParamType, Parameter{fCType, fSqlType, rgbValue, cbValueMax, pcbValue});
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT hstmt, SQLSMALLINT* pcpar) {
  return onStatement(hstmt, [&](Statement& s) -> SQLRETURN {
    const SQLSMALLINT n = s.parameterCount();
    if (pcpar != nullptr) *pcpar = n;
    return SQL_SUCCESS;
  });
}

// The engine does not type its bind variables; like Oracle's drivers, the
// driver describes each as text of up to 4000 characters.
SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT hstmt, SQLUSMALLINT ipar, SQLSMALLINT* pfSqlType, SQLULEN* pcbParamDef,
                                   SQLSMALLINT* pibScale, SQLSMALLINT* pfNullable) {
  return onStatement(hstmt, [&](Statement& s) -> SQLRETURN {
    if (ipar < 1 || ipar > s.parameterCount()) throw DriverError("07009", "Invalid descriptor index " + std::to_string(ipar));
    if (pfSqlType != nullptr) *pfSqlType = SQL_VARCHAR;
    if (pcbParamDef != nullptr) *pcbParamDef = 4000;
    if (pibScale != nullptr) *pibScale = 0;
    if (pfNullable != nullptr) *pfNullable = SQL_NULLABLE;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCount) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    if (ColumnCount != nullptr) *ColumnCount = s.columnCount();
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLCHAR* ColumnName,
                                 SQLSMALLINT BufferLength, SQLSMALLINT* NameLength, SQLSMALLINT* DataType,
                                 SQLULEN* ColumnSize, SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    const ColumnDescription& c = s.column(ColumnNumber);
    if (DataType != nullptr) *DataType = typeForVersion(c.sqlType, s.connection.environment.odbcVersion);
    if (ColumnSize != nullptr) *ColumnSize = c.size;
    if (DecimalDigits != nullptr) *DecimalDigits = c.scale;
    if (Nullable != nullptr) *Nullable = c.nullable;
    return putText(c.name, ColumnName, BufferLength, NameLength, s.diag);
  });
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLUSMALLINT FieldIdentifier,
                                  SQLPOINTER CharacterAttribute, SQLSMALLINT BufferLength, SQLSMALLINT* StringLength,
                                  SQLLEN* NumericAttribute) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    if (FieldIdentifier == SQL_DESC_COUNT || FieldIdentifier == SQL_COLUMN_COUNT) {
      if (NumericAttribute != nullptr) *NumericAttribute = s.columnCount();
      return SQL_SUCCESS;
    }
    const ColumnDescription& c = s.column(ColumnNumber);
    if (auto n = numericField(c, FieldIdentifier, s.connection.environment.odbcVersion)) {
      if (NumericAttribute != nullptr) *NumericAttribute = *n;
      return SQL_SUCCESS;
    }
    if (auto t = textField(c, FieldIdentifier)) return putText(*t, CharacterAttribute, BufferLength, StringLength, s.diag);
    throw DriverError("HY091", "Invalid descriptor field identifier " + std::to_string(FieldIdentifier));
  });
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle) {
  return onStatement(StatementHandle, [&](Statement& s) { return s.fetch(); });
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT StatementHandle, SQLSMALLINT FetchOrientation, SQLLEN FetchOffset) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    if (FetchOrientation != SQL_FETCH_NEXT) throw DriverError("HY106", "Fetch type out of range: cursors are forward-only");
    return s.fetch();
  });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    if (BufferLength < 0) throw DriverError("HY090", "Invalid string or buffer length");
    return s.getData(ColumnNumber, Target{TargetType, TargetValue, BufferLength, StrLen_or_Ind});
  });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    s.bindColumn(ColumnNumber, Target{TargetType, TargetValue, BufferLength, StrLen_or_Ind});
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN* RowCount) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    if (RowCount != nullptr) *RowCount = s.rowCount();
    return SQL_SUCCESS;
  });
}

// A statement has one result at most: the next one never exists.
SQLRETURN SQL_API SQLMoreResults(SQLHSTMT hstmt) {
  return onStatement(hstmt, [&](Statement& s) -> SQLRETURN {
    s.closeCursor(false);
    return SQL_NO_DATA;
  });
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option) {
  if (Option == SQL_DROP) return releaseHandle(SQL_HANDLE_STMT, StatementHandle);
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    switch (Option) {
      case SQL_CLOSE: s.closeCursor(false); break;
      case SQL_UNBIND: s.unbindColumns(); break;
      case SQL_RESET_PARAMS: s.resetParameters(); break;
      default: unknownAttribute(Option);
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle) {
  return onStatement(StatementHandle, [&](Statement& s) -> SQLRETURN {
    s.closeCursor(true);
    return SQL_SUCCESS;
  });
}

// Every call runs to its end before it returns; there is nothing running
// that a cancel could stop, so it has no effect (as ODBC says for that case).
SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle) {
  return findHandle(StatementHandle, SQL_HANDLE_STMT) == nullptr ? SQL_INVALID_HANDLE : SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                 SQLINTEGER StringLength) {
  return onStatement(StatementHandle, [&](Statement& s) { return setStatementAttribute(s, Attribute, Value); });
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                 SQLINTEGER BufferLength, SQLINTEGER* StringLength) {
  return onStatement(StatementHandle, [&](Statement& s) { return getStatementAttribute(s, Attribute, Value); });
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType) {
  return catalogResult(StatementHandle,
                       [&](Statement& s) { return typeInfo(DataType, s.connection.environment.odbcVersion); });
}

SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                            SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3,
                            SQLCHAR* TableType, SQLSMALLINT NameLength4) {
  return catalogResult(StatementHandle, [&](Statement& s) {
    return tables(s.connection.session(), nameArgument(CatalogName, NameLength1), nameArgument(SchemaName, NameLength2),
                  nameArgument(TableName, NameLength3), nameArgument(TableType, NameLength4));
  });
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                             SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3,
                             SQLCHAR* ColumnName, SQLSMALLINT NameLength4) {
  return catalogResult(StatementHandle, [&](Statement& s) {
    return columns(s.connection.session(), nameArgument(CatalogName, NameLength1), nameArgument(SchemaName, NameLength2),
                   nameArgument(TableName, NameLength3), nameArgument(ColumnName, NameLength4),
                   s.connection.environment.odbcVersion);
  });
}

}  // extern "C"
