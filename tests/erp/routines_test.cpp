// The ERP's routines and procedures, called from SQL as the extracts and the
// program's session set-up call them.

#include <gtest/gtest.h>

#include "erp/schema.h"
#include "erp_test_support.h"

namespace erp {
namespace {

using test::scalar;

// Each test gets a new empty database with an owner session on it.
class Routines : public testing::Test {
 protected:
  void SetUp() override {
    createDatabase(db_);
    session_ = oradb::Session::openAsOwner(db_);
  }

  test::TempFolder folder_;
  // db_ relies on folder_ being declared, and so initialized, first.
  std::string db_ = folder_.path("erp.db");
  std::unique_ptr<oradb::Session> session_;
};

// Only digits are kept, in order. The result is text, so a leading zero survives. Input without
// digits, or a null input, gives null.
TEST_F(Routines, SoNumeroKeepsTheDigitsInTheirOrder) {
  struct Case {
    oradb::Value argument;
    oradb::Value expected;
  };
  const Case cases[] = {
      {oradb::Value::ofText("12.345.678/0001-90"), oradb::Value::ofText("12345678000190")},
      {oradb::Value::ofText("05089-000"), oradb::Value::ofText("05089000")},  // leading zero kept
      {oradb::Value::ofText("a1 b2;3"), oradb::Value::ofText("123")},
      {oradb::Value::ofText("sem dígitos"), oradb::Value::null()},
      {oradb::Value::null(), oradb::Value::null()},
  };
  auto query = session_->prepare("select varko.so_numero(:t) from dual");
  for (const Case& c : cases) {
    query->bind("t", c.argument);
    query->execute();
    ASSERT_TRUE(query->next());
    const oradb::Value result = query->value(0);
    // Both null-ness and text are compared, so a null result is told apart from a text one.
    EXPECT_EQ(result.isNull(), c.expected.isNull()) << c.argument.text;
    EXPECT_EQ(result.text, c.expected.text) << c.argument.text;
  }
}

// Material 7 in warehouse 10 has three balances. The warehouse 20 row and the material 8 row must
// never be picked for (7, 10).
TEST_F(Routines, StockIsTheLatestBalanceOnOrBeforeTheMoment) {
  for (const char* row : {"(7, 10, to_date('2025-03-01','YYYY-MM-DD'), 5)",
                          "(7, 10, to_date('2025-03-05 18:00','YYYY-MM-DD HH24:MI'), -3.5)",
                          "(7, 10, to_date('2025-03-09','YYYY-MM-DD'), 12.25)",
                          "(7, 20, to_date('2025-02-01','YYYY-MM-DD'), 99)",
                          "(8, 10, to_date('2025-02-01','YYYY-MM-DD'), 42)"})
    session_->execute(std::string("insert into varko_mat.saldo_almoxarifado values ") + row);

  struct Case {
    const char* moment;
    int warehouse;
    bool none;
    double quantity;
  };
  // Take 2025-03-05 00:00: the balance dated 18:00 that day is later, so 5 from 03-01 still
  // stands. At 03-08 12:00 the latest is -3.5, and any moment after 03-09 gives 12.25. Before
  // 03-01, or for warehouse 30, there is no balance, so the result is null.
  const Case cases[] = {
      {"2025-02-28 23:59", 10, true, 0},   // before the first balance
      {"2025-03-01 00:00", 10, false, 5},  // on its day
      {"2025-03-05 00:00", 10, false, 5},  // the day's balance came later that day
      {"2025-03-05 18:00", 10, false, -3.5},
      {"2025-03-08 12:00", 10, false, -3.5},  // negative as it is
      {"2030-01-01 00:00", 10, false, 12.25},
      {"2025-03-09 00:00", 30, true, 0},  // a warehouse without balances
  };
  auto query = session_->prepare(
      "select varko_mat.estoque_atual_almoxarifado(7, :w, to_date(:d,'YYYY-MM-DD HH24:MI')) from dual");
  for (const Case& c : cases) {
    query->bind("w", oradb::Value::ofInteger(c.warehouse));
    query->bind("d", oradb::Value::ofText(c.moment));
    query->execute();
    ASSERT_TRUE(query->next());
    const oradb::Value v = query->value(0);
    ASSERT_EQ(v.isNull(), c.none) << c.moment;
    if (!c.none) {
      // Whole balances such as 5 may come back as integer values and fractional ones as reals, so
      // both are turned into a double.
      const double quantity = v.kind == oradb::Value::Kind::Integer ? static_cast<double>(v.integer) : v.real;
      EXPECT_DOUBLE_EQ(quantity, c.quantity) << c.moment;
    }
  }
  // A null moment also gives null.
  EXPECT_TRUE(scalar(*session_, "select varko_mat.estoque_atual_almoxarifado(7, 10, null) from dual").isNull());
}

// Before the call, numbers print with '.'. Afterwards they print with ',' and dates print as
// DD/MM/YYYY.
TEST_F(Routines, SetNlsParametersMakesTheSessionBrazilian) {
  const char* number = "select to_char(1234.5) from dual";
  const char* date = "select to_char(to_date('2024-12-31','YYYY-MM-DD')) from dual";
  EXPECT_EQ(scalar(*session_, number).text, "1234.5");
  session_->execute("BEGIN VARKO.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(scalar(*session_, number).text, "1234,5");
  EXPECT_EQ(scalar(*session_, date).text, "31/12/2024");
}

// The company belongs to the session. A second session on the same file still sees null after the
// first one set 3.
TEST_F(Routines, SetEmpresaKeepsTheCompanyForTheSession) {
  EXPECT_TRUE(scalar(*session_, "select varko.empresa_sessao() from dual").isNull());
  session_->execute("BEGIN VARKO.PKG_VARKO.SET_EMPRESA(3); END;");
  EXPECT_EQ(test::count(*session_, "select varko.empresa_sessao() from dual"), 3);
  auto other = oradb::Session::openAsOwner(db_);
  EXPECT_TRUE(scalar(*other, "select varko.empresa_sessao() from dual").isNull());
}

}  // namespace
}  // namespace erp
