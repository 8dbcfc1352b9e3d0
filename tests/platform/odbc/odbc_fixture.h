// What the driver's tests share: the driver registered through private
// odbcinst.ini and odbc.ini files in a temporary folder (ODBCSYSINI and
// ODBCINI point there, so nothing system-wide is touched), two stand-in
// databases (the ERP demo behind DSN "erp", and a small one of every column
// type behind DSN "types"), and handles that free themselves.
#pragma once

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace odbc::test {

// The world of the tests, made once per process on first use.
struct World {
  std::string folder;
  std::string erpDatabase;    // createDatabase + loadDemo
  std::string typesDatabase;  // table APP.TIPOS, sequence APP.SQ_TESTE, user TESTER
  std::string erpConnect;     // DRIVER=...;DBQ=...;UID=...;PWD=...
  std::string typesConnect;
};
const World& world();

inline constexpr char kTypesUser[] = "TESTER";
inline constexpr char kTypesPassword[] = "Segredo1";

// "SQLSTATE native message" of every diagnostic record of the handle.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle);
// The first record's SQLSTATE and native error.
std::string sqlstate(SQLSMALLINT type, SQLHANDLE handle);
SQLINTEGER nativeError(SQLSMALLINT type, SQLHANDLE handle);

class Environment {
 public:
  Environment();
  ~Environment();
  SQLHENV get() const { return env_; }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
};

class Connection {
 public:
  explicit Connection(const Environment& env);
  ~Connection();
  SQLHDBC get() const { return dbc_; }
  // SQLDriverConnect; the return code.
  SQLRETURN open(const std::string& connectString);
  std::string errors() const { return diagnostics(SQL_HANDLE_DBC, dbc_); }

 private:
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
};

class Statement {
 public:
  explicit Statement(const Connection& c);
  ~Statement();
  SQLHSTMT get() const { return stmt_; }
  SQLRETURN execDirect(const std::string& sql);
  // Every remaining row, each value as text ("NULL" for null) joined by "|".
  std::vector<std::string> rows();
  // Runs `sql` and expects success; the diagnostics otherwise.
  void run(const std::string& sql);
  std::string errors() const { return diagnostics(SQL_HANDLE_STMT, stmt_); }

 private:
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// A connection of its own environment to the types database (or the ERP
// demo with its role enabled).
struct Session {
  Environment env;
  Connection connection{env};
  explicit Session(const std::string& connectString);
};

// The text of column `column` of the current row (SQLGetData, SQL_C_CHAR).
std::string textOf(SQLHSTMT stmt, SQLUSMALLINT column);

// Output and exit status of a shell command.
struct CommandResult {
  std::string output;
  int status = -1;
};
CommandResult runCommand(const std::string& command);

}  // namespace odbc::test
