// The data layer's ODBC path against a driver we did not write: SQLite's
// ODBC driver, registered in private ini files (nothing system-wide), with
// portable SQL.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/data/data.h"
#include "platform/data/odbc_driver.h"
#include "platform/data/oracle_types.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/regional.h"

namespace {

namespace fs = std::filesystem;

// The driver manager reads its ini files once per process: one folder for
// the whole program, with the data source ERPTEST and no other.
const fs::path kIniFolder = fs::temp_directory_path() / ("odbc_client_" + std::to_string(::getpid()));

class PrivateOdbcIni : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::remove_all(kIniFolder);
    fs::create_directories(kIniFolder);
    std::ofstream(kIniFolder / "odbcinst.ini") << "[SQLite3]\nDriver=" SQLITE_ODBC_DRIVER "\n";
    std::ofstream(kIniFolder / "odbc.ini") << "[ERPTEST]\nDriver=SQLite3\nDatabase="
                                           << (kIniFolder / "erp.sqlite").string() << "\n";
    ::setenv("ODBCSYSINI", kIniFolder.c_str(), 1);
    ::setenv("ODBCINI", (kIniFolder / "odbc.ini").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(kIniFolder); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PrivateOdbcIni);

class OdbcClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(SQLITE_ODBC_DRIVER)) << SQLITE_ODBC_DRIVER << " is missing: run scripts/bootstrap";
    fs::remove(kIniFolder / "erp.sqlite");
    connection_.params().set("DriverID", "Ora");
    connection_.mapRules = data::compactOracleMapRules();
    connection_.params().set("Database", "ERPTEST");
    connection_.params().set("User_Name", "corvanta$SVCS");
    connection_.params().set("Password", "SECRET");
    connection_.open();
    exec("create table t (id integer, amount numeric(12,2), quantity numeric(15,4), big numeric(20,0),"
         " ratio double, name varchar(60), code char(3), day timestamp)");
  }
  void TearDown() override { connection_.close(); }

  void exec(const std::string& sql) {
    data::Query q(&connection_);
    q.setSqlText(sql);
    q.execSql();
  }

  data::Connection connection_;
};

TEST(OdbcConnectionString, FromTheProgramsParameters) {
  data::ParamList p;
  p.set("Database", "ERPPROD");
  p.set("User_Name", "corvanta$SVCS");
  p.set("Password", "A;B}");
  EXPECT_EQ(data::odbcConnectionString(p), "DSN=ERPPROD;UID=corvanta$SVCS;PWD={A;B}}};");
  p.set("ODBC", "DRIVER={Oracle};DBQ=erp;Uid=x");
  EXPECT_EQ(data::odbcConnectionString(p), "DRIVER={Oracle};DBQ=erp;Uid=x;PWD={A;B}}};");
}

TEST(OdbcColumns, DescriptionsBecomeTheKindsOfTheOracleColumns) {
  using K = rtl::ValueKind;
  const struct {
    int sqlType;
    unsigned long size;
    int digits;
    K kind;
  } cases[] = {
      {SQL_DECIMAL, 2, 0, K::Int8},     {SQL_NUMERIC, 4, 0, K::Int16},    {SQL_DECIMAL, 8, 0, K::Int32},
      {SQL_DECIMAL, 9, 0, K::Fixed4},   {SQL_DECIMAL, 12, 2, K::Fixed4},  {SQL_DECIMAL, 12, 5, K::Double},
      {SQL_DECIMAL, 20, 2, K::Double},  {SQL_DECIMAL, 20, 0, K::WideDecimal},
      {SQL_DECIMAL, 0, 0, K::Double},   {SQL_NUMERIC, 40, 0, K::Double},  {SQL_DOUBLE, 15, 0, K::Double},
      {SQL_FLOAT, 15, 0, K::Double},    {SQL_INTEGER, 10, 0, K::Fixed4},  {SQL_SMALLINT, 5, 0, K::Int32},
      {SQL_TYPE_TIMESTAMP, 19, 0, K::Timestamp}, {SQL_TIMESTAMP, 19, 0, K::Timestamp},
      {SQL_TYPE_DATE, 10, 0, K::Timestamp},      {SQL_VARCHAR, 60, 0, K::Text},
      {SQL_WVARCHAR, 60, 0, K::Text},   {SQL_CHAR, 3, 0, K::Text},        {SQL_WLONGVARCHAR, 4000, 0, K::Text},
  };
  for (const auto& c : cases)
    EXPECT_EQ(data::deliveredKind(data::describeOdbcColumn("C", c.sqlType, c.size, c.digits),
                                  data::compactOracleMapRules()),
              c.kind)
        << "SQL type " << c.sqlType << " (" << c.size << "," << c.digits << ")";
  EXPECT_EQ(data::describeOdbcColumn("UF", SQL_CHAR, 2, 0).kind, data::SourceKind::FixedString);
}

TEST(OdbcColumns, NumberTextKeepsEveryDigitOfItsKind) {
  data::DriverValue v;
  v.kind = data::DriverValue::Kind::Text;
  v.text = "99999999999999.9999";
  EXPECT_EQ(data::deliver({}, rtl::ValueKind::Fixed4, v), rtl::Value::fixed4(999999999999999999));
  v.text = "-0.5";
  EXPECT_EQ(data::deliver({}, rtl::ValueKind::Fixed4, v), rtl::Value::fixed4(-5000));
  v.text = "12345678901234567890";
  EXPECT_EQ(data::deliver({}, rtl::ValueKind::WideDecimal, v), rtl::Value::wideDecimal("12345678901234567890"));
}

TEST(OdbcConnectionString, AnUnknownDataSourceIsOracleUnresolvedIdentifier) {
  data::Connection c;
  c.params().set("DriverID", "Ora");
  c.params().set("Database", "ERPPROD");
  try {
    c.open();
    ADD_FAILURE() << "connected";
  } catch (const rtl::DatabaseError& e) {
    EXPECT_EQ(e.message(), "ORA-12154: TNS:could not resolve the connect identifier specified");
  }
}

TEST_F(OdbcClient, NamedParametersBindEveryKindAtEachOccurrence) {
  data::Query insert(&connection_);
  insert.setSqlText(
      "insert into t (id, amount, quantity, big, ratio, name, code, day)"
      " values (:id, :amount, :quantity, :big, :ratio, :name, :code, :day)");
  insert.param("id").setInteger(1);
  insert.param("AMOUNT").setFloat(1234.56);
  insert.param("quantity").setFloat(99999999999.9999);
  insert.param("big").setInteger(7);
  insert.param("ratio").setFloat(0.1);
  insert.param("name").setText("Ação: ';' e \"aspas\"");
  insert.param("code").setText("SP");
  insert.param("day").setDateTime(rtl::makeDateTime(2024, 3, 5, 13, 30, 15));
  insert.execSql();
  insert.param("id").setInteger(2);
  insert.param("name").setText("");  // the empty text is null
  insert.param("day").setDateTime(rtl::makeDate(1999, 12, 31));
  insert.execSql();

  data::Query q(&connection_);
  q.setSqlText(
      "select id, amount, quantity, ratio, name, day, ':id' literal from t"
      " where id = :id or (id > :id and :id = 99) -- :ignored");
  q.param("id").setInteger(1);
  q.open();
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.fieldByName("amount").asFloat(), 1234.56);
  EXPECT_EQ(q.fieldByName("quantity").asFloat(), 99999999999.9999);
  EXPECT_EQ(q.fieldByName("ratio").asFloat(), 0.1);
  EXPECT_EQ(q.fieldByName("name").asString(), "Ação: ';' e \"aspas\"");
  EXPECT_EQ(q.fieldByName("day").value(), rtl::Value::timestamp(rtl::makeDateTime(2024, 3, 5, 13, 30, 15)));
  EXPECT_EQ(q.fieldByName("literal").asString(), ":id");
  q.next();
  EXPECT_TRUE(q.eof());

  q.close();
  q.setSqlText("select name, day from t where id = :id");
  q.param("id").setInteger(2);
  q.open();
  EXPECT_TRUE(q.fieldByName("name").value().isNull());
  EXPECT_EQ(q.fieldByName("day").value(), rtl::Value::timestamp(rtl::makeDate(1999, 12, 31)));
}

TEST_F(OdbcClient, NumbersAreReadWithThePointWhateverTheRegionalSettings) {
  const rtl::RegionalSettings saved = rtl::regional();
  rtl::RegionalSettings brazil = saved;
  brazil.decimalSeparator = ',';
  rtl::setRegional(brazil);
  exec("insert into t (id, amount, ratio) values (1, 10.25, 0.000001)");
  data::Query q(&connection_);
  q.setSqlText("select amount, ratio, amount * 2 twice from t");
  q.open();
  // SQLite's driver describes its numbers as doubles and writes them with "."
  EXPECT_EQ(q.fieldByName("amount").value(), rtl::Value::real64(10.25));
  EXPECT_EQ(q.fieldByName("ratio").value(), rtl::Value::real64(0.000001));
  EXPECT_EQ(q.fieldByName("twice").asFloat(), 20.5);
  rtl::setRegional(saved);
}

// SQLite keeps texts longer than a column's declared size: they arrive
// whole, however the client reads them.
TEST_F(OdbcClient, TextsLongerThanTheirColumnsDescribedSizeArriveWhole) {
  std::string longText;
  for (int i = 0; i < 3000; ++i) longText += "ç";
  exec("insert into t (id, name, code) values (1, '" + longText + "', 'abcdef')");
  exec("insert into t (id, name) values (2, 'short')");
  data::Query q(&connection_);
  q.setSqlText("select name, code from t order by id");
  q.open();
  EXPECT_EQ(q.fieldByName("name").asString(), longText);
  EXPECT_EQ(q.fieldByName("code").asString(), "abcdef");
  q.next();
  EXPECT_EQ(q.fieldByName("name").asString(), "short");
  EXPECT_TRUE(q.fieldByName("code").value().isNull());
}

TEST_F(OdbcClient, TheDriversErrorsCarryItsOwnWordsWithoutTheirOrigin) {
  try {
    exec("select * from no_such_table");
    ADD_FAILURE() << "no error";
  } catch (const rtl::DatabaseError& e) {
    EXPECT_NE(e.message().find("no such table"), std::string::npos) << e.message();
    EXPECT_NE(e.message().front(), '[') << e.message();
  }
}

}  // namespace
