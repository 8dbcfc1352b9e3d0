// The session library on a stand-in database: session set-up, value kinds
// of the main connection, sequences and the daily log.
#include "tests/extract/export_fixture.h"

#include <fstream>

#include "platform/rtl/process.h"
#include "tests/support/private_odbc.h"

namespace {

namespace fs = std::filesystem;

// The stand-in's ODBC driver, registered for this process.
const auto* const kPrivateOdbc = ::testing::AddGlobalTestEnvironment(new testing_support::PrivateOdbc("session"));

using Session = ExportFixture;

double sessionCompany() {
  data::Query q(&Global_Library->DBXConnection);
  q.setSqlText("select varko.empresa_sessao() c from dual");
  q.open();
  return q.field(0).asFloat();
}

TEST_F(Session, SetUpEnablesTheRoleAndSetsTheCompanyAndLanguage) {
  connect();
  EXPECT_EQ(sessionCompany(), 1);
  data::Query q(&Global_Library->DBXConnection);
  q.setSqlText("select to_char(0.5) t, count(*) n from varko_fis.empresa");
  q.open();
  EXPECT_EQ(q.field(0).asString(), ",5");  // the session's decimal character is the comma
}

TEST_F(Session, DefaultCompanyMissingOrNotANumberIsZero) {
  for (const char* value : std::initializer_list<const char*>{"", "abc", nullptr}) {
    connect(value);
    EXPECT_EQ(sessionCompany(), 0) << (value ? value : "absent");
  }
}

TEST_F(Session, AFailingSetUpLeavesTheConnectionClosed) {
  library_ = std::make_unique<TGlobal_Library>();
  Global_Library = library_.get();
  data::Connection& c = Global_Library->DBXConnection;
  c.params().set("Database", db_ + ".missing");
  c.params().set("User_Name", erp::kServiceUser);
  c.params().set("Password", erp::kServicePassword);
  try {
    c.open();
    FAIL();
  } catch (const rtl::DatabaseError& e) {
    EXPECT_EQ(e.message().rfind("ORA-12154", 0), 0u) << e.message();
  }
  EXPECT_FALSE(c.connected());
}

// The main connection in process and through the stand-in's ODBC driver.
class ValueKinds : public ExportFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ValueKinds, OfTheMainConnection) {
  sql({"create table varko.tipos (n2 NUMBER(2), n4 NUMBER(4), n8 NUMBER(8), n9 NUMBER(9), n12_2 NUMBER(12,2),"
       " n12_5 NUMBER(12,5), n20_2 NUMBER(20,2), n20 NUMBER(20), n NUMBER, d DATE, c CHAR(3))",
       "insert into varko.tipos values (12, 1234, 12345678, 123456789, 1234.5, 1.25, 7.5,"
       " 1234567890123456, 0.5, to_date('05/03/2024 10:20:30','DD/MM/YYYY HH24:MI:SS'), 'ab')",
       "grant select on varko.tipos to VARKO_USER"});
  connect("1", GetParam() ? "DRIVER=OraDB;DBQ=" + db_ : "");
  data::Query q(&Global_Library->DBXConnection);
  q.setSqlText("select t.*, (select sum(n2) from varko.tipos) soma from varko.tipos t");
  q.open();
  using K = rtl::ValueKind;
  const std::pair<K, const char*> expected[] = {
      {K::Int8, "12"},         {K::Int16, "1234"},
      {K::Int32, "12345678"},  {K::Fixed4, "123456789"},
      {K::Fixed4, "1234,5"},   {K::Double, "1,25"},
      {K::Double, "7,5"},      {K::WideDecimal, "1234567890123456"},
      {K::Double, "0,5"},      {K::Timestamp, "05/03/2024 10:20:30"},
      {K::Text, "ab"},         {K::Double, "12"},
  };
  ASSERT_EQ(q.fieldCount(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(q.field(i).kind(), expected[i].first) << q.field(i).name();
    EXPECT_EQ(q.field(i).asString(), expected[i].second) << q.field(i).name();
  }
}

// The export's line of a row: read straight from the driver, the same text
// as each field's, nulls empty.
TEST_P(ValueKinds, ARowAsTextIsItsFieldsTextJoined) {
  sql({"create table varko.tipos (k NUMBER(2), n2 NUMBER(2), n9 NUMBER(9), n12_2 NUMBER(12,2), n12_5 NUMBER(12,5),"
       " n20 NUMBER(20), n NUMBER, d DATE, c CHAR(5), v VARCHAR2(10))",
       "insert into varko.tipos values (1, -12, 123456789, -1234.5, 1.25, 12345678901234567, 0.5,"
       " to_date('05/03/2024 10:20:30','DD/MM/YYYY HH24:MI:SS'), 'ab', 'Operação')",
       "insert into varko.tipos (k) values (2)",
       // Integers up to 15 digits are their digits; from 1E15 a double's text.
       "insert into varko.tipos (k, n) values (3, 999999999999999)",
       "insert into varko.tipos (k, n) values (4, -999999999999999)",
       "insert into varko.tipos (k, n) values (5, 1000000000000000)",
       "insert into varko.tipos (k, n) values (6, -1000000000000000)",
       "insert into varko.tipos (k, n) values (7, 0)",
       "grant select on varko.tipos to VARKO_USER"});
  connect("1", GetParam() ? "DRIVER=OraDB;DBQ=" + db_ : "");
  data::Query q(&Global_Library->DBXConnection);
  q.setSqlText("select t.*, to_char(n12_2) texto, n2 * 1000000 grande from varko.tipos t order by k");
  q.open();
  const char* const expected[] = {"1;-12;123456789;-1234,5;1,25;12345678901234567;0,5;05/03/2024 10:20:30;ab;Operação;"
                                  "-1234,5;-12000000",
                                  "2;;;;;;;;;;;",
                                  "3;;;;;;999999999999999;;;;;",
                                  "4;;;;;;-999999999999999;;;;;",
                                  "5;;;;;;1E15;;;;;",
                                  "6;;;;;;-1E15;;;;;",
                                  "7;;;;;;0;;;;;"};
  for (const char* line : expected) {
    ASSERT_FALSE(q.eof());
    std::string text;
    q.appendRowText(text, ';');
    EXPECT_EQ(text, line);
    std::string fields;
    for (int i = 0; i < q.fieldCount(); ++i) fields += (i > 0 ? ";" : "") + q.field(i).asString();
    EXPECT_EQ(fields, line);
    q.next();
  }
  EXPECT_TRUE(q.eof());
}

// Texts of every length arrive whole: long ones of a column, and of
// expressions whose length the driver can only estimate.
TEST_P(ValueKinds, TextsArriveWhole) {
  sql({"create table varko.textos (k NUMBER(2), v VARCHAR2(4000))",
       "insert into varko.textos values (1, rpad('ç', 3000, 'ç'))",
       "insert into varko.textos values (2, 'ab')",
       "grant select on varko.textos to VARKO_USER"});
  connect("1", GetParam() ? "DRIVER=OraDB;DBQ=" + db_ : "");
  data::Query q(&Global_Library->DBXConnection);
  q.setSqlText("select v, substr(v, 1, 3) || v || 'z' mais, to_char(k) || v num from varko.textos order by k");
  q.open();
  std::string longest;
  for (int i = 0; i < 3000; ++i) longest += "ç";
  std::string line;
  q.appendRowText(line, ';');
  EXPECT_EQ(line, longest + ";" + "ççç" + longest + "z;1" + longest);
  q.next();
  line.clear();
  q.appendRowText(line, ';');
  EXPECT_EQ(line, "ab;ababz;2ab");
}

TEST_P(ValueKinds, AWholeResultInMemoryWithItsRowid) {
  sql({"insert into varko_fis.empresa (codigo_empresa, razao_social) values (7, 'Loja Sete')",
       "insert into varko_fis.empresa (codigo_empresa, razao_social) values (8, 'Loja Oito')"});
  connect("1", GetParam() ? "DRIVER=OraDB;DBQ=" + db_ : "");
  data::Query q(&Global_Library->DBXConnection);
  q.setSqlText("select rowid, codigo_empresa, razao_social from varko_fis.empresa where codigo_empresa > :c"
               " order by codigo_empresa");
  q.param("c").setFloat(0);
  const data::ResultTable table = q.fetchAll();
  ASSERT_EQ(table.rows().size(), 2u);
  EXPECT_EQ(table.fieldIndex("ROWID"), 0);
  EXPECT_EQ(table.rows()[1][2], rtl::Value::string("Loja Oito"));
  // Each row keeps an identity of its own.
  EXPECT_FALSE(table.rows()[0][0].isNull());
  EXPECT_NE(table.rows()[0][0], table.rows()[1][0]);
}

INSTANTIATE_TEST_SUITE_P(Paths, ValueKinds, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Odbc" : "InProcess"; });

TEST_F(Session, GetSequencialTrimsTheNameAndNamesAMissingSequence) {
  connect();
  const double first = GetSequencial("  varko_ven.sq_historico_lumetra \t");
  EXPECT_EQ(GetSequencial("varko_ven.sq_historico_lumetra"), first + 1);
  try {
    GetSequencial(" varko_ven.nao_existe ");
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), "Sequence varko_ven.nao_existe não existe!");
  }
}

TEST_F(Session, SaveLogWritesTheDailyFile) {
  TGlobal_Library library;
  // Only this test's files go: the other log test runs beside it in the
  // same folder.
  const fs::path folder = fs::path(rtl::executableFolder()) / "LogPDV";
  const std::string day = rtl::formatDateTime("yymmdd", rtl::today());
  const fs::path sales = folder / ("Vendas" + day + ".txt");
  const fs::path notices = folder / ("Notificacoes_" + day + ".txt");
  fs::remove(sales);
  fs::remove(notices);
  library.SaveLog("Carga INICIO", "Vendas");
  library.SaveLog("INICIO e FIM", "Vendas");
  library.SaveLog("Carga FIM", "Vendas");
  library.SaveLog("fim em minúsculas", "Vendas");
  library.SaveLog("x", "");
  const std::string text = read(sales.string());
  const std::string stamp = rtl::formatDateTime("dd/mm/yyyy", rtl::today());
  EXPECT_EQ(text.substr(0, text.find(stamp)),
            "Carga INICIO\r\nINICIO e FIM\r\nCarga FIM\r\n\r\n");
  // The time-stamped line, in the 8-bit code page.
  EXPECT_NE(text.find(" - fim em min\xFAsculas\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(notices));
  fs::remove(sales);
  fs::remove(notices);
}

TEST_F(Session, SaveLogTurnsEachBadByteIntoOneQuestionMarkAndKeepsTheLineWhole) {
  TGlobal_Library library;
  const fs::path folder = fs::path(rtl::executableFolder()) / "LogPDV";
  const std::string day = rtl::formatDateTime("yymmdd", rtl::today());
  const fs::path bytes = folder / ("Bytes" + day + ".txt");
  fs::remove(bytes);
  // A stray continuation byte, a lead byte cut off before the end, a
  // four-byte lead with one continuation, an overlong "/", a character
  // outside the code page.
  library.SaveLog("a\x80" "b\xC3" "c\xF0\x9F" "d\xC0\xAF" "e\xE2\x82\xAC" "\xF0\x9F\x98\x80" "ç\xFF", "Bytes");
  const std::string text = read(bytes.string());
  const std::size_t dash = text.find(" - ");
  ASSERT_NE(dash, std::string::npos) << text;
  EXPECT_EQ(text.substr(dash + 3), "a?b?c??d??e\x80?\xE7?\r\n");
  fs::remove(bytes);
}

}  // namespace
