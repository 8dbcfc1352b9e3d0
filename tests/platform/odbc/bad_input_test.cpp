// Bad input gets a clear diagnostic and never a crash: handles that are not
// (or no longer) valid, calls out of sequence, buffers too small, attributes
// and columns that do not exist. Some of these the driver manager answers
// itself; the driver's own checks are reached through the library directly.
#include <dlfcn.h>

#include <functional>

#include "odbc_fixture.h"

namespace odbc::test {
namespace {

TEST(OdbcBadInput, HandlesThatAreNotValidGiveInvalidHandle) {
  Session session("DSN=types");
  SQLHSTMT freed = SQL_NULL_HSTMT;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, session.connection.get(), &freed), SQL_SUCCESS);
  ASSERT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, freed), SQL_SUCCESS);
  EXPECT_EQ(SQLExecDirect(freed, (SQLCHAR*)"select 1 from dual", SQL_NTS), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLFetch(SQL_NULL_HSTMT), SQL_INVALID_HANDLE);
  EXPECT_EQ(SQLExecDirect(session.connection.get(), (SQLCHAR*)"select 1 from dual", SQL_NTS), SQL_INVALID_HANDLE);
}

// The driver's entry points called without the driver manager.
class OdbcDriverDirectly : public testing::Test {
 protected:
  void SetUp() override {
    library = dlopen(CORVANTA_ERPODBC, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
  }
  void TearDown() override { dlclose(library); }
  template <typename F>
  F* entry(const char* name) {
    return reinterpret_cast<F*>(dlsym(library, name));
  }
  void* library = nullptr;
};

TEST_F(OdbcDriverDirectly, ChecksItsOwnHandles) {
  auto alloc = entry<SQLRETURN(SQLSMALLINT, SQLHANDLE, SQLHANDLE*)>("SQLAllocHandle");
  auto freeHandle = entry<SQLRETURN(SQLSMALLINT, SQLHANDLE)>("SQLFreeHandle");
  auto fetch = entry<SQLRETURN(SQLHSTMT)>("SQLFetch");
  auto connect = entry<SQLRETURN(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT)>(
      "SQLDriverConnect");
  ASSERT_TRUE(alloc && freeHandle && fetch && connect);
  SQLHANDLE env = nullptr, dbc = nullptr, stmt = nullptr;
  ASSERT_EQ(alloc(SQL_HANDLE_ENV, nullptr, &env), SQL_SUCCESS);
  ASSERT_EQ(alloc(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
  EXPECT_EQ(alloc(SQL_HANDLE_STMT, dbc, &stmt), SQL_ERROR) << "not connected";
  EXPECT_EQ(fetch(nullptr), SQL_INVALID_HANDLE);
  EXPECT_EQ(fetch(env), SQL_INVALID_HANDLE) << "an environment is no statement";
  int notAHandle = 0;
  EXPECT_EQ(fetch(&notAHandle), SQL_INVALID_HANDLE);
  EXPECT_EQ(connect(env, nullptr, (SQLCHAR*)"DSN=types", SQL_NTS, nullptr, 0, nullptr, 0), SQL_INVALID_HANDLE);
  EXPECT_EQ(freeHandle(SQL_HANDLE_ENV, env), SQL_ERROR) << "a connection remains";
  EXPECT_EQ(freeHandle(SQL_HANDLE_DBC, dbc), SQL_SUCCESS);
  EXPECT_EQ(freeHandle(SQL_HANDLE_DBC, dbc), SQL_INVALID_HANDLE) << "freed twice";
  EXPECT_EQ(freeHandle(SQL_HANDLE_ENV, env), SQL_SUCCESS);
}

TEST_F(OdbcDriverDirectly, ChecksTheOrderOfCalls) {
  auto alloc = entry<SQLRETURN(SQLSMALLINT, SQLHANDLE, SQLHANDLE*)>("SQLAllocHandle");
  auto freeHandle = entry<SQLRETURN(SQLSMALLINT, SQLHANDLE)>("SQLFreeHandle");
  auto connect = entry<SQLRETURN(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT)>(
      "SQLDriverConnect");
  auto disconnect = entry<SQLRETURN(SQLHDBC)>("SQLDisconnect");
  auto fetch = entry<SQLRETURN(SQLHSTMT)>("SQLFetch");
  auto execute = entry<SQLRETURN(SQLHSTMT)>("SQLExecute");
  auto execDirect = entry<SQLRETURN(SQLHSTMT, SQLCHAR*, SQLINTEGER)>("SQLExecDirect");
  auto diag = entry<SQLRETURN(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                              SQLSMALLINT*)>("SQLGetDiagRec");
  const auto state = [&](SQLHANDLE h) {
    SQLCHAR s[6] = {};
    SQLINTEGER native = 0;
    diag(SQL_HANDLE_STMT, h, 1, s, &native, nullptr, 0, nullptr);
    return std::string(reinterpret_cast<char*>(s));
  };
  SQLHANDLE env = nullptr, dbc = nullptr, stmt = nullptr;
  alloc(SQL_HANDLE_ENV, nullptr, &env);
  alloc(SQL_HANDLE_DBC, env, &dbc);
  world();
  ASSERT_EQ(connect(dbc, nullptr, (SQLCHAR*)world().typesConnect.c_str(), SQL_NTS, nullptr, 0, nullptr, 0), SQL_SUCCESS);
  ASSERT_EQ(alloc(SQL_HANDLE_STMT, dbc, &stmt), SQL_SUCCESS);
  EXPECT_EQ(fetch(stmt), SQL_ERROR);
  EXPECT_EQ(state(stmt), "HY010") << "fetch before execute";
  EXPECT_EQ(execute(stmt), SQL_ERROR);
  EXPECT_EQ(state(stmt), "HY010") << "execute before prepare";
  ASSERT_EQ(execDirect(stmt, (SQLCHAR*)"select 1 from dual", SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(execute(stmt), SQL_ERROR);
  EXPECT_EQ(state(stmt), "24000") << "executed again while its cursor is open";
  ASSERT_EQ(execDirect(stmt, (SQLCHAR*)"insert into app.tipos (id) values (-1)", SQL_NTS), SQL_ERROR);
  EXPECT_EQ(state(stmt), "24000");
  EXPECT_EQ(disconnect(dbc), SQL_SUCCESS) << "frees the connection's statements";
  EXPECT_EQ(fetch(stmt), SQL_INVALID_HANDLE);
  freeHandle(SQL_HANDLE_DBC, dbc);
  freeHandle(SQL_HANDLE_ENV, env);
}

TEST(OdbcBadInput, CallsOutOfSequenceAreFunctionSequenceErrors) {
  Session session("DSN=types");
  Statement s(session.connection);
  EXPECT_EQ(SQLFetch(s.get()), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "HY010") << s.errors();
  ASSERT_EQ(s.execDirect("select 1 from dual"), SQL_SUCCESS);
  EXPECT_EQ(SQLExecute(s.get()), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "24000") << s.errors();
}

TEST(OdbcBadInput, APreparedStatementRunsAgainAfterItsCursorIsClosed) {
  Session session("DSN=types");
  Statement s(session.connection);
  ASSERT_EQ(SQLPrepare(s.get(), (SQLCHAR*)"select ? + 1 from dual", SQL_NTS), SQL_SUCCESS);
  SQLINTEGER value = 1;
  SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value, 0, nullptr);
  ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.errors();
  EXPECT_EQ(s.rows(), std::vector<std::string>{"2"});
  ASSERT_EQ(SQLCloseCursor(s.get()), SQL_SUCCESS);
  value = 41;
  ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.errors();
  EXPECT_EQ(s.rows(), std::vector<std::string>{"42"});
  EXPECT_EQ(SQLFreeStmt(s.get(), SQL_CLOSE), SQL_SUCCESS);
  EXPECT_EQ(SQLCloseCursor(s.get()), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "24000");
}

TEST(OdbcBadInput, TooSmallBuffersAreFilledAndReportTruncation) {
  Session session("DSN=types");
  Statement s(session.connection);
  ASSERT_EQ(s.execDirect("select 'abcdef' long_column_name, 'doze' from dual"), SQL_SUCCESS);
  SQLCHAR name[5];
  SQLSMALLINT nameLength = 0;
  EXPECT_EQ(SQLDescribeCol(s.get(), 1, name, sizeof name, &nameLength, nullptr, nullptr, nullptr, nullptr),
            SQL_SUCCESS_WITH_INFO);
  EXPECT_STREQ(reinterpret_cast<char*>(name), "LONG");
  EXPECT_EQ(nameLength, 16);
  ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
  char value[4];
  SQLLEN indicator = 0;
  EXPECT_EQ(SQLGetData(s.get(), 1, SQL_C_CHAR, value, sizeof value, &indicator), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "01004");
  EXPECT_STREQ(value, "abc");
  EXPECT_EQ(indicator, 6);
  SQLINTEGER number = 0;
  EXPECT_EQ(SQLGetData(s.get(), 2, SQL_C_SLONG, &number, 0, &indicator), SQL_ERROR) << "text that is no number";
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "22018") << s.errors();
}

struct UnknownCase {
  const char* name;
  std::function<SQLRETURN(SQLHDBC, SQLHSTMT)> call;
  SQLSMALLINT handleType;
  const char* sqlstate;
};

class OdbcUnknown : public testing::TestWithParam<UnknownCase> {};

TEST_P(OdbcUnknown, GetsAClearDiagnostic) {
  Session session("DSN=types");
  Statement s(session.connection);
  ASSERT_EQ(GetParam().call(session.connection.get(), s.get()), SQL_ERROR);
  const SQLHANDLE h = GetParam().handleType == SQL_HANDLE_DBC ? SQLHANDLE(session.connection.get()) : SQLHANDLE(s.get());
  EXPECT_EQ(sqlstate(GetParam().handleType, h), GetParam().sqlstate) << diagnostics(GetParam().handleType, h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcUnknown,
    testing::Values(
        UnknownCase{"ConnectionAttribute",
                    [](SQLHDBC c, SQLHSTMT) { return SQLSetConnectAttr(c, 424242, (SQLPOINTER)1, 0); },
                    SQL_HANDLE_DBC, "HY092"},
        UnknownCase{"StatementAttribute",
                    [](SQLHDBC, SQLHSTMT s) { return SQLSetStmtAttr(s, 424242, (SQLPOINTER)1, 0); }, SQL_HANDLE_STMT,
                    "HY092"},
        UnknownCase{"InformationType",
                    [](SQLHDBC c, SQLHSTMT) {
                      char buffer[64];
                      return SQLGetInfo(c, 4242, buffer, sizeof buffer, nullptr);
                    },
                    SQL_HANDLE_DBC, "HY096"},
        UnknownCase{"ColumnNumber",
                    [](SQLHDBC, SQLHSTMT s) {
                      SQLExecDirect(s, (SQLCHAR*)"select 1 from dual", SQL_NTS);
                      SQLFetch(s);
                      char buffer[8];
                      SQLLEN indicator = 0;
                      return SQLGetData(s, 2, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
                    },
                    SQL_HANDLE_STMT, "07009"},
        UnknownCase{"Table",
                    [](SQLHDBC, SQLHSTMT s) { return SQLExecDirect(s, (SQLCHAR*)"select * from nada", SQL_NTS); },
                    SQL_HANDLE_STMT, "42S02"},
        UnknownCase{"Syntax",
                    [](SQLHDBC, SQLHSTMT s) { return SQLExecDirect(s, (SQLCHAR*)"selec 1 from dual", SQL_NTS); },
                    SQL_HANDLE_STMT, "42000"},
        UnknownCase{"ParameterArrays",
                    [](SQLHDBC, SQLHSTMT s) { return SQLSetStmtAttr(s, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)10, 0); },
                    SQL_HANDLE_STMT, "HYC00"},
        UnknownCase{"ScrollingBack",
                    [](SQLHDBC, SQLHSTMT s) {
                      SQLExecDirect(s, (SQLCHAR*)"select 1 from dual", SQL_NTS);
                      return SQLFetchScroll(s, SQL_FETCH_PRIOR, 0);
                    },
                    SQL_HANDLE_STMT, "HY106"}),
    [](const testing::TestParamInfo<UnknownCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace odbc::test
