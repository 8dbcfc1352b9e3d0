// The driver's handles: environment, connection and statement. A handle is
// valid from its allocation to its release; every entry point looks it up
// in the registry first, so a null, freed or foreign pointer, or a handle of
// the wrong kind, gives SQL_INVALID_HANDLE instead of a crash.
//
// A connection holds one engine session. Calls on a connection and on its
// statements are serialised by the connection's mutex; different
// connections run in parallel, as the engine's sessions do.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/odbc/columns.h"
#include "platform/odbc/connect_string.h"
#include "platform/odbc/convert.h"
#include "platform/odbc/diagnostics.h"
#include "platform/odbc/statement_text.h"
#include "platform/oradb/engine.h"

namespace odbc {

struct Handle {
  explicit Handle(SQLSMALLINT handleType) : type(handleType) {}
  virtual ~Handle() = default;
  const SQLSMALLINT type;
  Diagnostics diag;
  SQLRETURN lastReturn = SQL_SUCCESS;  // what the last call on the handle returned
};

// The handle behind `handle` when it is a live one of `type`, else null.
Handle* findHandle(SQLHANDLE handle, SQLSMALLINT type);
void registerHandle(Handle* handle);
void unregisterHandle(Handle* handle);

class Connection;

class Environment : public Handle {
 public:
  Environment() : Handle(SQL_HANDLE_ENV) {}
  SQLINTEGER odbcVersion = SQL_OV_ODBC3;
  std::mutex mutex;  // guards `connections`
  std::vector<Connection*> connections;
};

class Statement;

class Connection : public Handle {
 public:
  explicit Connection(Environment& env) : Handle(SQL_HANDLE_DBC), environment(env) {}

  Environment& environment;
  std::recursive_mutex mutex;
  std::vector<Statement*> statements;

  // Logs on to the database the attributes name (ORA-12154 when it does not
  // exist, ORA-01017 for a wrong user or password). Returns the completed
  // connection string. 08002 when already connected.
  std::string connect(ConnectAttributes attributes);
  // 25000 while a transaction of a manual-commit connection is open.
  void disconnect();
  bool connected() const { return session_ != nullptr; }
  // 08003 when not connected.
  oradb::Session& session();

  bool autocommit() const { return autocommit_; }
  // Turning automatic commit on commits what is open.
  void setAutocommit(bool on);
  // With automatic commit off, a statement that writes opens a transaction
  // that lasts until endTransaction (or a COMMIT or ROLLBACK statement).
  void beforeExecute(StatementKind kind);
  void afterExecute(StatementKind kind);
  void endTransaction(bool commit);

  const std::string& dataSource() const { return dataSource_; }
  const std::string& database() const { return database_; }
  const std::string& user() const { return user_; }

 private:
  std::unique_ptr<oradb::Session> session_;
  bool autocommit_ = true;
  bool inTransaction_ = false;
  std::string dataSource_;
  std::string database_;
  std::string user_;
};

// The rows a statement delivers: an engine query, or a result the driver
// builds itself for a catalog function.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual const std::vector<ColumnDescription>& columns() const = 0;
  // Moves to the next row; false past the last. Engine errors are OraError.
  virtual bool next() = 0;
  // A value of the current row, read in place (valid until the cursor
  // moves).
  virtual oradb::ValueView view(int index) const = 0;
};

// A cursor over rows held in memory.
std::unique_ptr<Cursor> rowsCursor(std::vector<ColumnDescription> columns,
                                   std::vector<std::vector<oradb::Value>> rows);

class Statement : public Handle {
 public:
  explicit Statement(Connection& c) : Handle(SQL_HANDLE_STMT), connection(c) {}

  Connection& connection;

  // SQLPrepare: engine errors of the text are raised here.
  void prepare(const std::string& sql);
  // SQLExecute: binds the parameters and runs; SQL_NO_DATA for an UPDATE
  // or DELETE that changed no row.
  SQLRETURN execute();
  // A result the driver built (catalog functions) as the open cursor.
  void openResult(std::unique_ptr<Cursor> cursor);
  SQLRETURN fetch();
  SQLRETURN getData(SQLUSMALLINT column, const Target& target);
  // SQLCloseCursor (24000 without an open cursor) and SQLFreeStmt(SQL_CLOSE).
  void closeCursor(bool mustBeOpen);
  bool hasCursor() const { return cursor_ != nullptr; }

  // Result columns of the open cursor or of the prepared statement.
  SQLSMALLINT columnCount() const;
  // 07009 for a number outside 1..columnCount().
  const ColumnDescription& column(SQLUSMALLINT number) const;
  // 07009 for column 0 (bookmarks) and HY003 for an unknown C type.
  void bindColumn(SQLUSMALLINT number, const Target& target);
  void unbindColumns() { bound_.clear(); }

  // HY010 before SQLPrepare.
  SQLSMALLINT parameterCount() const;
  void bindParameter(SQLUSMALLINT number, SQLSMALLINT ioType, const Parameter& parameter);
  void resetParameters() { parameters_.clear(); }

  SQLLEN rowCount() const { return rowCount_; }

  // Statement attributes the driver honours.
  SQLULEN maxRows = 0;
  SQLULEN* rowsFetched = nullptr;
  SQLUSMALLINT* rowStatus = nullptr;
  SQLULEN* paramsProcessed = nullptr;
  SQLUSMALLINT* paramStatus = nullptr;

 private:
  oradb::Statement& engineStatement();
  SQLRETURN fillBoundColumns();

  std::string sql_;
  StatementKind kind_ = StatementKind::Other;
  bool prepared_ = false;
  bool executed_ = false;
  std::unique_ptr<oradb::Statement> engine_;
  std::vector<ColumnDescription> columns_;
  std::vector<std::string> parameterNames_;
  std::map<SQLUSMALLINT, Parameter> parameters_;
  std::map<SQLUSMALLINT, Target> bound_;
  std::unique_ptr<Cursor> cursor_;
  bool onRow_ = false;
  SQLULEN rowsReturned_ = 0;
  SQLLEN rowCount_ = -1;
  SQLUSMALLINT dataColumn_ = 0;
  std::size_t dataOffset_ = 0;
};

}  // namespace odbc
