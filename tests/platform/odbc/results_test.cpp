// Result columns as an Oracle ODBC driver describes them, and their values:
// NULL, the empty text as NULL, accents, a 4000-character text read in
// pieces, the largest NUMBER(15,4), dates with their time; an error raised
// in the middle of a fetch; the catalog functions.
#include <clocale>
#include <cstring>

#include "odbc_fixture.h"

namespace odbc::test {
namespace {

const char kColumns[] = "select id, valor, duplo, quando, texto, sigla from app.tipos";

struct Described {
  std::string name;
  SQLSMALLINT type;
  SQLULEN size;
  SQLSMALLINT scale;
  std::string typeName;
};

TEST(OdbcResults, DescribesEveryColumnTypeAsOraclesDriverDoes) {
  Session session("DSN=types");
  Statement s(session.connection);
  ASSERT_EQ(SQLPrepare(s.get(), (SQLCHAR*)kColumns, SQL_NTS), SQL_SUCCESS) << s.errors();
  const std::vector<Described> expected = {{"ID", SQL_DECIMAL, 9, 0, "NUMBER"},
                                           {"VALOR", SQL_DECIMAL, 15, 4, "NUMBER"},
                                           {"DUPLO", SQL_DOUBLE, 15, 0, "NUMBER"},
                                           {"QUANDO", SQL_TYPE_TIMESTAMP, 19, 0, "DATE"},
                                           {"TEXTO", SQL_VARCHAR, 4000, 0, "VARCHAR2"},
                                           {"SIGLA", SQL_CHAR, 3, 0, "CHAR"}};
  SQLSMALLINT count = 0;
  ASSERT_EQ(SQLNumResultCols(s.get(), &count), SQL_SUCCESS);
  ASSERT_EQ(count, static_cast<SQLSMALLINT>(expected.size()));
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    const Described& e = expected[i - 1u];
    SQLCHAR name[64];
    SQLSMALLINT nameLength = 0, type = 0, scale = -1, nullable = -1;
    SQLULEN size = 0;
    ASSERT_EQ(SQLDescribeCol(s.get(), i, name, sizeof name, &nameLength, &type, &size, &scale, &nullable), SQL_SUCCESS);
    EXPECT_EQ(reinterpret_cast<char*>(name), e.name) << "column " << i;
    EXPECT_EQ(type, e.type) << e.name;
    EXPECT_EQ(size, e.size) << e.name;
    EXPECT_EQ(scale, e.scale) << e.name;
    // A result column does not say which table column it comes from.
    EXPECT_EQ(nullable, SQL_NULLABLE_UNKNOWN) << e.name;
    char typeName[32];
    ASSERT_EQ(SQLColAttribute(s.get(), i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, nullptr, nullptr), SQL_SUCCESS);
    EXPECT_EQ(std::string(typeName), e.typeName) << e.name;
  }
}

TEST(OdbcResults, ColumnsOfATableCarryTheirNullability) {
  Session session("DSN=types");
  Statement s(session.connection);
  ASSERT_EQ(SQLColumns(s.get(), nullptr, 0, (SQLCHAR*)"APP", SQL_NTS, (SQLCHAR*)"TIPOS", SQL_NTS, nullptr, 0), SQL_SUCCESS)
      << s.errors();
  // COLUMN_NAME, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, DECIMAL_DIGITS, NULLABLE, IS_NULLABLE
  std::vector<std::string> described;
  for (const std::string& row : s.rows()) {
    std::vector<std::string> f;
    for (std::size_t start = 0;;) {
      const std::size_t bar = row.find('|', start);
      f.push_back(row.substr(start, bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    described.push_back(f[3] + " " + f[4] + " " + f[5] + " " + f[6] + " " + f[8] + " " + f[10] + " " + f[17]);
  }
  EXPECT_EQ(described, (std::vector<std::string>{"ID 3 NUMBER 9 0 0 NO", "VALOR 3 NUMBER 15 4 1 YES",
                                                 "DUPLO 8 NUMBER 15 0 1 YES", "QUANDO 93 DATE 19 0 1 YES",
                                                 "TEXTO 12 VARCHAR2 4000 NULL 1 YES", "SIGLA 1 CHAR 3 NULL 1 YES"}));
}

class OdbcValues : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Session session("DSN=types");
    Statement s(session.connection);
    s.run("delete from app.tipos where id between 100 and 199");
    s.run("insert into app.tipos (id) values (101)");
    s.run("insert into app.tipos values (102, 99999999999.9999, 0.1, "
          "to_date('2024-02-29 23:59:58', 'YYYY-MM-DD HH24:MI:SS'), '', 'ab')");
    s.run("insert into app.tipos values (103, -99999999999.9999, 0.0000001, to_date('2024-03-01', 'YYYY-MM-DD'), "
          "'Atlântida ação ç', 'xyz')");
    // 4000 characters of two bytes each.
    std::string text;
    for (int i = 0; i < 4000; ++i) text += i % 2 == 0 ? "é" : "ã";
    SQLLEN length = static_cast<SQLLEN>(text.size());
    ASSERT_EQ(SQLPrepare(s.get(), (SQLCHAR*)"insert into app.tipos (id, texto) values (104, ?)", SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 4000, 0, text.data(),
                               length, &length),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.errors();
    longText() = text;
  }
  static std::string& longText() {
    static std::string text;
    return text;
  }
  Session session{"DSN=types"};
  Statement s{session.connection};
};

TEST_F(OdbcValues, EveryTypeReadsAsTextWithAllItsDigits) {
  ASSERT_EQ(s.execDirect(std::string(kColumns) + " where id between 101 and 103 order by id"), SQL_SUCCESS) << s.errors();
  EXPECT_EQ(s.rows(), (std::vector<std::string>{
                          "101|NULL|NULL|NULL|NULL|NULL",
                          "102|99999999999.9999|0.1|2024-02-29 23:59:58|NULL|ab ",
                          "103|-99999999999.9999|0.0000001|2024-03-01 00:00:00|Atlântida ação ç|xyz",
                      }));
}

// The program runs under pt_BR, whose C library writes "," in numbers.
TEST_F(OdbcValues, NumbersReadTheSameUnderALocaleWithADecimalComma) {
  const std::string previous = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, "pt_BR.UTF-8"), nullptr);
  SQLLEN length = 6;
  char parameter[] = "0.0625";
  ASSERT_EQ(SQLPrepare(s.get(), (SQLCHAR*)"select valor, ? from app.tipos where id = 102", SQL_NTS), SQL_SUCCESS);
  SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DOUBLE, 0, 0, parameter, length, &length);
  ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.errors();
  const std::vector<std::string> rows = s.rows();
  setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(rows, std::vector<std::string>{"99999999999.9999|0.0625"});
}

TEST_F(OdbcValues, NumbersAndDatesReadIntoTheirCTypes) {
  ASSERT_EQ(s.execDirect("select id, valor, quando from app.tipos where id = 102"), SQL_SUCCESS) << s.errors();
  ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
  SQLINTEGER id = 0;
  double valor = 0;
  SQL_TIMESTAMP_STRUCT quando{};
  SQLLEN indicator = 0;
  EXPECT_EQ(SQLGetData(s.get(), 1, SQL_C_SLONG, &id, 0, &indicator), SQL_SUCCESS);
  EXPECT_EQ(id, 102);
  EXPECT_EQ(SQLGetData(s.get(), 2, SQL_C_DOUBLE, &valor, 0, &indicator), SQL_SUCCESS);
  EXPECT_EQ(valor, 99999999999.9999);
  EXPECT_EQ(SQLGetData(s.get(), 3, SQL_C_TYPE_TIMESTAMP, &quando, 0, &indicator), SQL_SUCCESS);
  EXPECT_EQ(indicator, static_cast<SQLLEN>(sizeof quando));
  EXPECT_EQ((std::vector<int>{quando.year, quando.month, quando.day, quando.hour, quando.minute, quando.second}),
            (std::vector<int>{2024, 2, 29, 23, 59, 58}));
  SQL_NUMERIC_STRUCT numeric{};
  EXPECT_EQ(SQLGetData(s.get(), 2, SQL_C_NUMERIC, &numeric, sizeof numeric, &indicator), SQL_SUCCESS_WITH_INFO)
      << "the fraction does not fit the default scale 0";
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "01S07");
}

TEST_F(OdbcValues, TimestampsAreDescribedAndReadWithTheirFraction) {
  ASSERT_EQ(s.execDirect("select timestamp '2024-02-29 23:59:58.123456789' t9, "
                         "cast(timestamp '2024-02-29 23:59:58.5' as timestamp(3)) t3 from dual"),
            SQL_SUCCESS)
      << s.errors();
  const std::vector<Described> expected = {{"T9", SQL_TYPE_TIMESTAMP, 29, 9, "TIMESTAMP"},
                                           {"T3", SQL_TYPE_TIMESTAMP, 23, 3, "TIMESTAMP"}};
  for (SQLUSMALLINT i = 1; i <= 2; ++i) {
    const Described& e = expected[i - 1u];
    SQLCHAR name[64];
    SQLSMALLINT nameLength = 0, type = 0, scale = -1, nullable = -1;
    SQLULEN size = 0;
    ASSERT_EQ(SQLDescribeCol(s.get(), i, name, sizeof name, &nameLength, &type, &size, &scale, &nullable), SQL_SUCCESS);
    EXPECT_EQ(type, e.type) << e.name;
    EXPECT_EQ(size, e.size) << e.name;
    EXPECT_EQ(scale, e.scale) << e.name;
    char typeName[32];
    ASSERT_EQ(SQLColAttribute(s.get(), i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, nullptr, nullptr), SQL_SUCCESS);
    EXPECT_EQ(std::string(typeName), e.typeName) << e.name;
  }
  ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
  SQL_TIMESTAMP_STRUCT t9{};
  SQLLEN indicator = 0;
  EXPECT_EQ(SQLGetData(s.get(), 1, SQL_C_TYPE_TIMESTAMP, &t9, 0, &indicator), SQL_SUCCESS);
  EXPECT_EQ((std::vector<long>{t9.year, t9.month, t9.day, t9.hour, t9.minute, t9.second, static_cast<long>(t9.fraction)}),
            (std::vector<long>{2024, 2, 29, 23, 59, 58, 123456789}));
  char text[64];
  EXPECT_EQ(SQLGetData(s.get(), 2, SQL_C_CHAR, text, sizeof text, &indicator), SQL_SUCCESS);
  EXPECT_EQ(std::string(text), "2024-02-29 23:59:58.5");
}

TEST_F(OdbcValues, BoundColumnsAreFilledByEachFetch) {
  ASSERT_EQ(s.execDirect("select id, texto from app.tipos where id in (101, 103) order by id"), SQL_SUCCESS);
  SQLINTEGER id = 0;
  char texto[64];
  SQLLEN idIndicator = 0, textoIndicator = 0;
  ASSERT_EQ(SQLBindCol(s.get(), 1, SQL_C_SLONG, &id, 0, &idIndicator), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(s.get(), 2, SQL_C_CHAR, texto, sizeof texto, &textoIndicator), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
  EXPECT_EQ(id, 101);
  EXPECT_EQ(textoIndicator, SQL_NULL_DATA);
  ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
  EXPECT_EQ(id, 103);
  EXPECT_STREQ(texto, "Atlântida ação ç");
  EXPECT_EQ(textoIndicator, static_cast<SQLLEN>(std::strlen("Atlântida ação ç")));
  EXPECT_EQ(SQLFetch(s.get()), SQL_NO_DATA);
}

TEST_F(OdbcValues, ALongTextComesInPiecesCutBetweenCharacters) {
  ASSERT_EQ(s.execDirect("select texto from app.tipos where id = 104"), SQL_SUCCESS) << s.errors();
  ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
  std::string joined;
  std::vector<SQLLEN> remaining;
  char piece[1000];
  SQLLEN indicator = 0;
  SQLRETURN rc;
  while ((rc = SQLGetData(s.get(), 1, SQL_C_CHAR, piece, sizeof piece, &indicator)) != SQL_NO_DATA) {
    ASSERT_TRUE(SQL_SUCCEEDED(rc)) << s.errors();
    if (rc == SQL_SUCCESS_WITH_INFO) {
      EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "01004");
    }
    remaining.push_back(indicator);
    joined += piece;
  }
  EXPECT_EQ(joined, longText());
  // 999 bytes and the null fit each piece; 998 of them end a character.
  ASSERT_EQ(remaining.size(), 9u);
  EXPECT_EQ(remaining[0], 8000);
  EXPECT_EQ(remaining[1], 8000 - 998);
}

TEST_F(OdbcValues, TextReadsAsUtf16ForWideBuffers) {
  ASSERT_EQ(s.execDirect("select texto from app.tipos where id = 103"), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
  SQLWCHAR wide[64];
  SQLLEN indicator = 0;
  ASSERT_EQ(SQLGetData(s.get(), 1, SQL_C_WCHAR, wide, sizeof wide, &indicator), SQL_SUCCESS);
  const std::u16string expected = u"Atlântida ação ç";
  EXPECT_EQ(indicator, static_cast<SQLLEN>(expected.size() * 2));
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide)), expected);
}

TEST(OdbcResults, AnErrorInTheMiddleOfAFetchIsReportedAtItsRow) {
  Session session("DSN=types");
  Statement s(session.connection);
  s.run("delete from app.tipos where id between 200 and 299");
  s.run("insert into app.tipos (id, texto) values (201, '1')");
  s.run("insert into app.tipos (id, texto) values (202, 'x')");
  s.run("insert into app.tipos (id, texto) values (203, '3')");
  ASSERT_EQ(s.execDirect("select id, to_number(texto) from app.tipos where id between 200 and 299 order by id"),
            SQL_SUCCESS)
      << s.errors();
  ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
  EXPECT_EQ(textOf(s.get(), 2), "1");
  EXPECT_EQ(SQLFetch(s.get()), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "22018") << s.errors();
  EXPECT_EQ(nativeError(SQL_HANDLE_STMT, s.get()), 1722);
  EXPECT_EQ(SQLCloseCursor(s.get()), SQL_SUCCESS);
  ASSERT_EQ(s.execDirect("select count(*) from app.tipos where id between 200 and 299"), SQL_SUCCESS) << s.errors();
  EXPECT_EQ(s.rows(), std::vector<std::string>{"3"});
}

TEST(OdbcResults, RowCountsOfChanges) {
  Session session("DSN=types");
  Statement s(session.connection);
  s.run("delete from app.tipos where id between 300 and 399");
  const auto rowCount = [&](const std::string& sql, SQLRETURN expected) {
    EXPECT_EQ(s.execDirect(sql), expected) << sql << "\n" << s.errors();
    SQLLEN n = -2;
    SQLRowCount(s.get(), &n);
    SQLFreeStmt(s.get(), SQL_CLOSE);
    return n;
  };
  EXPECT_EQ(rowCount("insert into app.tipos (id) values (301)", SQL_SUCCESS), 1);
  EXPECT_EQ(rowCount("insert into app.tipos (id) values (302)", SQL_SUCCESS), 1);
  EXPECT_EQ(rowCount("update app.tipos set sigla = 'u' where id between 300 and 399", SQL_SUCCESS), 2);
  EXPECT_EQ(rowCount("update app.tipos set sigla = 'u' where id = 399", SQL_NO_DATA), 0);
  EXPECT_EQ(rowCount("delete from app.tipos where id between 300 and 399", SQL_SUCCESS), 2);
  EXPECT_EQ(rowCount("delete from app.tipos where id between 300 and 399", SQL_NO_DATA), 0);
  EXPECT_EQ(rowCount("select id from app.tipos", SQL_SUCCESS), -1);
}

TEST(OdbcCatalog, TablesAreThoseTheSessionMayRead) {
  Session session("DSN=types");
  Statement s(session.connection);
  ASSERT_EQ(SQLTables(s.get(), nullptr, 0, nullptr, 0, nullptr, 0, (SQLCHAR*)"'TABLE','VIEW'", SQL_NTS), SQL_SUCCESS)
      << s.errors();
  EXPECT_EQ(s.rows(), (std::vector<std::string>{"NULL|APP|TIPOS|TABLE|NULL", "NULL|SYS|DUAL|TABLE|NULL"}));
  SQLFreeStmt(s.get(), SQL_CLOSE);
  ASSERT_EQ(SQLTables(s.get(), nullptr, 0, (SQLCHAR*)"a_p", SQL_NTS, (SQLCHAR*)"T%", SQL_NTS, nullptr, 0), SQL_SUCCESS);
  EXPECT_EQ(s.rows(), (std::vector<std::string>{"NULL|APP|TIPOS|TABLE|NULL"}));
}

TEST(OdbcCatalog, TypesAreOraclesWithTheirOdbcTypes) {
  Session session("DSN=types");
  Statement s(session.connection);
  ASSERT_EQ(SQLGetTypeInfo(s.get(), SQL_ALL_TYPES), SQL_SUCCESS) << s.errors();
  std::vector<std::string> types;
  for (const std::string& row : s.rows()) types.push_back(row.substr(0, row.find('|', row.find('|') + 1)));
  EXPECT_EQ(types, (std::vector<std::string>{"CHAR|1", "NUMBER|3", "NUMBER|8", "VARCHAR2|12", "DATE|93"}));
}

}  // namespace
}  // namespace odbc::test
