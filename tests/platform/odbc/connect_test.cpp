// Logging on through the driver manager: by DSN and by connection string,
// the engine's logon errors with their SQLSTATE, and roles enabled
// afterwards by a statement.
#include "erp/credentials.h"
#include "odbc_fixture.h"

namespace odbc::test {
namespace {

std::string roleStatement() { return std::string("SET ROLE ") + erp::kRole + " IDENTIFIED BY " + erp::kRolePassword; }

TEST(OdbcConnect, ByDataSourceNameWithSQLConnect) {
  Environment env;
  Connection c(env);
  const std::string user = erp::kServiceUser, password = erp::kServicePassword;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLConnect(c.get(), (SQLCHAR*)"erp", SQL_NTS, (SQLCHAR*)user.c_str(), SQL_NTS,
                                       (SQLCHAR*)password.c_str(), SQL_NTS)))
      << c.errors();
  {
    Statement s(c);
    ASSERT_EQ(s.execDirect("select user from dual"), SQL_SUCCESS) << s.errors();
    EXPECT_EQ(s.rows(), std::vector<std::string>{"CORVANTA$SVCS"});
  }
  EXPECT_EQ(SQLDisconnect(c.get()), SQL_SUCCESS);
}

TEST(OdbcConnect, ByDataSourceNameTakesUserAndPasswordFromOdbcIni) {
  Environment env;
  Connection c(env);
  SQLCHAR out[512];
  SQLSMALLINT length = 0;
  ASSERT_EQ(SQLDriverConnect(c.get(), nullptr, (SQLCHAR*)"DSN=types", SQL_NTS, out, sizeof out, &length,
                             SQL_DRIVER_NOPROMPT),
            SQL_SUCCESS)
      << c.errors();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out)),
            "DSN=types;DBQ=" + world().typesDatabase + ";UID=" + kTypesUser + ";PWD=" + kTypesPassword + ";");
  SQLDisconnect(c.get());
}

TEST(OdbcConnect, ByConnectionStringWithDriverAndDatabaseFile) {
  Session session(world().erpConnect);
  Statement s(session.connection);
  s.run(roleStatement());
  ASSERT_EQ(s.execDirect("select count(*) from varko_fis.empresa"), SQL_SUCCESS) << s.errors();
  EXPECT_EQ(s.rows(), std::vector<std::string>{"3"});
}

TEST(OdbcConnect, BracedValuesAndDataSourceOverridesInTheConnectionString) {
  Environment env;
  Connection c(env);
  ASSERT_TRUE(SQL_SUCCEEDED(c.open("DSN=types; uid = {TESTER} ;pwd={" + std::string(kTypesPassword) + "}")))
      << c.errors();
}

struct LogonCase {
  const char* name;
  std::string connectString;
  const char* sqlstate;
  int oraCode;
};

class OdbcLogonError : public testing::TestWithParam<LogonCase> {};

TEST_P(OdbcLogonError, FailsWithTheEnginesMessageAndSqlstate) {
  Environment env;
  Connection c(env);
  EXPECT_EQ(c.open(GetParam().connectString), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_DBC, c.get()), GetParam().sqlstate) << c.errors();
  EXPECT_EQ(nativeError(SQL_HANDLE_DBC, c.get()), GetParam().oraCode) << c.errors();
  const std::string ora = "ORA-" + std::string(5 - std::to_string(GetParam().oraCode).size(), '0') +
                          std::to_string(GetParam().oraCode);
  EXPECT_NE(c.errors().find("[oradb][ODBC][Ora]" + ora), std::string::npos) << c.errors();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcLogonError,
    testing::Values(
        LogonCase{"WrongPassword", "DSN=erp;UID=" + std::string(erp::kServiceUser) + ";PWD=wrong", "28000", 1017},
        LogonCase{"PasswordInAnotherCase", "DSN=types;PWD=segredo1", "28000", 1017},
        LogonCase{"UnknownUser", "DSN=types;UID=nobody", "28000", 1017},
        LogonCase{"NoUser", world().typesConnect.substr(0, world().typesConnect.find(";UID")), "28000", 1017},
        LogonCase{"MissingDatabaseFile", "DRIVER=OraDB;DBQ=/nonexistent/erp.db;UID=a;PWD=b", "08001", 12154}),
    [](const testing::TestParamInfo<LogonCase>& info) { return info.param.name; });

TEST(OdbcConnect, RolesAreEnabledAfterLogonThroughAStatement) {
  Session session(world().erpConnect);
  Statement s(session.connection);
  EXPECT_EQ(s.execDirect("select count(*) from varko_fis.empresa"), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "42S02") << s.errors();
  EXPECT_EQ(nativeError(SQL_HANDLE_STMT, s.get()), 942);
  EXPECT_EQ(s.execDirect("SET ROLE VARKO_USER IDENTIFIED BY wrong"), SQL_ERROR);
  EXPECT_NE(s.errors().find("ORA-01979"), std::string::npos) << s.errors();
  s.run(roleStatement());
  ASSERT_EQ(s.execDirect("select count(*) from varko_fis.empresa"), SQL_SUCCESS) << s.errors();
}

TEST(OdbcConnect, DiagnosticFieldsCarryTheEnginesError) {
  Session session(world().erpConnect);
  Statement s(session.connection);
  ASSERT_EQ(s.execDirect("select * from varko_fis.empresa"), SQL_ERROR);
  SQLINTEGER count = 0, native = 0;
  ASSERT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, s.get(), 0, SQL_DIAG_NUMBER, &count, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(count, 1);
  char state[6], message[256], origin[32];
  SQLSMALLINT length = 0;
  ASSERT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, s.get(), 1, SQL_DIAG_SQLSTATE, state, sizeof state, &length), SQL_SUCCESS);
  EXPECT_STREQ(state, "42S02");
  ASSERT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, s.get(), 1, SQL_DIAG_NATIVE, &native, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(native, 942);
  ASSERT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, s.get(), 1, SQL_DIAG_MESSAGE_TEXT, message, sizeof message, &length),
            SQL_SUCCESS);
  EXPECT_STREQ(message, "[oradb][ODBC][Ora]ORA-00942: table or view does not exist");
  ASSERT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, s.get(), 1, SQL_DIAG_SUBCLASS_ORIGIN, origin, sizeof origin, &length),
            SQL_SUCCESS);
  EXPECT_STREQ(origin, "ODBC 3.0");
  EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, s.get(), 2, SQL_DIAG_SQLSTATE, state, sizeof state, &length), SQL_NO_DATA);
}

TEST(OdbcConnect, TheStandInsRoutinesAndProceduresAreThere) {
  Session session(world().erpConnect);
  Statement s(session.connection);
  s.run(roleStatement());
  s.run("BEGIN VARKO.SET_NLS_PARAMETERS; VARKO.PKG_VARKO.SET_EMPRESA(2); END;");
  ASSERT_EQ(s.execDirect("select varko.so_numero('12.345.678/0001-90'), varko.empresa_sessao(), "
                         "to_char(1.5) from dual"),
            SQL_SUCCESS)
      << s.errors();
  EXPECT_EQ(s.rows(), std::vector<std::string>{"12345678000190|2|1,5"});
}

TEST(OdbcConnect, ReportsTheDataSourceTheDatabaseAndItsFunctions) {
  Session session("DSN=types");
  char text[256];
  SQLSMALLINT length = 0;
  ASSERT_EQ(SQLGetInfo(session.connection.get(), SQL_DATA_SOURCE_NAME, text, sizeof text, &length), SQL_SUCCESS);
  EXPECT_STREQ(text, "types");
  ASSERT_EQ(SQLGetInfo(session.connection.get(), SQL_USER_NAME, text, sizeof text, &length), SQL_SUCCESS);
  EXPECT_STREQ(text, kTypesUser);
  ASSERT_EQ(SQLGetInfo(session.connection.get(), SQL_DBMS_NAME, text, sizeof text, &length), SQL_SUCCESS);
  EXPECT_STREQ(text, "Oracle");
  SQLUSMALLINT functions[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE];
  ASSERT_EQ(SQLGetFunctions(session.connection.get(), SQL_API_ODBC3_ALL_FUNCTIONS, functions), SQL_SUCCESS);
  EXPECT_TRUE(SQL_FUNC_EXISTS(functions, SQL_API_SQLDESCRIBEPARAM));
  EXPECT_TRUE(SQL_FUNC_EXISTS(functions, SQL_API_SQLCOLUMNS));
  EXPECT_FALSE(SQL_FUNC_EXISTS(functions, SQL_API_SQLPROCEDURES));
}

}  // namespace
}  // namespace odbc::test
