// Sessions as the engine has them: several connections at once in one
// process and across processes, sequence values that never repeat, a
// writer that waits for another's transaction, automatic commit and
// manual transactions.
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "odbc_fixture.h"

namespace odbc::test {
namespace {

std::string nextValue(Statement& s) {
  EXPECT_EQ(s.execDirect("select app.sq_teste.nextval from dual"), SQL_SUCCESS) << s.errors();
  const std::vector<std::string> rows = s.rows();
  SQLFreeStmt(s.get(), SQL_CLOSE);
  return rows.empty() ? "" : rows[0];
}

TEST(OdbcSessions, TwoConnectionsReadAtOnceAndShareASequence) {
  Session one("DSN=types"), two("DSN=types");
  Statement a(one.connection), b(two.connection);
  a.run("delete from app.tipos where id between 600 and 699");
  a.run("insert into app.tipos (id) values (601)");
  ASSERT_EQ(a.execDirect("select id from app.tipos where id between 600 and 699"), SQL_SUCCESS) << a.errors();
  ASSERT_EQ(b.execDirect("select count(*) from app.tipos where id between 600 and 699"), SQL_SUCCESS) << b.errors();
  ASSERT_EQ(SQLFetch(a.get()), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(b.get()), SQL_SUCCESS);
  EXPECT_EQ(textOf(a.get(), 1), "601");
  EXPECT_EQ(textOf(b.get(), 1), "1");
  SQLCloseCursor(a.get());
  SQLCloseCursor(b.get());
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(seen.insert(nextValue(i % 2 == 0 ? a : b)).second) << "repeated at " << i;
  }
}

TEST(OdbcSessions, SequenceValuesNeverRepeatAcrossProcesses) {
  world();
  int pipes[2];
  ASSERT_EQ(pipe(pipes), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < 3; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipes[0]);
      int status = 1;
      try {
        Session session("DSN=types");
        Statement s(session.connection);
        std::string values;
        for (int i = 0; i < 30; ++i) values += nextValue(s) + "\n";
        status = write(pipes[1], values.data(), values.size()) == static_cast<ssize_t>(values.size()) ? 0 : 1;
      } catch (...) {
      }
      _exit(status);
    }
    children.push_back(pid);
  }
  close(pipes[1]);
  std::string all;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipes[0], buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(n));
  close(pipes[0]);
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> seen;
  std::size_t count = 0;
  for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1, ++count) {
    EXPECT_TRUE(seen.insert(all.substr(start, end - start)).second) << all.substr(start, end - start) << " repeated";
  }
  EXPECT_EQ(count, 90u);
}

TEST(OdbcSessions, AWriterWaitsForAnotherConnectionsTransaction) {
  Session holder("DSN=types");
  Statement h(holder.connection);
  h.run("delete from app.tipos where id between 400 and 499");
  ASSERT_EQ(SQLSetConnectAttr(holder.connection.get(), SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0), SQL_SUCCESS);
  h.run("insert into app.tipos (id) values (401)");
  SQLRETURN waiterResult = SQL_ERROR;
  std::string waiterErrors;
  std::thread waiter([&] {
    Session other("DSN=types");
    Statement w(other.connection);
    waiterResult = w.execDirect("insert into app.tipos (id) values (402)");
    waiterErrors = w.errors();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, holder.connection.get(), SQL_COMMIT), SQL_SUCCESS);
  waiter.join();
  EXPECT_EQ(waiterResult, SQL_SUCCESS) << waiterErrors;
  ASSERT_EQ(h.execDirect("select id from app.tipos where id between 400 and 499 order by id"), SQL_SUCCESS);
  EXPECT_EQ(h.rows(), (std::vector<std::string>{"401", "402"}));
}

class OdbcTransactions : public testing::Test {
 protected:
  void SetUp() override {
    w.run("delete from app.tipos where id between 500 and 599");
    ASSERT_EQ(SQLSetConnectAttr(writer.connection.get(), SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0),
              SQL_SUCCESS);
  }
  std::vector<std::string> seenByAnother() {
    Statement r(reader.connection);
    EXPECT_EQ(r.execDirect("select id from app.tipos where id between 500 and 599 order by id"), SQL_SUCCESS);
    return r.rows();
  }
  Session writer{"DSN=types"};
  Session reader{"DSN=types"};
  Statement w{writer.connection};
};

TEST_F(OdbcTransactions, AutomaticCommitIsOnByDefault) {
  SQLUINTEGER on = 0;
  ASSERT_EQ(SQLGetConnectAttr(reader.connection.get(), SQL_ATTR_AUTOCOMMIT, &on, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(on, static_cast<SQLUINTEGER>(SQL_AUTOCOMMIT_ON));
  Statement r(reader.connection);
  r.run("insert into app.tipos (id) values (599)");
  EXPECT_EQ(seenByAnother(), std::vector<std::string>{"599"});
}

TEST_F(OdbcTransactions, ChangesAreSeenByOthersOnlyAfterCommit) {
  w.run("insert into app.tipos (id) values (501)");
  EXPECT_EQ(seenByAnother(), std::vector<std::string>{});
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, writer.connection.get(), SQL_COMMIT), SQL_SUCCESS);
  EXPECT_EQ(seenByAnother(), std::vector<std::string>{"501"});
}

TEST_F(OdbcTransactions, RollbackUndoesEveryChangeOfTheTransaction) {
  w.run("insert into app.tipos (id) values (502)");
  w.run("insert into app.tipos (id) values (503)");
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, writer.connection.get(), SQL_ROLLBACK), SQL_SUCCESS);
  EXPECT_EQ(seenByAnother(), std::vector<std::string>{});
}

TEST_F(OdbcTransactions, ACommitStatementEndsTheTransactionToo) {
  w.run("insert into app.tipos (id) values (504)");
  w.run("commit");
  EXPECT_EQ(seenByAnother(), std::vector<std::string>{"504"});
  w.run("insert into app.tipos (id) values (505)");
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, writer.connection.get(), SQL_ROLLBACK), SQL_SUCCESS);
  EXPECT_EQ(seenByAnother(), std::vector<std::string>{"504"});
}

TEST_F(OdbcTransactions, TurningAutomaticCommitOnCommits) {
  w.run("insert into app.tipos (id) values (506)");
  ASSERT_EQ(SQLSetConnectAttr(writer.connection.get(), SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0), SQL_SUCCESS);
  EXPECT_EQ(seenByAnother(), std::vector<std::string>{"506"});
}

TEST_F(OdbcTransactions, DisconnectingWithAnOpenTransactionIsRefused) {
  w.run("insert into app.tipos (id) values (507)");
  EXPECT_EQ(SQLDisconnect(writer.connection.get()), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_DBC, writer.connection.get()), "25000") << writer.connection.errors();
  ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, writer.connection.get(), SQL_COMMIT), SQL_SUCCESS);
  EXPECT_EQ(seenByAnother(), std::vector<std::string>{"507"});
}

}  // namespace
}  // namespace odbc::test
