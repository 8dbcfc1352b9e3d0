#include <gtest/gtest.h>

#include "forms/C_Global_FormXE.h"
#include "platform/rtl/exceptions.h"
#include "tests/lookup/sqlite_driver.h"

namespace {

class ProviderFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::registerSqliteDriver();
    connection.setDriverId("TestSQLite");
    connection.params().set("Database", ":memory:");
    connection.open();
    query.setSqlText("select 1 as CODIGO, 2 as EMPRESA, 'x' as NOME");
    query.open();
  }

  data::Connection connection;
  data::Query query{&connection};
  TCF_Global_FormXE form;
};

TEST_F(ProviderFlagsTest, KeysGetAllThreeFlagsAndEveryOtherFieldLosesWhere) {
  form.SetFlagField(query, {"NOME"}, pfInUpdate | pfInWhere | pfHidden);
  form.SetFlagKey(query, {"CODIGO", "EMPRESA", "nome"});
  EXPECT_EQ(form.ProviderFlags(query, "CODIGO"), pfInUpdate | pfInWhere | pfInKey);
  EXPECT_EQ(form.ProviderFlags(query, "EMPRESA"), pfInUpdate | pfInWhere | pfInKey);
  EXPECT_EQ(form.ProviderFlags(query, "NOME"), pfInUpdate | pfHidden) << "keys compare with case";
}

TEST_F(ProviderFlagsTest, AMissingFieldFailsAfterTheNamesBeforeIt) {
  EXPECT_THROW(form.SetFlagField(query, {"EMPRESA", "NADA", "NOME"}, pfHidden), rtl::DatabaseError);
  EXPECT_EQ(form.ProviderFlags(query, "EMPRESA"), pfHidden);
  EXPECT_EQ(form.ProviderFlags(query, "NOME"), kDefaultProviderFlags);
}

}  // namespace
