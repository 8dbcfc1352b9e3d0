// Conformance with Oracle, by category: each row is a statement and the
// answer Oracle's SQL Language Reference documents for it. Text results are
// shown between [ ] so that the blanks of a format model count.
#include <gtest/gtest.h>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {
namespace {

struct Row {
  const char* sql;
  const char* expected;  // the value, or the ORA- message the statement fails with
};

struct Category {
  const char* name;
  char decimal;  // the session's decimal and group characters
  char group;
  std::vector<Row> rows;
};

const Category kCategories[] = {
    {"NumberFormats", '.', ',',
     {
         {"select '['||to_char(234.5,'FM999G999G990D00')||']' from dual", "[234.50]"},
         {"select '['||to_char(234.5,'999,999,990.00')||']' from dual", "[         234.50]"},
         {"select '['||to_char(1234567.891,'999,999,990.00')||']' from dual", "[   1,234,567.89]"},
         {"select '['||to_char(1,'0,000')||']' from dual", "[ 0,001]"},
         {"select '['||to_char(1234.5,'FM9990.99')||']' from dual", "[1234.5]"},
         {"select '['||to_char(10,'FM9990.99')||']' from dual", "[10.]"},
         {"select '['||to_char(1234,'999')||']' from dual", "[####]"},
         {"select '['||to_char(123456,'99.99')||']' from dual", "[######]"},
         {"select '['||to_char(0,'99.99')||']' from dual", "[   .00]"},
         {"select '['||to_char(0,'90.99')||']' from dual", "[  0.00]"},
         {"select '['||to_char(-0.2,'99.99')||']' from dual", "[  -.20]"},
         {"select '['||to_char(0,'9999')||']' from dual", "[    0]"},
         {"select '['||to_char(0,'B9999')||']' from dual", "[     ]"},
         {"select '['||to_char(1,'B9999')||']' from dual", "[    1]"},
         {"select '['||to_char(123.456,'999.999')||']' from dual", "[ 123.456]"},
         {"select '['||to_char(-123.456,'999.999')||']' from dual", "[-123.456]"},
         {"select '['||to_char(123.45,'FM999.009')||']' from dual", "[123.45]"},
         {"select '['||to_char(123,'FM999.009')||']' from dual", "[123.00]"},
         {"select '['||to_char(123.456,'9.9EEEE')||']' from dual", "[  1.2E+02]"},
         {"select '['||to_char(1E+123,'9.9EEEE')||']' from dual", "[ 1.0E+123]"},
         {"select '['||to_char(123.456,'FM9.9EEEE')||']' from dual", "[1.2E+02]"},
         {"select '['||to_char(123.45,'FML999.99')||']' from dual", "[$123.45]"},
         {"select '['||to_char(1,'$999')||']' from dual", "[   $1]"},
         {"select '['||to_char(-1,'$999')||']' from dual", "[  -$1]"},
         {"select '['||to_char(1234567890,'9999999999S')||']' from dual", "[1234567890+]"},
         {"select '['||to_char(-1234567890,'9999999999S')||']' from dual", "[1234567890-]"},
         {"select '['||to_char(123.45,'S9999.99')||']' from dual", "[ +123.45]"},
         {"select '['||to_char(-123.45,'9999.99MI')||']' from dual", "[ 123.45-]"},
         {"select '['||to_char(-123.45,'9999.99PR')||']' from dual", "[ <123.45>]"},
         {"select '['||to_char(123.45,'9999.99PR')||']' from dual", "[  123.45 ]"},
         {"select '['||to_char(123,'FM9999V99')||']' from dual", "[12300]"},
         {"select '['||to_char(255,'XX')||']' from dual", "[ FF]"},
         {"select '['||to_char(255,'FMxx')||']' from dual", "[ff]"},
         {"select '['||to_char(1234.5,'TM')||']' from dual", "[1234.5]"},
         {"select '['||to_char(0.5,'TM9')||']' from dual", "[.5]"},
         {"select '['||to_char(1234.5,'TME')||']' from dual", "[1.2345E+03]"},
         {"select '['||to_char(0.1,'FM0D99999999999999999999')||']' from dual", "[0.1]"},
         {"select '['||to_char(0.1,'0D99999999999999999999')||']' from dual", "[ 0.10000000000000000000]"},
         {"select to_char(1,',999') from dual", "ORA-01481: invalid number format model"},
         {"select to_char(1,'99D9,9') from dual", "ORA-01481: invalid number format model"},
         {"select to_char(1,'9.9.9') from dual", "ORA-01481: invalid number format model"},
         {"select to_char(1,'99MI9') from dual", "ORA-01481: invalid number format model"},
     }},
    {"NumberFormatsWithCommaDecimal", ',', '.',
     {
         {"select '['||to_char(1234.5,'FM999G990D00')||']' from dual", "[1.234,50]"},
         {"select '['||to_char(234.5,'FM999G999G990D00')||']' from dual", "[234,50]"},
         {"select '['||to_char(1234.5,'999,990.00')||']' from dual", "[   1,234.50]"},
         {"select '['||to_char(1234.5,'FM9D9EEEE')||']' from dual", "[1,2E+03]"},
         {"select '['||to_char(0.5,'TM')||']' from dual", "[,5]"},
         {"select '['||to_char(-0.5,'FM990D00MI')||']' from dual", "[0,50-]"},
         {"select '['||to_char(-1234.5,'S9G990D0')||']' from dual", "[-1.234,5]"},
         {"select '['||to_char(-1234.5,'9G990D0PR')||']' from dual", "[<1.234,5>]"},
         {"select '['||to_char(1234.5,'$9G990D00')||']' from dual", "[ $1.234,50]"},
         {"select '['||to_char(0,'B9G990D00')||']' from dual", "[         ]"},
         {"select '['||to_char(255,'0XXX')||']' from dual", "[00FF]"},
         {"select '['||to_char(1234,'9G99')||']' from dual", "[#####]"},
         {"select to_number('1.234,5','9G999D9') from dual", "1234.5"},
     }},
    {"DateFormats", '.', ',',
     {
         {"select to_char(to_date('2024 366','YYYY DDD'),'YYYY-MM-DD') from dual", "2024-12-31"},
         {"select to_char(to_date('2024 060','YYYY DDD'),'YYYY-MM-DD') from dual", "2024-02-29"},
         {"select to_char(to_date('2023 366','YYYY DDD'),'YYYY-MM-DD') from dual",
          "ORA-01848: day of year must be between 1 and 365 (366 for leap year)"},
         {"select to_char(date '2024-03-05','DDD') from dual", "065"},
         {"select to_char(date '2024-03-05' + 86399.6/86400,'YYYY-MM-DD HH24:MI:SS')||' '||"
          "to_char(trunc(date '2024-03-05' + 86399.6/86400),'YYYY-MM-DD') from dual",
          "2024-03-05 23:59:59 2024-03-05"},
         {"select to_char(date '2024-03-05' + 1/3,'HH24:MI:SS') from dual", "08:00:00"},
         {"select to_char(date '2024-03-05','DD-MON-YYYY') from dual", "05-MAR-2024"},
         {"select to_char(date '2024-03-05','fmDay, DD Month YYYY') from dual", "Tuesday, 5 March 2024"},
         {"select '['||to_char(date '2024-03-05','Month')||']' from dual", "[March    ]"},
         {"select to_char(to_date('2024-03-05 13:07:09','YYYY-MM-DD HH24:MI:SS'),'HH12:MI:SS PM') from dual",
          "01:07:09 PM"},
         {"select to_char(date '2024-03-05','D DY') from dual", "3 TUE"},
         {"select to_char(to_date('05-MAR-99','DD-MON-RR'),'YYYY') from dual", "1999"},
         {"select to_date('2024-13-01','YYYY-MM-DD') from dual", "ORA-01843: not a valid month"},
         {"select to_date('25:00','HH24:MI') from dual", "ORA-01850: hour must be between 0 and 23"},
         {"select to_date('2024-03-05 x','YYYY-MM-DD') from dual",
          "ORA-01830: date format picture ends before converting entire input string"},
     }},
    {"Conversions", '.', ',',
     {
         {"select trunc(8632.13,2)*100 from dual", "863213"},
         {"select mod(0.3,0.1) from dual", "0"},
         {"select mod(-7,3)||' '||mod(7,-3)||' '||mod(-7.5,2)||' '||mod(5,0) from dual", "-1 1 -1.5 5"},
         {"select remainder(3,2)||' '||remainder(5,2)||' '||remainder(11,4)||' '||remainder(-11,4) from dual",
          "-1 1 -1 1"},
         {"select remainder(0.3,0.1)||' '||remainder(1.5,1) from dual", "0 -.5"},
         {"select 0.1+0.2 from dual", "0.3"},
         {"select 1234567890123456+1 from dual", "1234567890123457"},
         {"select 1/3+1 from dual", "1.33333333333333"},
         {"select decode(2,1,'one',2,2) from dual", "2"},
         {"select decode(1,'01','match','no match') from dual", "no match"},
         {"select decode('01',1,'match','no match') from dual", "match"},
         {"select decode(1,1,null,5)||'|' from dual", "|"},
         {"select decode(2,1,1,'x') from dual", "ORA-01722: invalid number"},
         {"select nvl(to_number(null),'x') from dual", "ORA-01722: invalid number"},
         {"select nullif(1,'1') from dual", "ORA-00932: inconsistent datatypes: expected NUMBER got VARCHAR2"},
         {"select nvl(nullif(2,2),0)||nullif('a','b') from dual", "0a"},
         {"select nvl(to_number(null),'7') + 1 from dual", "8"},
         {"select nvl2(null,2,'x') from dual", "ORA-01722: invalid number"},
         {"select greatest('10',9) from dual", "9"},
         {"select least(2,'10') from dual", "2"},
         {"select greatest(date '2024-01-02', '01-JAN-24') - date '2024-01-01' from dual", "1"},
         {"select 12345678901234567890 from dual", "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
         {"select to_number('0.1234567890123456789') from dual",
          "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
         {"select 123456789012.5 * 123456.5 from dual",
          "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
         {"select remainder(1,0) from dual", "ORA-01476: divisor is equal to zero"},
         {"select to_number('1,234.5','9,999.9') from dual", "1234.5"},
         {"select to_number('$1,234.50','$9,999.99') from dual", "1234.5"},
         {"select to_number('<12.5>','99.9PR')||' '||to_number('12.5-','99.9MI') from dual", "-12.5 -12.5"},
         {"select to_number('FF','XX') from dual", "255"},
         {"select to_number('1.234,5','9G999D9') from dual", "ORA-01722: invalid number"},
         {"select to_number('12345','999') from dual", "ORA-01722: invalid number"},
     }},
    {"Comparisons", '.', ',',
     {
         {"select count(*) from dual where 'a ' = 'a'", "1"},
         {"select count(*) from s.c where code = 'A'", "1"},
         {"select count(*) from s.c where code = name", "0"},
         {"select count(*) from s.c where name = code", "0"},
         {"select count(*) from s.c where code = rtrim(code)", "0"},
         {"select count(*) from s.c c, s.c d where c.code = d.code", "1"},
         {"select decode(code,'A','padded','not padded') from s.c", "padded"},
         {"select decode(code,name,'padded','not padded') from s.c", "not padded"},
         {"select case code when name then 'padded' else 'not padded' end from s.c", "not padded"},
         {"select case code when 'A' then 'padded' else 'not padded' end from s.c", "padded"},
         {"select defaulted||'|' from s.c", "B  |"},
         {"select count(*) from dual where '1' in (1, 2)", "1"},
         {"select count(*) from dual where 1 in ('1', '2')", "1"},
         {"select count(*) from s.c where code in ('A', name)", "1"},
         {"select count(*) from s.c where code in (name, 'X')", "0"},
         {"select count(*) from s.c where code not in (name, 'X')", "1"},
         {"select count(*) from s.c where code between 'A' and name", "0"},
         {"select count(*) from s.c where code between 'A' and 'A'", "1"},
     }},
    {"Errors", '.', ',',
     {
         {"select dummy from dual having count(*) > 0", "ORA-00937: not a single-group group function"},
         {"select dummy from dual having 1 = 1", "ORA-00937: not a single-group group function"},
         {"select count(*) from dual having 1 = 1", "1"},
         {"select 1 from dual having 1 = 1", "1"},
         {"select 1 from dual where 1 != 1 having count(*) = 0", "1"},
         {"select count(*) from dual where 1 != 1 having 1 = 1", "0"},
         {"select 'x' from dual having 1 = 0", "<no row>"},
     }},
};

struct Case {
  const Category* category;
  const Row* row;
  std::size_t index;
};

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Category& c : kCategories) {
    for (std::size_t i = 0; i < c.rows.size(); ++i) cases.push_back({&c, &c.rows[i], i + 1});
  }
  return cases;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.row->sql; }

class Conformance : public EngineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    run("create table s.c (code char(3), name varchar2(3), defaulted char(3) default 'B')");
    run("insert into s.c (code, name) values ('A', 'A')");
  }
};

TEST_P(Conformance, AnswersAsOracleDocuments) {
  const Case& c = GetParam();
  owner_->nls().decimalCharacter = c.category->decimal;
  owner_->nls().groupCharacter = c.category->group;
  const std::string failure = error(c.row->sql);
  const std::string answer = failure.empty() ? scalar(c.row->sql) : failure;
  EXPECT_EQ(answer, c.row->expected) << c.row->sql;
}

INSTANTIATE_TEST_SUITE_P(Oracle, Conformance, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.category->name) + "_" + std::to_string(info.param.index);
                         });

class OracleSemantics : public EngineTest {};

// A CHAR column compared with a bind variable (VARCHAR2) is not padded.
TEST_F(OracleSemantics, CharColumnAgainstABindComparesWithoutPadding) {
  run("create table s.c (code char(3))");
  run("insert into s.c values ('A')");
  auto statement = owner_->prepare("select count(*) from s.c where code = :v");
  for (const auto& [bound, count] : {std::pair{"A", "0"}, std::pair{"A  ", "1"}}) {
    statement->bind("v", Value::ofText(bound));
    statement->execute();
    EXPECT_EQ(rowsOf(*statement), std::vector<std::string>{count}) << "bound '" << bound << "'";
  }
}

// Arithmetic whose double carries binary noise still delivers an integer.
TEST_F(OracleSemantics, IntegralResultsComeBackAsIntegers) {
  auto statement = owner_->prepare("select trunc(8632.13,2)*100, 0.29*100, sum(x) from (select 1234567890123456 x "
                                   "from dual union all select 1 from dual)");
  statement->execute();
  ASSERT_TRUE(statement->next());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(statement->value(i).kind, Value::Kind::Integer) << "column " << i + 1;
  EXPECT_EQ(show(statement->value(2)), "1234567890123457");
}

// A DATE holds whole seconds: a bound time's fraction of a second is dropped,
// so the day it shows and the day trunc gives are the same.
TEST_F(OracleSemantics, DatesKeepWholeSeconds) {
  run("create table s.h (at date)");
  const double lastHalfSecond = 2460375.0 + (86399.5 / 86400.0);  // 2024-03-05 23:59:59.5
  auto insert = owner_->prepare("insert into s.h values (:at)");
  insert->bind("at", Value::ofDate(lastHalfSecond));
  insert->execute();
  EXPECT_EQ(scalar("select to_char(at,'YYYY-MM-DD HH24:MI:SS')||' '||to_char(trunc(at),'YYYY-MM-DD') from s.h"),
            "2024-03-05 23:59:59 2024-03-05");
  EXPECT_EQ(scalar("select count(*) from s.h where at = to_date('2024-03-05 23:59:59','YYYY-MM-DD HH24:MI:SS')"),
            "1");
}

TEST_F(OracleSemantics, NumbersBeyondFifteenDigitsAreRefusedNotChanged) {
  run("create table s.n (v number(20))");
  EXPECT_EQ(error("insert into s.n values (12345678901234567890)"),
            "ORA-03001: unimplemented feature: numbers of more than 15 significant digits");
  EXPECT_EQ(error("insert into s.n values (to_number('12345678901234567890'))"),
            "ORA-03001: unimplemented feature: numbers of more than 15 significant digits");
  run("insert into s.n values (1234567890123456)");
  EXPECT_EQ(scalar("select v from s.n"), "1234567890123456");
}

}  // namespace
}  // namespace oradb::testing
