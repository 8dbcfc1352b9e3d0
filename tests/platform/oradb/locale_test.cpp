// The engine's conversions between numbers and text do not depend on the
// process locale. CTest runs this program twice: once as it starts (the "C"
// locale) and once after setlocale(LC_ALL, "pt_BR.UTF-8"), where the C
// library reads and writes "," as the decimal point. Both runs must give the
// answers below.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {
namespace {

class EngineUnderLocale : public EngineTest {};

struct Case {
  const char* sql;
  const char* expected;
};

const Case kCases[] = {
    {"select to_char(1234.5) from dual", "1234.5"},
    {"select to_char(0.5) from dual", ".5"},
    {"select to_char(-1234.5678, 'FM999G990D00') from dual", "-1,234.57"},
    {"select to_char(1e20) from dual", "100000000000000000000"},
    {"select to_number('1234.5') * 2 from dual", "2469"},
    {"select to_number('-0.25') from dual", "-0.25"},
    {"select 0.1 + 0.2 from dual", "0.3"},
    {"select trunc(8632.137, 2) from dual", "8632.13"},
    {"select round(2.675, 2) from dual", "2.68"},
    {"select to_char(date '2024-03-05' + 0.5, 'YYYYMMDD HH24:MI') from dual", "20240305 12:00"},
    {"select to_char(to_date('05/03/2024', 'DD/MM/YYYY') - 1, 'YYYYMMDD') from dual", "20240304"},
    {"select count(*) from dual where 1.5 between 1.25 and 1.75", "1"},
};

TEST_F(EngineUnderLocale, ConvertsNumbersWithTheDecimalPoint) {
  for (const Case& c : kCases) EXPECT_EQ(scalar(c.sql), c.expected) << c.sql;
}

TEST_F(EngineUnderLocale, BindsAndSumsKeepTheirFractions) {
  run("create table s.t (id number(4), amount number(15,4), day date)");
  auto insert = owner_->prepare("insert into s.t values (:id, :amount, :day)");
  insert->bind("id", Value::ofInteger(1));
  insert->bind("amount", Value::ofReal(1234.5678));
  insert->bind("day", Value::ofDate(2460375.5));  // 5 March 2024, noon
  insert->execute();
  insert->bind("id", Value::ofInteger(2));
  insert->bind("amount", Value::ofText("0.25"));
  insert->bind("day", Value::ofDate(2460375.0));
  insert->execute();
  EXPECT_EQ(scalar("select sum(amount) from s.t"), "1234.8178");
  EXPECT_EQ(scalar("select to_char(max(day), 'DD/MM/YYYY HH24:MI:SS') from s.t"), "05/03/2024 12:00:00");
  auto query = owner_->prepare("select count(*) from s.t where amount > :least");
  query->bind("least", Value::ofReal(0.5));
  query->execute();
  ASSERT_TRUE(query->next());
  EXPECT_EQ(show(query->value(0)), "1");
}

TEST_F(EngineUnderLocale, TheSessionsDecimalCharacterIsItsOwn) {
  owner_->nls().decimalCharacter = ',';
  owner_->nls().groupCharacter = '.';
  EXPECT_EQ(scalar("select to_char(1234.5) from dual"), "1234,5");
  EXPECT_EQ(scalar("select to_char(1234.5, 'FM999G990D00') from dual"), "1.234,50");
  EXPECT_EQ(scalar("select to_number('1234,5') * 2 from dual"), "2469");
}

}  // namespace
}  // namespace oradb::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const char* locale = std::getenv("ORADB_TEST_LOCALE")) {
    if (std::setlocale(LC_ALL, locale) == nullptr) {
      std::fprintf(stderr, "the locale %s is not installed: run scripts/bootstrap\n", locale);
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
