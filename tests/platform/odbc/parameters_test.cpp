// Positional parameters of every C type an application binds, read back as
// the text of the column they were written to; the number and description
// of a statement's parameters; parameters the driver cannot take.
#include <cstring>

#include "odbc_fixture.h"

namespace odbc::test {
namespace {

template <typename T>
std::vector<unsigned char> bytesOf(const T& value) {
  std::vector<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

std::vector<unsigned char> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<unsigned char> wideBytes(const std::u16string& text) {
  std::vector<unsigned char> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

SQL_NUMERIC_STRUCT numeric(std::uint64_t magnitude, int scale, bool negative) {
  SQL_NUMERIC_STRUCT n{};
  n.precision = 38;
  n.scale = static_cast<SQLSCHAR>(scale);
  n.sign = negative ? 0 : 1;
  for (int i = 0; i < 8; ++i) n.val[i] = static_cast<SQLCHAR>(magnitude >> (8 * i));
  return n;
}

struct ParameterCase {
  const char* name;
  SQLSMALLINT cType;
  SQLSMALLINT sqlType;
  std::vector<unsigned char> value;
  SQLLEN indicator;  // SQL_NTS, a length, or SQL_NULL_DATA
  const char* column;
  const char* expected;  // the column's text, or the SQLSTATE of the error
};

std::vector<ParameterCase> parameterCases() {
  std::vector<unsigned char> nts = textBytes("ação");
  nts.push_back(0);
  return {
      {"CharText", SQL_C_CHAR, SQL_VARCHAR, nts, SQL_NTS, "texto", "ação"},
      {"CharWithLength", SQL_C_CHAR, SQL_VARCHAR, textBytes("abcdef"), 3, "texto", "abc"},
      {"CharEmptyIsNull", SQL_C_CHAR, SQL_VARCHAR, textBytes("x"), 0, "texto", "NULL"},
      {"CharNumberForDecimal", SQL_C_CHAR, SQL_DECIMAL, textBytes("-1234.5678"), 10, "valor", "-1234.5678"},
      {"CharDateForTimestamp", SQL_C_CHAR, SQL_TYPE_TIMESTAMP, textBytes("2024-02-29 13:14:15"), 19, "quando",
       "2024-02-29 13:14:15"},
      {"WideText", SQL_C_WCHAR, SQL_WVARCHAR, wideBytes(u"Atlântida"), SQL_NTS, "texto", "Atlântida"},
      {"Null", SQL_C_CHAR, SQL_VARCHAR, textBytes("x"), SQL_NULL_DATA, "texto", "NULL"},
      {"SignedLong", SQL_C_SLONG, SQL_INTEGER, bytesOf<SQLINTEGER>(-123456), 0, "valor", "-123456"},
      {"SignedShort", SQL_C_SSHORT, SQL_SMALLINT, bytesOf<SQLSMALLINT>(32767), 0, "valor", "32767"},
      {"UnsignedTiny", SQL_C_UTINYINT, SQL_TINYINT, bytesOf<SQLCHAR>(255), 0, "valor", "255"},
      {"Bit", SQL_C_BIT, SQL_BIT, bytesOf<SQLCHAR>(1), 0, "valor", "1"},
      {"BigInt", SQL_C_SBIGINT, SQL_BIGINT, bytesOf<SQLBIGINT>(4503599627370497LL), 0, "duplo", "4503599627370497"},
      {"Double", SQL_C_DOUBLE, SQL_DOUBLE, bytesOf(0.1), 0, "duplo", "0.1"},
      {"Float", SQL_C_FLOAT, SQL_REAL, bytesOf(0.5f), 0, "duplo", "0.5"},
      {"Numeric", SQL_C_NUMERIC, SQL_DECIMAL, bytesOf(numeric(12345678, 3, false)), 0, "valor", "12345.678"},
      {"NegativeNumeric", SQL_C_NUMERIC, SQL_DECIMAL, bytesOf(numeric(999999999999999, 4, true)), 0, "valor",
       "-99999999999.9999"},
      {"Timestamp", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
       bytesOf(SQL_TIMESTAMP_STRUCT{2024, 2, 29, 23, 59, 58, 500000000}), 0, "quando", "2024-02-29 23:59:58"},
      {"Date", SQL_C_TYPE_DATE, SQL_TYPE_DATE, bytesOf(SQL_DATE_STRUCT{2023, 12, 31}), 0, "quando",
       "2023-12-31 00:00:00"},
  };
}

std::vector<ParameterCase> parameterErrors() {
  return {
      {"TextThatIsNoNumber", SQL_C_CHAR, SQL_DECIMAL, textBytes("12,5"), 4, "valor", "22018"},
      {"TextThatIsNoDate", SQL_C_CHAR, SQL_TYPE_TIMESTAMP, textBytes("31/12/2024"), 10, "quando", "22007"},
      {"MonthThirteen", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, bytesOf(SQL_TIMESTAMP_STRUCT{2024, 13, 1, 0, 0, 0, 0}),
       0, "quando", "22008"},
      {"February30", SQL_C_TYPE_DATE, SQL_TYPE_DATE, bytesOf(SQL_DATE_STRUCT{2023, 2, 29}), 0, "quando", "22008"},
      {"TextThatIsNoUtf8", SQL_C_CHAR, SQL_VARCHAR, {0x61, 0xE7, 0xE3, 0x6F}, 4, "texto", "22021"},
      {"DataAtExecution", SQL_C_CHAR, SQL_VARCHAR, textBytes("x"), SQL_DATA_AT_EXEC, "texto", "HYC00"},
      {"TooLargeForTheColumn", SQL_C_DOUBLE, SQL_DOUBLE, bytesOf(1e12), 0, "valor", "22003"},
  };
}

class OdbcParameter : public testing::TestWithParam<ParameterCase> {
 protected:
  // Inserts the case's value with a prepared INSERT; the return code.
  SQLRETURN insert(Statement& s, SQLINTEGER& id, ParameterCase& c) {
    const std::string sql = std::string("insert into app.tipos (id, ") + c.column + ") values (?, ?)";
    EXPECT_EQ(SQLPrepare(s.get(), (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_SUCCESS) << s.errors();
    EXPECT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(SQLBindParameter(s.get(), 2, SQL_PARAM_INPUT, c.cType, c.sqlType, 4000, 4, c.value.data(),
                               static_cast<SQLLEN>(c.value.size()), &c.indicator),
              SQL_SUCCESS)
        << s.errors();
    return SQLExecute(s.get());
  }
  // A row of its own per case.
  SQLINTEGER idOf() const { return 1000 + static_cast<SQLINTEGER>(std::hash<std::string>{}(GetParam().name) % 100000); }
};

class OdbcParameterValue : public OdbcParameter {};
class OdbcParameterError : public OdbcParameter {};

TEST_P(OdbcParameterValue, IsWrittenAsTheColumnsValue) {
  Session session("DSN=types");
  Statement s(session.connection);
  ParameterCase c = GetParam();
  SQLINTEGER id = idOf();
  s.run("delete from app.tipos where id = " + std::to_string(id));
  ASSERT_EQ(insert(s, id, c), SQL_SUCCESS) << s.errors();
  Statement read(session.connection);
  ASSERT_EQ(read.execDirect(std::string("select ") + c.column + " from app.tipos where id = " + std::to_string(id)),
            SQL_SUCCESS);
  EXPECT_EQ(read.rows(), std::vector<std::string>{c.expected});
}

TEST_P(OdbcParameterError, FailsTheExecutionWithItsSqlstate) {
  Session session("DSN=types");
  Statement s(session.connection);
  ParameterCase c = GetParam();
  SQLINTEGER id = idOf();
  EXPECT_EQ(insert(s, id, c), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), c.expected) << s.errors();
}

const auto caseName = [](const testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(CTypes, OdbcParameterValue, testing::ValuesIn(parameterCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Cases, OdbcParameterError, testing::ValuesIn(parameterErrors()), caseName);

TEST(OdbcParameters, AreCountedAndDescribedByPosition) {
  Session session("DSN=types");
  Statement s(session.connection);
  // Markers inside literals, quoted names and comments are text.
  ASSERT_EQ(SQLPrepare(s.get(),
                       (SQLCHAR*)"select '?' \"?\" from app.tipos /* ? */ where id = ? -- ?\n and texto = ?", SQL_NTS),
            SQL_SUCCESS)
      << s.errors();
  SQLSMALLINT count = 0;
  ASSERT_EQ(SQLNumParams(s.get(), &count), SQL_SUCCESS);
  EXPECT_EQ(count, 2);
  SQLSMALLINT type = 0, digits = -1, nullable = -1;
  SQLULEN size = 0;
  ASSERT_EQ(SQLDescribeParam(s.get(), 2, &type, &size, &digits, &nullable), SQL_SUCCESS);
  EXPECT_EQ(type, SQL_VARCHAR);
  EXPECT_EQ(size, 4000u);
  EXPECT_EQ(nullable, SQL_NULLABLE);
  EXPECT_EQ(SQLDescribeParam(s.get(), 3, &type, &size, &digits, &nullable), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "07009");
}

TEST(OdbcParameters, NamedBindVariablesBindByPositionOfFirstOccurrence) {
  Session session("DSN=types");
  Statement s(session.connection);
  ASSERT_EQ(SQLPrepare(s.get(), (SQLCHAR*)"select :b || :a || :b from dual", SQL_NTS), SQL_SUCCESS) << s.errors();
  SQLSMALLINT count = 0;
  SQLNumParams(s.get(), &count);
  EXPECT_EQ(count, 2);
  char b[] = "B", a[] = "A";
  SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, b, 2, nullptr);
  SQLBindParameter(s.get(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, a, 2, nullptr);
  ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.errors();
  EXPECT_EQ(s.rows(), std::vector<std::string>{"BAB"});
}

TEST(OdbcParameters, AnUnboundParameterFailsTheExecution) {
  Session session("DSN=types");
  Statement s(session.connection);
  ASSERT_EQ(SQLPrepare(s.get(), (SQLCHAR*)"select ? from dual", SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(SQLExecute(s.get()), SQL_ERROR);
  EXPECT_EQ(sqlstate(SQL_HANDLE_STMT, s.get()), "07002") << s.errors();
}

}  // namespace
}  // namespace odbc::test
