// ODBC clients we did not write open the demo database through its DSN and
// run a query of the export: unixODBC's isql and Python's pyodbc. Both get
// the rows the engine gives in process. And what the wide (UTF-16) calls
// do: the driver manager turns them into the driver's UTF-8 calls.
#include <clocale>
#include <fstream>
#include <memory>

#include "erp/credentials.h"
#include "extract/queries.h"
#include "odbc_fixture.h"
#include "platform/oradb/engine.h"
#include "platform/rtl/datetime.h"

namespace odbc::test {
namespace {

std::string roleStatement() { return std::string("SET ROLE ") + erp::kRole + " IDENTIFIED BY " + erp::kRolePassword; }

std::string joined(const std::vector<std::string>& lines, const char* separator) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : separator) + line;
  return out;
}

// Every occurrence of `from` replaced.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// The company selection for 31 May 2024 and every company, as the engine
// gives it in process, fields joined by "|".
std::string companiesInProcess() {
  auto session = oradb::Session::logon(world().erpDatabase, erp::kServiceUser, erp::kServicePassword);
  session->execute(roleStatement());
  auto q = session->prepare(joined(queries::kEmpresaSelecionada, "\n"));
  q->bind("data_final", oradb::Value::ofDate(rtl::toJulianDay(rtl::makeDate(2024, 5, 31))));
  q->bind("codigo_empresa", oradb::Value::ofInteger(0));
  q->execute();
  std::string out;
  while (q->next()) {
    for (int i = 0; i < q->columnCount(); ++i) {
      const oradb::Value v = q->value(i);
      out += (i > 0 ? "|" : "") + (v.kind == oradb::Value::Kind::Integer ? std::to_string(v.integer) : v.text);
    }
    out += "\n";
  }
  return out;
}

// A session whose connection was made while the process's character
// locale was `locale`.
std::unique_ptr<Session> connectUnderLocale(const char* locale) {
  const std::string previous = setlocale(LC_CTYPE, nullptr);
  setlocale(LC_CTYPE, locale);
  auto session = std::make_unique<Session>("DSN=types");
  setlocale(LC_CTYPE, previous.c_str());
  return session;
}

std::string quotedForShell(const std::string& text) { return "'" + replaced(text, "'", "'\\''") + "'"; }

TEST(OdbcClients, IsqlRunsAQueryOfTheExportThroughTheDsn) {
  const std::string expected = companiesInProcess();
  ASSERT_NE(expected.find("01_ACC_CADPROD_20240531.txt"), std::string::npos) << expected;
  const std::string script = world().folder + "/isql.sql";
  std::string query = joined(queries::kEmpresaSelecionada, " ");
  query = replaced(query, ":data_final", "to_date('20240531','YYYYMMDD')");
  query = replaced(query, ":codigo_empresa", "0");
  std::ofstream(script) << roleStatement() << "\n" << query << "\n";
  const CommandResult r = runCommand("isql -b -d'|' erp " + quotedForShell(erp::kServiceUser) + " " +
                                     quotedForShell(erp::kServicePassword) + " < " + quotedForShell(script));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, expected);
}

TEST(OdbcClients, PyodbcRunsAQueryOfTheExportWithParameters) {
  const std::string queryFile = world().folder + "/query.sql";
  std::ofstream(queryFile) << joined(queries::kEmpresaSelecionada, "\n");
  const CommandResult r =
      runCommand("/usr/bin/python3 " + quotedForShell(std::string(ODBC_TEST_DIR) + "/pyodbc_query.py") + " erp " +
                 quotedForShell(erp::kServiceUser) + " " + quotedForShell(erp::kServicePassword) + " " +
                 quotedForShell(roleStatement()) + " " + quotedForShell(queryFile));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, companiesInProcess());
}

// The driver manager converts with the character set of the process's
// locale at connection time (Python and the program run under UTF-8).
TEST(OdbcClients, WideCallsReachTheDriverAsUtf8UnderAUtf8Locale) {
  const auto session = connectUnderLocale("C.UTF-8");
  Statement s(session->connection);
  const std::u16string sql = u"select 'Atlântida ação' \"Descrição\" from dual";
  ASSERT_EQ(SQLExecDirectW(s.get(), (SQLWCHAR*)sql.c_str(), SQL_NTS), SQL_SUCCESS) << s.errors();
  SQLWCHAR name[32];
  SQLSMALLINT nameLength = 0;
  ASSERT_EQ(SQLDescribeColW(s.get(), 1, name, 32, &nameLength, nullptr, nullptr, nullptr, nullptr), SQL_SUCCESS);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name)), u"Descrição");
  ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
  EXPECT_EQ(textOf(s.get(), 1), "Atlântida ação");
}

// Under the C locale the driver manager passes Latin-1, which the driver
// refuses rather than store bytes no reader could decode.
TEST(OdbcClients, WideCallsUnderAnotherLocaleAreRefused) {
  const auto session = connectUnderLocale("C");
  Statement s(session->connection);
  const std::u16string sql = u"select 'ação' from dual";
  EXPECT_EQ(SQLExecDirectW(s.get(), (SQLWCHAR*)sql.c_str(), SQL_NTS), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "22021") << s.errors();
}

}  // namespace
}  // namespace odbc::test
