#include "odbc_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "erp/credentials.h"
#include "erp/schema.h"
#include "platform/oradb/engine.h"

namespace odbc::test {
namespace {

void createTypesDatabase(const std::string& path) {
  oradb::Session::createDatabase(path);
  auto owner = oradb::Session::openAsOwner(path);
  owner->execute(
      "create table app.tipos (id number(9) not null, valor number(15,4), duplo number, quando date, "
      "texto varchar2(4000), sigla char(3), primary key (id))");
  owner->execute("create sequence app.sq_teste");
  owner->execute(std::string("create user ") + kTypesUser + " identified by " + kTypesPassword);
  owner->execute(std::string("grant select, insert, update, delete on app.tipos to ") + kTypesUser);
  owner->execute(std::string("grant select on app.sq_teste to ") + kTypesUser);
}

World makeWorld() {
  World w;
  std::string pattern = (std::filesystem::temp_directory_path() / "odbc-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  w.folder = pattern;
  w.erpDatabase = w.folder + "/erp.db";
  w.typesDatabase = w.folder + "/types.db";
  erp::createDatabase(w.erpDatabase);
  erp::loadDemo(w.erpDatabase);
  createTypesDatabase(w.typesDatabase);
  std::ofstream(w.folder + "/odbcinst.ini") << "[OraDB]\nDescription = stand-in database\nDriver = "
                                             << CORVANTA_ERPODBC << "\n";
  std::ofstream(w.folder + "/odbc.ini") << "[erp]\nDriver = OraDB\nDBQ = " << w.erpDatabase << "\n\n"
                                        << "[types]\nDriver = OraDB\nDBQ = " << w.typesDatabase << "\nUID = "
                                        << kTypesUser << "\nPWD = " << kTypesPassword << "\n";
  setenv("ODBCSYSINI", w.folder.c_str(), 1);
  setenv("ODBCINI", (w.folder + "/odbc.ini").c_str(), 1);
  w.erpConnect = "DRIVER=OraDB;DBQ=" + w.erpDatabase + ";UID=" + erp::kServiceUser + ";PWD=" + erp::kServicePassword;
  w.typesConnect = "DRIVER=OraDB;DBQ=" + w.typesDatabase + ";UID=" + kTypesUser + ";PWD=" + kTypesPassword;
  return w;
}

// Removes the world's folder when the process ends.
struct WorldHolder {
  World world = makeWorld();
  ~WorldHolder() {
    std::error_code ignored;
    std::filesystem::remove_all(world.folder, ignored);
  }
};

}  // namespace

const World& world() {
  static WorldHolder holder;
  return holder.world;
}

std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string out;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length))) break;
    out += std::string(reinterpret_cast<char*>(state)) + " " + std::to_string(native) + " " +
           reinterpret_cast<char*>(message) + "\n";
  }
  return out;
}

std::string sqlstate(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, nullptr, 0, nullptr);
  return reinterpret_cast<char*>(state);
}

SQLINTEGER nativeError(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, nullptr, 0, nullptr);
  return native;
}

Environment::Environment() {
  world();
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) throw std::runtime_error("no environment");
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

Environment::~Environment() { SQLFreeHandle(SQL_HANDLE_ENV, env_); }

Connection::Connection(const Environment& env) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.get(), &dbc_))) throw std::runtime_error("no connection");
}

Connection::~Connection() {
  if (connected_) {
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

SQLRETURN Connection::open(const std::string& connectString) {
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectString.c_str())),
                                        SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  connected_ = SQL_SUCCEEDED(rc);
  return rc;
}

Statement::Statement(const Connection& c) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c.get(), &stmt_))) throw std::runtime_error("no statement");
}

Statement::~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }

SQLRETURN Statement::execDirect(const std::string& sql) {
  return SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
}

void Statement::run(const std::string& sql) {
  const SQLRETURN rc = execDirect(sql);
  EXPECT_TRUE(SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) << sql << "\n" << errors();
  SQLFreeStmt(stmt_, SQL_CLOSE);
}

std::string textOf(SQLHSTMT stmt, SQLUSMALLINT column) {
  std::string text;
  char buffer[256];
  SQLLEN indicator = 0;
  for (;;) {
    const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return "<error " + diagnostics(SQL_HANDLE_STMT, stmt) + ">";
    if (indicator == SQL_NULL_DATA) return "NULL";
    text += buffer;
    if (rc == SQL_SUCCESS) break;
  }
  return text;
}

std::vector<std::string> Statement::rows() {
  std::vector<std::string> out;
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt_, &columns);
  SQLRETURN rc;
  while ((rc = SQLFetch(stmt_)) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    std::string row;
    for (SQLUSMALLINT i = 1; i <= columns; ++i) row += (i > 1 ? "|" : "") + textOf(stmt_, i);
    out.push_back(row);
  }
  if (rc != SQL_NO_DATA) out.push_back("<fetch failed: " + errors() + ">");
  return out;
}

Session::Session(const std::string& connectString) {
  if (!SQL_SUCCEEDED(connection.open(connectString))) throw std::runtime_error("cannot connect: " + connection.errors());
}

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace odbc::test
