// Statements built to break the engine: each ends in Oracle's answer or a
// clear ORA- error, never a crash, a hang, a runaway allocation or a value
// made up by an undefined conversion.
#include <gtest/gtest.h>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {
namespace {

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string nestedParentheses(int depth) { return "select " + repeated("(", depth) + "1" + repeated(")", depth) + " from dual"; }

std::string nestedScalarSubqueries(int depth) {
  std::string query = "1";
  for (int i = 0; i < depth; ++i) query = "(select " + query + " from dual)";
  return "select " + query + " from dual";
}

std::string numberedList(const std::string& before, int count, const std::string& after, const std::string& between) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += (i > 1 ? between : "") + before + std::to_string(i) + after;
  return out;
}

// WITH q1 AS (...), q2 AS (select from q1 twice), ...: each query reads the
// one before it twice.
std::string doublingWithChain(int levels) {
  std::string sql = "with q0 as (select rpad('x', 1000, 'x') v from dual)";
  for (int i = 1; i <= levels; ++i) {
    sql += ", q" + std::to_string(i) + " as (select a.v from q" + std::to_string(i - 1) + " a, q" +
           std::to_string(i - 1) + " b)";
  }
  return sql + " select count(*) from q" + std::to_string(levels);
}

struct Hostile {
  const char* name;
  std::string sql;
  std::string expected;  // the first value, or the ORA- message
};

const std::string kTooDeep = "ORA-03001: unimplemented feature: nesting deeper than 256 levels";
const std::string kDateRange = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";

const Hostile kCases[] = {
    // Deep nesting ends in an error before it exhausts the stack.
    {"NinetyFourHundredParentheses", nestedParentheses(9400), kTooDeep},
    {"AHundredThousandUnaryMinuses", "select " + repeated("- ", 100000) + "1 from dual", kTooDeep},
    {"AHundredThousandNots", "select 1 from dual where " + repeated("not ", 100000) + "1 = 1", kTooDeep},
    {"TwoHundredFiftyFiveParentheses", nestedParentheses(255), "1"},
    // Scalar sub-queries nest as deep as SQLite's parser takes, then fail
    // at once with a clear error.
    {"SevenNestedScalarSubqueries", nestedScalarSubqueries(7), "1"},
    {"FifteenNestedScalarSubqueries", nestedScalarSubqueries(15), "1"},
    {"AHundredNestedScalarSubqueries", nestedScalarSubqueries(100),
     "ORA-03001: unimplemented feature: statement nested deeper than the engine can run"},
    {"FiveHundredNestedScalarSubqueries", nestedScalarSubqueries(500), kTooDeep},
    // LPAD and RPAD stop at the largest text, 4000 characters.
    {"RpadToThreeHundredMillion", "select length(rpad('x', 300000000, 'y')) from dual", "4000"},
    {"LpadToTenToTheFifteen", "select length(lpad('x', 1e15)) from dual", "4000"},
    {"RpadToTenToTheThirty", "select length(rpad('x', 1e30)) from dual", "4000"},
    // Texts built by concatenation and REPLACE stop at 4000 characters.
    {"ReplaceGrowingPastTheLargestText",
     "select length(replace(replace(rpad('x',4000,'x'),'x',rpad('y',4000,'y')),'y',rpad('z',4000,'z'))) from dual",
     "ORA-01489: result of string concatenation is too long"},
    {"ConcatenationPastTheLargestText", "select length(rpad('x',4000,'x')||'y') from dual",
     "ORA-01489: result of string concatenation is too long"},
    {"ConcatenationToTheLargestText", "select length(rpad('x',3999,'x')||'é') from dual", "4000"},
    // Dates stay between 4712 BC and 9999.
    {"SysdatePlusTenToTheTwenty", "select to_char(sysdate+1e20,'YYYY-MM-DD') from dual", kDateRange},
    {"SysdatePlusThirteenNines", "select to_char(sysdate+9999999999999,'DDD') from dual", kDateRange},
    {"TheDayAfterTheLastDay", "select to_date('31/12/9999','DD/MM/YYYY') + 1 from dual", kDateRange},
    {"TheFirstDay", "select count(*) from dual where to_date('01/01/0001','DD/MM/YYYY') - 1721022 is not null", "1"},
    {"TheDayBeforeTheFirstDay", "select to_date('01/01/0001','DD/MM/YYYY') - 1721023 from dual", kDateRange},
    {"NineThousandYearsBack", "select to_date('01/01/4712','DD/MM/YYYY') - 3500000 from dual", kDateRange},
    {"AddMonthsTenToTheTwenty", "select add_months(sysdate,1e20) from dual", kDateRange},
    {"AddMonthsMinusTenToTheTwenty", "select add_months(sysdate,-1e20) from dual", kDateRange},
    {"LastDayOfTheLastMonth", "select to_char(last_day(to_date('15/12/9999','DD/MM/YYYY')),'DD/MM/YYYY') from dual",
     "31/12/9999"},
    // Arguments far beyond any text length.
    {"SubstrFromTenToTheTwenty", "select nvl(substr('abc',1e20),'<none>') from dual", "<none>"},
    {"SubstrFromMinusTenToTheTwenty", "select nvl(substr('abc',-1e20),'<none>') from dual", "<none>"},
    {"SubstrOfTenToTheTwentyCharacters", "select substr('abc',2,1e20) from dual", "bc"},
    {"OrderByColumnTenToTheTwenty", "select 1 from dual order by 100000000000000000000",
     "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
    {"InstrFromMinusTenToTheTwenty", "select instr('abc','b',-1e20,1e20) from dual", "0"},
    {"InstrOccurrenceMinusTenToTheTwenty", "select instr('abc','b',1,-1e20) from dual",
     "ORA-01428: argument '-100000000000000000000' is out of range"},
    // ROUND and TRUNC with any precision.
    {"RoundToTheLargestInteger", "select round(1.5, 2147483647) from dual", "1.5"},
    {"TruncToTheLargestInteger", "select trunc(1.5, 2147483647) from dual", "1.5"},
    {"RoundToTenToTheTwenty", "select round(1.5, 1e20) from dual", "1.5"},
    {"TruncToMinusTenToTheTwenty", "select trunc(15, -1e20) from dual", "0"},
    // ROWNUM limits beyond 64 bits.
    {"RownumBelowTenToTheThirty", "select count(*) from (select 1 from dual where rownum <= 1e30)", "1"},
    {"RownumBelowMinusTenToTheThirty", "select count(*) from (select 1 from dual where rownum < -1e30)", "0"},
    // Integers past 64 bits are kept when 15 digits hold them, else refused.
    {"AbsOfTheSmallestInteger", "select abs(-9223372036854775807 - 1) from dual",
     "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
    {"MinusTheSmallestInteger", "select -(-9223372036854775807 - 1) from dual",
     "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
    {"AProductPastSixtyFourBits", "select to_char(3037000500 * 3037000500) from dual", "9223372037000250000"},
    {"AProductPastSixtyFourBitsWithManyDigits", "select 3037000501 * 3037000501 from dual",
     "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
    {"AQuotientWithAnIntegerPartPastFifteenDigits", "select 9007199254740993 / 1 from dual",
     "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
    {"MinusText", "select -'abc' from dual", "ORA-01722: invalid number"},
    // Numbers stay below 1E126.
    {"ALiteralOfTenToTheTwoHundred", "select 1e200 from dual", "ORA-01426: numeric overflow"},
    {"AQuotientOfTenToTheTwoHundred", "select 1e100/1e-100 from dual", "ORA-01426: numeric overflow"},
    // SUM adds integers exactly, beyond what a double holds.
    {"SumBeyondTwoToTheFiftyThree",
     "select sum(x) from (select 9007199254740993 x from dual union all select 0 from dual)", "9007199254740993"},
    // TO_DATE reads the day of the year.
    {"DayThreeHundredSixtySixOfALeapYear", "select to_char(to_date('2024 366','YYYY DDD'),'DD/MM/YYYY') from dual",
     "31/12/2024"},
    {"DayThreeHundredSixtySixOfACommonYear", "select to_date('2023 366','YYYY DDD') from dual",
     "ORA-01848: day of year must be between 1 and 365 (366 for leap year)"},
    // Long number masks show the value's digits, not a double's noise.
    {"TwentyPlacesOfOneTenth", "select to_char(0.1,'FM0D99999999999999999999') from dual", "0.1"},
    // SQLite's limits become Oracle's errors, or are lifted.
    {"TwoThousandAndOneColumns", "select " + numberedList("", 2001, "", ", ") + " from dual",
     "ORA-01792: maximum number of columns in a table or view is 1000"},
    {"AThousandColumns", "select " + numberedList("", 1000, "", ", ") + " from dual", "1"},
    {"FiveHundredAndOneUnionTerms", numberedList("select ", 501, " from dual", " union all "),
     "ORA-03001: unimplemented feature: a compound query of more than 500 queries"},
    {"AJoinOfSixtyFiveTables", "select count(*) from " + numberedList("dual d", 65, "", ", "),
     "ORA-03001: unimplemented feature: a join of more than 64 tables"},
    {"GreatestOfTwoHundredArguments", "select greatest(" + numberedList("", 200, "", ", ") + ") from dual",
     "ORA-00939: too many arguments for function"},
    {"ListaggWithSeventyKeys",
     "select listagg(dummy) within group (order by " + numberedList("", 70, "", ", ") + ") from dual",
     "ORA-00939: too many arguments for function"},
    {"AWithChainReadingEachQueryTwiceTenTimes", doublingWithChain(10), "1"},
    {"AWithChainReadingEachQueryTwiceSeventeenTimes", doublingWithChain(17),
     "ORA-03001: unimplemented feature: WITH queries read more than 4096 times in all"},
    {"ASubqueryReadingAHundredAndTwentySevenOuterColumns",
     "select (select count(*) from dual where " + numberedList("o.c", 127, " = 1", " and ") + ") from (select " +
         numberedList("1 c", 127, "", ", ") + " from dual) o",
     "1"},
    {"ANulInAStringLiteral", "select length('a" + std::string(1, '\0') + "b') from dual", "3"},
    // A text literal holds at most 4000 bytes, a date format included.
    {"ADateFormatOfAMegabyte", "alter session set nls_date_format = '" + std::string(1 << 20, 'Y') + "'",
     "ORA-01704: string literal too long"},
    {"ALiteralOfFourThousandBytes", "select length('" + std::string(4000, 'x') + "') from dual", "4000"},
    // Window frames Oracle answers or refuses with its own error.
    {"AFractionalRowsOffset",
     "select sum(x) over (order by x rows 1.5 preceding) from (select 1 x from dual union all select 2 from dual) "
     "order by 1 desc",
     "3"},
    {"AHugeRowsOffset", "select sum(1) over (order by 1 rows 1e30 preceding) from dual", "1"},
    {"AFrameEndingBeforeItStarts", "select sum(1) over (order by 1 rows between current row and 1 preceding) from dual",
     "ORA-30486: invalid window aggregation group in the window specification"},
    {"AFrameStartingAfterTheLastRow", "select sum(1) over (order by 1 rows unbounded following) from dual",
     "ORA-30486: invalid window aggregation group in the window specification"},
    // Regular expressions: Oracle's errors, and backtracking bounded.
    {"APatternOfAQuantifierAlone", "select regexp_count('a+', '+') from dual", "1"},
    {"APatternEndingInABackslash", "select regexp_count('a\\', 'a\\') from dual", "1"},
    {"BacktrackingBeyondTheBound", "select regexp_count(rpad('a', 3999, 'a')||'b', '(a+)+$') from dual",
     "ORA-03001: unimplemented feature: regular expression match backtracking more than 100000000 times"},
    {"AnIntervalBeyondTheLargest", "select regexp_count('a', 'a{1,99999}') from dual",
     "ORA-12732: invalid interval value in regular expression"},
    {"FourThousandMatchesCounted", "select regexp_count(rpad('a', 4000, 'a'), 'a') from dual", "4000"},
    // LISTAGG stops as soon as its text passes 4000 characters.
    {"ListaggOfHalfAMillionRows",
     "with t as (select 1 x from dual union all select 2 from dual union all select 3 from dual), "
     "r as (select 'x' v from " + numberedList("t t", 12, "", ", ") + ") select listagg(v) within group (order by v) "
     "from r",
     "ORA-01489: result of string concatenation is too long"},
    // The ISO year before 1 is spelled without a sign.
    {"TheSpelledIsoYearBeforeOne",
     "select count(*) from dual where to_char(date '0001-07-01' - 100000, 'IYYYSP') = "
     "to_char(date '0001-07-01' - 100000, 'YYYYSP')",
     "1"},
    {"TwentyPlacesOfOneThird", "select to_char(1/3,'FM0D99999999999999999999') from dual", "0.333333333333333"},
};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class HostileInput : public EngineTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileInput, EndsInOraclesAnswerOrAClearError) {
  const Hostile& c = GetParam();
  const std::string failure = error(c.sql);
  const std::string answer = failure.empty() ? scalar(c.sql) : failure;
  EXPECT_EQ(answer, c.expected) << c.sql.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Engine, HostileInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// SQLite hands an aggregate zero-filled state and runs no constructor: the
// exact integer path of SUM must be the one zero bytes select.
class Aggregates : public EngineTest {};

TEST_F(Aggregates, SumOfIntegersTakesTheExactPath) {
  auto statement = owner_->prepare(
      "select sum(x) from (select 9007199254740993 x from dual union all select 1 from dual)");
  statement->execute();
  ASSERT_TRUE(statement->next());
  EXPECT_EQ(statement->value(0).kind, Value::Kind::Integer);
  EXPECT_EQ(statement->value(0).integer, 9007199254740994);
}

}  // namespace
}  // namespace oradb::testing
