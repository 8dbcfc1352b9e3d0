#include "platform/odbc/handles.h"

namespace odbc {
namespace {

// An engine query as the statement's cursor. The engine statement belongs
// to the ODBC statement; the cursor only reads it.
class EngineCursor : public Cursor {
 public:
  EngineCursor(oradb::Statement& statement, const std::vector<ColumnDescription>& columns)
      : statement_(statement), columns_(columns) {}
  const std::vector<ColumnDescription>& columns() const override { return columns_; }
  bool next() override { return statement_.next(); }
  oradb::ValueView view(int index) const override { return statement_.view(index); }

 private:
  oradb::Statement& statement_;
  const std::vector<ColumnDescription>& columns_;
};

bool isSupportedCType(SQLSMALLINT t) {
  switch (t) {
    case SQL_C_CHAR: case SQL_C_WCHAR: case SQL_C_BINARY: case SQL_C_DEFAULT:
    case SQL_C_STINYINT: case SQL_C_TINYINT: case SQL_C_UTINYINT: case SQL_C_BIT:
    case SQL_C_SSHORT: case SQL_C_SHORT: case SQL_C_USHORT:
    case SQL_C_SLONG: case SQL_C_LONG: case SQL_C_ULONG:
    case SQL_C_SBIGINT: case SQL_C_UBIGINT:
    case SQL_C_DOUBLE: case SQL_C_FLOAT: case SQL_C_NUMERIC:
    case SQL_C_TYPE_TIMESTAMP: case SQL_C_TIMESTAMP: case SQL_C_TYPE_DATE: case SQL_C_DATE:
    case SQL_C_TYPE_TIME: case SQL_C_TIME: return true;
    default: return false;
  }
}

// Errors are thrown; what is left to combine is success with or without information.
SQLRETURN worst(SQLRETURN a, SQLRETURN b) {
  return a == SQL_SUCCESS_WITH_INFO || b == SQL_SUCCESS_WITH_INFO ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

}  // namespace

void Statement::prepare(const std::string& sql) {
  if (cursor_) throw DriverError("24000", "Invalid cursor state");
  prepared_ = executed_ = false;
  engine_.reset();
  columns_.clear();
  requireUtf8(sql, "the statement's text");
  sql_ = numberMarkers(sql);
  kind_ = kindOf(sql_);
  engine_ = connection.session().prepare(sql_);
  for (int i = 0; i < engine_->columnCount(); ++i) {
    const oradb::ColumnInfo& c = engine_->column(i);
    columns_.push_back(describeOracleType(c.name, c.declaredType));
  }
  parameterNames_ = engine_->parameterNames();
  rowCount_ = -1;
  prepared_ = true;
}

oradb::Statement& Statement::engineStatement() {
  // A closed cursor released its engine statement; the same text is
  // prepared again (the session keeps its translation).
  if (!engine_) engine_ = connection.session().prepare(sql_);
  return *engine_;
}

SQLRETURN Statement::execute() {
  if (!prepared_) throw DriverError("HY010", "Function sequence error: no statement prepared");
  if (cursor_) throw DriverError("24000", "Invalid cursor state: the statement's cursor is still open");
  oradb::Statement& engine = engineStatement();
  for (std::size_t i = 0; i < parameterNames_.size(); ++i) {
    const auto p = parameters_.find(static_cast<SQLUSMALLINT>(i + 1));
    if (p == parameters_.end()) throw DriverError("07002", "COUNT field incorrect: parameter " + std::to_string(i + 1) + " is not bound");
    engine.bind(parameterNames_[i], parameterValue(p->second));
  }
  connection.beforeExecute(kind_);
  executed_ = false;
  rowCount_ = -1;
  engine.execute();
  connection.afterExecute(kind_);
  executed_ = true;
  if (paramsProcessed != nullptr) *paramsProcessed = 1;
  if (paramStatus != nullptr) *paramStatus = SQL_PARAM_SUCCESS;
  if (engine.isQuery()) {
    openResult(std::make_unique<EngineCursor>(engine, columns_));
    return SQL_SUCCESS;
  }
  if (kind_ == StatementKind::Insert || kind_ == StatementKind::Update) {
    rowCount_ = static_cast<SQLLEN>(engine.rowsAffected());
    if (kind_ == StatementKind::Update && rowCount_ == 0) return SQL_NO_DATA;
  }
  return SQL_SUCCESS;
}

void Statement::openResult(std::unique_ptr<Cursor> cursor) {
  if (cursor_) throw DriverError("24000", "Invalid cursor state");
  cursor_ = std::move(cursor);
  executed_ = true;
  onRow_ = false;
  rowsReturned_ = 0;
  rowCount_ = -1;
  dataColumn_ = 0;
}

void Statement::closeCursor(bool mustBeOpen) {
  if (!cursor_) {
    if (mustBeOpen) throw DriverError("24000", "Invalid cursor state: no cursor is open");
    return;
  }
  cursor_.reset();
  onRow_ = false;
  executed_ = false;
  // Releasing the engine statement ends its read of the database.
  engine_.reset();
}

SQLRETURN Statement::fetch() {
  if (!cursor_) {
    if (!executed_) throw DriverError("HY010", "Function sequence error: the statement has not been executed");
    throw DriverError("24000", "Invalid cursor state: the statement has no result");
  }
  dataColumn_ = 0;
  dataOffset_ = 0;
  if (rowsFetched != nullptr) *rowsFetched = 0;
  if (maxRows != 0 && rowsReturned_ >= maxRows) {
    onRow_ = false;
    return SQL_NO_DATA;
  }
  onRow_ = false;
  onRow_ = cursor_->next();
  if (!onRow_) return SQL_NO_DATA;
  ++rowsReturned_;
  if (rowsFetched != nullptr) *rowsFetched = 1;
  SQLRETURN rc = SQL_ERROR;
  try {
    rc = fillBoundColumns();
  } catch (...) {
    if (rowStatus != nullptr) *rowStatus = SQL_ROW_ERROR;
    throw;
  }
  if (rowStatus != nullptr) *rowStatus = rc == SQL_SUCCESS ? SQL_ROW_SUCCESS : SQL_ROW_SUCCESS_WITH_INFO;
  return rc;
}

SQLRETURN Statement::fillBoundColumns() {
  SQLRETURN rc = SQL_SUCCESS;
  const std::vector<ColumnDescription>& columns = cursor_->columns();
  for (const auto& [number, target] : bound_) {
    // column() raises the error of a column the result does not have.
    const ColumnDescription& c = number <= columns.size() ? columns[number - 1u] : column(number);
    std::size_t offset = 0;
    rc = worst(rc, writeValue(cursor_->view(number - 1), c.sqlType, target, offset, diag));
  }
  return rc;
}

SQLRETURN Statement::getData(SQLUSMALLINT number, const Target& target) {
  if (!cursor_ || !onRow_) throw DriverError("24000", "Invalid cursor state: no current row");
  const ColumnDescription& c = column(number);
  if (!isSupportedCType(target.cType)) throw DriverError("HY003", "Program type out of range");
  if (number != dataColumn_) {
    dataColumn_ = number;
    dataOffset_ = 0;
  }
  return writeValue(cursor_->view(number - 1), c.sqlType, target, dataOffset_, diag);
}

SQLSMALLINT Statement::columnCount() const {
  return static_cast<SQLSMALLINT>(cursor_ ? cursor_->columns().size() : columns_.size());
}

const ColumnDescription& Statement::column(SQLUSMALLINT number) const {
  const std::vector<ColumnDescription>& columns = cursor_ ? cursor_->columns() : columns_;
  if (number < 1 || number > columns.size()) throw DriverError("07009", "Invalid descriptor index " + std::to_string(number));
  return columns[number - 1u];
}

void Statement::bindColumn(SQLUSMALLINT number, const Target& target) {
  if (number < 1) throw DriverError("07009", "Invalid descriptor index 0: bookmarks are not supported");
  if (target.buffer == nullptr && target.indicator == nullptr) {
    bound_.erase(number);
    return;
  }
  if (!isSupportedCType(target.cType)) throw DriverError("HY003", "Program type out of range");
  if (target.bufferLength < 0) throw DriverError("HY090", "Invalid string or buffer length");
  bound_[number] = target;
}

SQLSMALLINT Statement::parameterCount() const {
  if (!prepared_) throw DriverError("HY010", "Function sequence error: no statement prepared");
  return static_cast<SQLSMALLINT>(parameterNames_.size());
}

void Statement::bindParameter(SQLUSMALLINT number, SQLSMALLINT ioType, const Parameter& parameter) {
  if (number < 1) throw DriverError("07009", "Invalid descriptor index 0");
  if (ioType != SQL_PARAM_INPUT) throw DriverError("HYC00", "Optional feature not implemented: output parameters");
  if (!isSupportedCType(parameter.cType) || parameter.cType == SQL_C_BINARY || parameter.cType == SQL_C_TYPE_TIME ||
      parameter.cType == SQL_C_TIME) {
    throw DriverError("HY003", "Program type out of range");
  }
  parameters_[number] = parameter;
}

}  // namespace odbc
