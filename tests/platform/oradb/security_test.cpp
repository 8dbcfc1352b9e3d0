// Users, roles with passwords, privileges through roles, PL/SQL blocks and
// sequences as the program's own user meets them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {
namespace {

class Security : public EngineTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      registerProcedure("APP.PKG.REMEMBER", 1, [](RoutineContext& context, const std::vector<Value>& args) {
        context.session().setContext("REMEMBERED", args[0]);
      });
      registerFunction("APP.TWICE", 1, [](RoutineContext&, const std::vector<Value>& args) {
        return Value::ofReal(args[0].kind == Value::Kind::Integer ? 2.0 * static_cast<double>(args[0].integer)
                                                                   : 2.0 * args[0].real);
      }, true, "NUMBER");
      return true;
    }();
    (void)registered;
    EngineTest::SetUp();
    run("create table app.item (id number(4) primary key, name varchar2(10))");
    run("create table app.log (id number(6) primary key, text varchar2(20))");
    run("insert into app.item values (1, 'one')");
    run("create sequence app.seq");
    run("create user clerk identified by Secret1");
    run("create user other identified by Other1");
    run("create role app_user identified by RolePw");
    run("create role open_role");
    run("grant select on app.item to app_user");
    run("grant select, insert on app.log to app_user");
    run("grant select on app.seq to app_user");
    run("grant execute on app.pkg to app_user");
    run("grant execute on app.twice to app_user");
    run("grant app_user to clerk");
    clerk_ = Session::logon(path_, "clerk", "Secret1");
  }
  void TearDown() override {
    clerk_.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<Session> clerk_;
};

std::string logonError(const std::string& path, const std::string& user, const std::string& password) {
  try {
    Session::logon(path, user, password);
  } catch (const OraError& e) {
    return e.what();
  }
  return "";
}

TEST_F(Security, LogonChecksUserAndPassword) {
  EXPECT_EQ(logonError(path_, "clerk", "secret1"), "ORA-01017: invalid username/password; logon denied");
  EXPECT_EQ(logonError(path_, "nobody", "Secret1"), "ORA-01017: invalid username/password; logon denied");
  EXPECT_EQ(logonError(directory_ + "/missing.db", "clerk", "Secret1"),
            "ORA-12154: TNS:could not resolve the connect identifier specified");
  EXPECT_EQ(logonError(path_, "CLERK", "Secret1"), "");
}

TEST_F(Security, GrantedRolesAreEnabledOnlyBySetRoleWithTheirPassword) {
  EXPECT_EQ(error(*clerk_, "select name from app.item"), "ORA-00942: table or view does not exist");
  EXPECT_EQ(error(*clerk_, "SET ROLE APP_USER IDENTIFIED BY wrong"),
            "ORA-01979: missing or invalid password for role 'APP_USER'");
  EXPECT_EQ(error(*clerk_, "SET ROLE APP_USER"), "ORA-01979: missing or invalid password for role 'APP_USER'");
  EXPECT_EQ(error(*clerk_, "SET ROLE OPEN_ROLE"), "ORA-01924: role 'OPEN_ROLE' not granted or does not exist");
  EXPECT_EQ(error(*clerk_, "select name from app.item"), "ORA-00942: table or view does not exist");
  clerk_->execute("SET ROLE APP_USER IDENTIFIED BY RolePw");
  EXPECT_EQ(rows(*clerk_, "select name from app.item"), (std::vector<std::string>{"one"}));
  clerk_->execute("SET ROLE NONE");
  EXPECT_EQ(error(*clerk_, "select name from app.item"), "ORA-00942: table or view does not exist");
}

TEST_F(Security, WritesOnlyWhereGranted) {
  clerk_->execute("SET ROLE APP_USER IDENTIFIED BY RolePw");
  EXPECT_EQ(error(*clerk_, "insert into app.log values (1, 'ok')"), "");
  EXPECT_EQ(error(*clerk_, "insert into app.item values (2, 'two')"), "ORA-01031: insufficient privileges");
  EXPECT_EQ(error(*clerk_, "delete from app.log"), "ORA-01031: insufficient privileges");
  EXPECT_EQ(error(*clerk_, "create table app.x (a number)"), "ORA-01031: insufficient privileges");
  auto other = Session::logon(path_, "other", "Other1");
  EXPECT_EQ(error(*other, "insert into app.log values (2, 'no')"), "ORA-00942: table or view does not exist");
  EXPECT_EQ(rows("select count(*) from app.log"), (std::vector<std::string>{"1"}));
}

TEST_F(Security, RoutinesNeedExecutePrivilege) {
  EXPECT_EQ(error(*clerk_, "BEGIN APP.PKG.REMEMBER(1); END;"),
            "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'APP.PKG.REMEMBER' must be declared\n"
            "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored");
  EXPECT_EQ(error(*clerk_, "select app.twice(2) from dual"), "ORA-00904: \"APP\".\"TWICE\": invalid identifier");
  clerk_->execute("SET ROLE APP_USER IDENTIFIED BY RolePw");
  EXPECT_EQ(rows(*clerk_, "select app.twice(2) from dual"), (std::vector<std::string>{"4"}));
  auto call = clerk_->prepare("begin\n  null;\n  app.pkg.remember(:v || 'x');\nend;");
  EXPECT_EQ(call->parameterNames(), (std::vector<std::string>{"v"}));
  call->bind("V", Value::ofText("a"));
  call->execute();
  EXPECT_EQ(show(clerk_->context("REMEMBERED")), "ax");
}

TEST_F(Security, UnknownProcedureFailsAsOracleFailsIt) {
  EXPECT_EQ(error("BEGIN VARKO.NO_SUCH; END;"),
            "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'VARKO.NO_SUCH' must be declared\n"
            "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored");
  EXPECT_EQ(error("BEGIN APP.PKG.REMEMBER; END;"),
            "ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in call to 'REMEMBER'\n"
            "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored");
}

TEST_F(Security, SequencesNeedPrivilegeAndNeverRepeat) {
  EXPECT_EQ(error(*clerk_, "select app.seq.nextval from dual"), "ORA-02289: sequence does not exist");
  EXPECT_EQ(error("select app.nope.nextval from dual"), "ORA-02289: sequence does not exist");
  EXPECT_EQ(error("select app.seq.currval from dual"),
            "ORA-08002: sequence SEQ.CURRVAL is not yet defined in this session");
  clerk_->execute("SET ROLE APP_USER IDENTIFIED BY RolePw");
  EXPECT_EQ(rows(*clerk_, "select app.seq.nextval from dual"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(rows(*clerk_, "select app.seq.currval from dual"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(rows("select app.seq.nextval from app.item"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(error("select app.seq.currval, app.seq.nextval from dual"),
            "ORA-03001: unimplemented feature: the same sequence named twice in one statement");
  EXPECT_EQ(error("select 1 from app.item where id = app.seq.nextval"),
            "ORA-02287: sequence number not allowed here");
  run("insert into app.log values (app.seq.nextval, 'x')");
  EXPECT_EQ(rows("select id from app.log"), (std::vector<std::string>{"3"}));
}

TEST_F(Security, SequenceValuesNeverRepeatAcrossProcesses) {
  owner_.reset();
  constexpr int kProcesses = 3;
  constexpr int kValues = 100;
  int fds[kProcesses][2];
  for (auto& fd : fds) {
    ASSERT_EQ(pipe(fd), 0);
    if (fork() == 0) {
      close(fd[0]);
      auto session = Session::openAsOwner(path_);
      auto next = session->prepare("select app.seq.nextval from dual");
      for (int i = 0; i < kValues; ++i) {
        next->execute();
        next->next();
        const std::int64_t v = next->value(0).integer;
        if (write(fd[1], &v, sizeof v) != sizeof v) _exit(2);
      }
      _exit(0);
    }
    close(fd[1]);
  }
  std::set<std::int64_t> values;
  for (auto& fd : fds) {
    std::int64_t v = 0;
    while (read(fd[0], &v, sizeof v) == sizeof v) values.insert(v);
    close(fd[0]);
  }
  for (int i = 0; i < kProcesses; ++i) {
    int status = 0;
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(values.size(), static_cast<std::size_t>(kProcesses * kValues));
}

}  // namespace
}  // namespace oradb::testing

namespace oradb::testing {
namespace {

TEST_F(Security, RolePasswordsAreTakenAsWritten) {
  run("create role digits_role identified by 9ABC0DEF");
  run("grant digits_role to clerk");
  EXPECT_EQ(error(*clerk_, "SET ROLE DIGITS_ROLE IDENTIFIED BY 9abc0def"),
            "ORA-01979: missing or invalid password for role 'DIGITS_ROLE'");
  EXPECT_EQ(error(*clerk_, "SET ROLE DIGITS_ROLE IDENTIFIED BY 9ABC0DEF"), "");
}

TEST_F(Security, ViewsReadTheirTablesWithTheOwnersRights) {
  run("create table app.secret (id number(4), name varchar2(10))");
  run("insert into app.secret values (1, 'hidden')");
  run("create view app.visible as select id from app.secret");
  run("grant select on app.visible to app_user");
  clerk_->execute("SET ROLE APP_USER IDENTIFIED BY RolePw");
  EXPECT_EQ(rows(*clerk_, "select id from app.visible"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(error(*clerk_, "select id from app.secret"), "ORA-00942: table or view does not exist");
}

}  // namespace
}  // namespace oradb::testing
