// The empty stand-in database: its file, its keys, its sequence, and what the
// program's service user may do with and without its role.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "erp/credentials.h"
#include "erp/schema.h"
#include "erp/tables.h"
#include "erp_test_support.h"

namespace erp {
namespace {

using test::count;
using test::expectOraError;
using test::scalar;

// Each test gets a new database file in its own temporary folder. Owner sessions open it directly,
// while serviceSession logs on with the service user's credentials.
class EmptyDatabase : public testing::Test {
 protected:
  void SetUp() override { createDatabase(db_); }

  std::unique_ptr<oradb::Session> serviceSession() {
    return oradb::Session::logon(db_, kServiceUser, kServicePassword);
  }
  void enableRole(oradb::Session& session) {
    // The role is enabled per session, with the role's own password rather than the user's.
    session.execute(std::string("SET ROLE VARKO_USER IDENTIFIED BY ") + kRolePassword);
  }

  test::TempFolder folder_;
  // This works only because folder_ is declared, and so initialized, before db_.
  std::string db_ = folder_.path("erp.db");
};

TEST_F(EmptyDatabase, HoldsTheConfigurationRowAndEveryTable) {
  auto owner = oradb::Session::openAsOwner(db_);
  EXPECT_EQ(count(*owner, "select count(*) from varko.config_varko"), 1);
  // Each table is empty except the configuration table, which holds exactly one row.
  for (const Table& t : tables()) EXPECT_EQ(count(*owner, "select count(*) from " + t.name), t.name == "varko.config_varko" ? 1 : 0);
}

// A second creation on the same path throws an rtl::Exception whose message names the path. The
// first database's configuration row is still there afterwards.
TEST_F(EmptyDatabase, RefusesToBeCreatedAgain) {
  try {
    createDatabase(db_);
    ADD_FAILURE() << "an existing database was created again";
  } catch (const rtl::Exception& e) {
    EXPECT_NE(std::string(e.what()).find(db_), std::string::npos) << e.what();
  }
  auto owner = oradb::Session::openAsOwner(db_);
  EXPECT_EQ(count(*owner, "select count(*) from varko.config_varko"), 1);
}

// A path holding a file that is not a database also makes creation throw, and the file's bytes are
// left unchanged.
TEST(CreateDatabase, LeavesAnExistingFileAsItIs) {
  test::TempFolder folder;
  const std::string path = folder.path("notes.txt");
  std::ofstream(path) << "keep me";
  EXPECT_THROW(createDatabase(path), rtl::Exception);
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "keep me");
}

// An identical balance row is refused with code 1, but a row differing only in its date is
// accepted, so the date is part of that key. The same bar-code row inserted twice leaves 2 rows.
TEST_F(EmptyDatabase, KeysRefuseDuplicatesAndTheBarCodesHaveNone) {
  auto owner = oradb::Session::openAsOwner(db_);
  const std::string balance =
      "insert into varko_mat.saldo_almoxarifado values (1, 10, to_date('2025-01-31','YYYY-MM-DD'), 5)";
  owner->execute(balance);
  expectOraError(*owner, balance, 1);
  owner->execute("insert into varko_mat.saldo_almoxarifado values (1, 10, to_date('2025-02-01','YYYY-MM-DD'), 5)");
  const std::string code = "insert into varko_ven.produto_ean values (1, 1, '13', '7891234100011')";
  owner->execute(code);
  owner->execute(code);
  EXPECT_EQ(count(*owner, "select count(*) from varko_ven.produto_ean"), 2);
}

TEST_F(EmptyDatabase, HistorySequenceStartsAtOneAndStepsByOne) {
  auto owner = oradb::Session::openAsOwner(db_);
  // The first nextval gives 1 and the second gives 2.
  EXPECT_EQ(count(*owner, "select varko_ven.sq_historico_lumetra.nextval from dual"), 1);
  EXPECT_EQ(count(*owner, "select varko_ven.sq_historico_lumetra.nextval from dual"), 2);
}

TEST_F(EmptyDatabase, LogonNeedsTheServiceUsersPassword) {
  EXPECT_NO_THROW(serviceSession());
  // A wrong password for the right user and the right password for an unknown user both give 1017
  // with the same text. The error therefore does not tell which part was wrong.
  for (const auto& [user, password] : {std::pair<std::string, std::string>{kServiceUser, "WRONG"},
                                       {"someone", kServicePassword}}) {
    try {
      oradb::Session::logon(db_, user, password);
      ADD_FAILURE() << "logged on as " << user;
    } catch (const oradb::OraError& e) {
      EXPECT_EQ(e.code(), 1017);
      EXPECT_STREQ(e.what(), "ORA-01017: invalid username/password; logon denied");
    }
  }
}

TEST_F(EmptyDatabase, ServiceUserWithoutTheRoleSeesNoErpTable) {
  auto session = serviceSession();
  // Without the role, every table fails with 942. Offering the service password for the role is
  // refused with 1979, and the session still cannot read afterwards.
  for (const Table& t : tables()) expectOraError(*session, "select count(*) from " + t.name, 942);
  expectOraError(*session, "SET ROLE VARKO_USER IDENTIFIED BY " + std::string(kServicePassword), 1979);
  expectOraError(*session, "select count(*) from varko_fis.empresa", 942);
}

TEST_F(EmptyDatabase, WrongRolePasswordIsRefusedWithOraclesWords) {
  auto session = serviceSession();
  try {
    session->execute("SET ROLE VARKO_USER IDENTIFIED BY NOTTHEPASSWORD");
    ADD_FAILURE() << "role enabled with a wrong password";
  } catch (const oradb::OraError& e) {
    EXPECT_STREQ(e.what(), "ORA-01979: missing or invalid password for role 'VARKO_USER'");
  }
}

// With the role, every table can be read, and the history table accepts an insert that draws its
// id from the sequence. Inserts into every other table, and updates or deletes on the history, are
// refused.
TEST_F(EmptyDatabase, RoleReadsEveryTableAndWritesOnlyTheHistory) {
  auto session = serviceSession();
  enableRole(*session);
  for (const Table& t : tables()) EXPECT_NO_THROW(scalar(*session, "select count(*) from " + t.name)) << t.name;

  session->execute(
      "insert into varko_ven.historico_lumetra (id_historico_lumetra, data_integracao, codigo_empresa,"
      " data_inicial, data_final, automatico, caminho_arquivos, mensagem_integracao)"
      " values (varko_ven.sq_historico_lumetra.nextval, sysdate, 1, trunc(sysdate) - 1, trunc(sysdate) - 1, 1,"
      " '/tmp/out/01/', null)");
  EXPECT_EQ(count(*session, "select id_historico_lumetra from varko_ven.historico_lumetra"), 1);

  for (const Table& t : tables()) {
    if (t.name == "varko_ven.historico_lumetra") continue;
    // Only the first column is named. The test passes only if the privilege error, code 1031, is
    // raised before any other error on the statement.
    expectOraError(*session, "insert into " + t.name + " (" + t.columns[0].name + ") values (1)", 1031);
  }
  expectOraError(*session, "update varko_ven.historico_lumetra set automatico = 0", 1031);
  expectOraError(*session, "delete from varko_ven.historico_lumetra", 1031);
}

TEST_F(EmptyDatabase, RoleRunsTheSessionSetUpAndTheRoutines) {
  auto session = serviceSession();
  // The session set-up procedure fails with 6550 until the role is enabled.
  expectOraError(*session, "BEGIN VARKO.SET_NLS_PARAMETERS; END;", 6550);
  enableRole(*session);
  session->execute("BEGIN VARKO.SET_NLS_PARAMETERS; END;");
  auto setCompany = session->prepare("BEGIN VARKO.PKG_VARKO.SET_EMPRESA(:empresa); END;");
  // The company is bound as a real number, and empresa_sessao reads it back as 1.
  setCompany->bind("empresa", oradb::Value::ofReal(1));
  setCompany->execute();
  EXPECT_EQ(count(*session, "select varko.empresa_sessao() from dual"), 1);
  EXPECT_EQ(scalar(*session, "select varko.so_numero('1-2') from dual").text, "12");
  // With no balance rows at all, the stock routine returns null.
  EXPECT_TRUE(scalar(*session, "select varko_mat.estoque_atual_almoxarifado(1, 10, sysdate) from dual").isNull());
}

}  // namespace
}  // namespace erp
