// The Oracle dialect, case by case: each row is a statement over a tiny data
// set and the result Oracle gives for it.
#include <gtest/gtest.h>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {
namespace {

class Dialect : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    run("create table s.t (id number(4) primary key, name varchar2(20), code char(3), day date, "
        "amount number(15,4))");
    run("insert into s.t values (1, 'Ana', 'A', date '2024-03-05', 10.5)");
    run("insert into s.t values (2, 'bruno', 'BB', date '2024-03-06', null)");
    run("insert into s.t values (3, null, null, null, 0.29)");
    run("insert into s.t values (4, 'Çéu', 'C', to_date('2024-03-06 13:30:00', 'YYYY-MM-DD HH24:MI:SS'), 2)");
  }

  // All rows, joined by ";".
  std::string result(const std::string& sql) {
    std::string out;
    for (const std::string& row : rows(sql)) out += (out.empty() ? "" : ";") + row;
    return out;
  }
};

struct Case {
  const char* sql;
  const char* expected;
};

const Case kCases[] = {
    // Text: the empty text is null, || ignores null, LPAD fills or cuts.
    {"select LPAD(7,2,0)||'_ACC_' from dual", "07_ACC_"},
    {"select LPAD(123,2,0) from dual", "12"},
    {"select rpad('ab',4,'*')||'|' from dual", "ab**|"},
    // Padding and trimming count characters, in ASCII and beyond it.
    {"select lpad('ab',5,'xyz')||'|'||rpad('ab',6,'xyz')||'|'||lpad('abcdef',3) from dual", "xyzab|abxyzx|abc"},
    {"select lpad('Çé',4,'*')||'|'||rpad('é',3,'ç')||'|'||lpad('ab',3,'é') from dual", "**Çé|éçç|éab"},
    {"select trim(both 'é' from 'éaé')||'|'||ltrim('ççaç','ç')||'|'||rtrim('abb','b') from dual", "a|aç|a"},
    {"select null||'x' from dual", "x"},
    {"select trim('  ') from dual", "<null>"},
    {"select 1 from dual where '' is null", "1"},
    {"select 1 from dual where trim(' ') is null", "1"},
    {"select replace('xx','x','') from dual", "<null>"},
    {"select replace(replace('a;b:c',';',''),':','') from dual", "abc"},
    {"select substr('Çéu',2,1) from dual", "é"},
    {"select substr('abcdef',-2) from dual", "ef"},
    {"select substr('abc',4) from dual", "<null>"},
    {"select substr('a😀bç',2,3)||length('a😀bç') from dual", "😀bç4"},
    {"select length('a'||chr(233)||'b')||substr('a'||chr(233)||'b',3) from dual", "3b"},
    {"select substr(name,-2,1) from s.t where id in (1,4) order by id", "n;é"},
    {"select length('Çéu') from dual", "3"},
    {"select instr('banana','an',1,2) from dual", "4"},
    {"select instr('banana','an',-1) from dual", "4"},
    {"select ltrim('xxaxx','x')||'|'||rtrim('xxaxx','x') from dual", "axx|xxa"},
    {"select trim(leading '0' from '007') from dual", "7"},
    {"select upper('ação')||lower('ÇÉU') from dual", "AÇÃOçéu"},
    {"select upper('abc-1')||lower('ABC-1') from dual", "ABC-1abc-1"},
    // Positions count characters whether the text is ASCII or not.
    {"select instr('çaçaça','aç',1,2)||instr('çaçaça','ç',-1)||instr('banana','an',-3,2) from dual", "452"},
    {"select translate('ação-1','ãç-','ac')||'|'||translate('abc-1','ab-','x') from dual", "acao1|xc1"},
    {"select chr(65)||chr(66) from dual", "AB"},
    {"select 1 from dual where 'abc' like 'A%'", ""},
    {"select 1 from dual where 'abc' like 'a_c'", "1"},
    // Choices.
    {"select decode(null,null,1,2) from dual", "1"},
    {"select decode(2,1,'a',2,'b','c') from dual", "b"},
    {"select decode(5,1,'a') from dual", "<null>"},
    {"select nvl(name,'-') from s.t where id = 3", "-"},
    {"select nvl2(name,'y','n') from s.t where id = 3", "n"},
    {"select coalesce(null,null,3) from dual", "3"},
    {"select decode(1,1,'A',0)||nvl(name,0) from s.t where id = 3", "A0"},
    {"select case when id = 1 then 'one' end from s.t where id = 2", "<null>"},
    {"select case code when 'A' then 'first' else 'other' end from s.t where id = 1", "first"},
    {"select greatest(1,3,2)||least('b','a') from dual", "3a"},
    // Numbers: decimal-correct truncation and rounding, Oracle's default text.
    {"select trunc(10.999,2)*100 from dual", "1099"},
    {"select trunc(0.29,2)*100 from dual", "29"},
    {"select trunc(amount,2)*100 from s.t where id = 3", "29"},
    {"select trunc(-1.5) from dual", "-1"},
    {"select round(2.5)||' '||round(-2.5)||' '||round(1.005,2) from dual", "3 -3 1.01"},
    {"select (1/3*3)||' '||trunc(2/3,14)||' '||(0.1+0.2) from dual", ".999999999999999 .66666666666666 .3"},
    {"select trunc(3e-20,21)||' '||round(-0.0000000000000015,15)||' '||trunc(-123456.789012345,7) from dual",
     ".00000000000000000003 -.000000000000002 -123456.7890123"},
    {"select 0.1+0.2 from dual", "0.3"},
    {"select to_char(0.5) from dual", ".5"},
    {"select to_char(-0.5) from dual", "-.5"},
    {"select to_char(1234.5)||' '||to_char(100)||' '||to_char(1/3) from dual", "1234.5 100 .333333333333333"},
    {"select to_char(12345.678,'FM999G990D00') from dual", "12,345.68"},
    {"select to_number('12.5')*2 from dual", "25"},
    {"select abs(-2.5)||' '||mod(7,3)||' '||mod(-7,3) from dual", "2.5 1 -1"},
    {"select 7/2 from dual", "3.5"},
    // Dates: Julian days with time of day, masks, arithmetic.
    {"select to_char(date '2024-03-05' - 1,'YYYYMMDD') from dual", "20240304"},
    {"select date '2024-03-05' + 1 from dual", "20240306"},
    {"select date '2024-03-06' - date '2024-03-05' from dual", "1"},
    {"select to_char(day,'DD-MON-RR') from s.t where id = 1", "05-MAR-24"},
    {"select to_char(day,'DD/MM/YYYY HH24:MI:SS') from s.t where id = 4", "06/03/2024 13:30:00"},
    // One mask for every row, and a mask that changes from row to row.
    {"select to_char(day,'DD/MM HH24') from s.t where day is not null order by id", "05/03 00;06/03 00;06/03 13"},
    {"select to_char(day,decode(id,1,'YYYY','DD')) from s.t where day is not null order by id", "2024;06;06"},
    {"select trunc(day) from s.t where id = 4", "20240306"},
    {"select id from s.t where day between date '2024-03-05' and date '2024-03-06' order by id", "1;2"},
    {"select count(*) from dual where date '2024-03-05' = to_date('05/03/2024','DD/MM/YYYY')", "1"},
    {"select count(*) from dual where sysdate > date '2024-01-01'", "1"},
    {"select add_months(date '2024-01-31', 1) from dual", "20240229"},
    // Ordering: NULL is the greatest value.
    {"select id from s.t order by name", "1;2;4;3"},
    {"select id from s.t order by name desc", "3;4;2;1"},
    {"select id from s.t order by name nulls first", "3;1;2;4"},
    {"select id from s.t order by 1 desc", "4;3;2;1"},
    // ROWNUM filters become limits.
    {"select count(*) from (select id from s.t where rownum <= 2)", "2"},
    {"select count(*) from (select id from s.t where rownum < 2)", "1"},
    {"select count(*) from (select id from s.t where rownum = 2)", "0"},
    {"select count(*) from (select id from s.t where rownum <= 2.5)", "2"},
    {"select count(*) from (select id from s.t where 3 > rownum)", "2"},
    {"select (select 'k' from s.t t where t.id > 1 and rownum = 1) from dual", "k"},
    // CHAR(n) is stored padded and compared blank-padded.
    {"select code||'|' from s.t where code = 'BB'", "BB |"},
    // Aggregates, grouping, sets, sub-queries.
    {"select count(*), count(name), sum(amount), max(name), min(day) from s.t", "4|3|12.79|Çéu|20240305"},
    {"select code, count(*) from s.t group by code order by code", "A  |1;BB |1;C  |1;<null>|1"},
    {"select count(*) from s.t where id in (1,3) and name is not null", "1"},
    {"select 1 from dual union all select 2 from dual", "1;2"},
    {"select x from (select 'b' x from dual union all select 'a' from dual) order by x", "a;b"},
    {"select id from s.t t where exists (select 1 from s.t u where u.id = t.id + 1) order by id", "1;2;3"},
    {"select id from s.t where id not in (select id from s.t where id > 1)", "1"},
    {"select max(id) from s.t having count(*) > 3", "4"},
    {"select count(*) from (select 0.1 x from s.t union all select 0.1 from s.t union all select 0.1 from s.t) "
     "having sum(x) = 1.2", "12"},
    {"select sum(id), sum(distinct 2), sum(name) from s.t where id = 2 and name is null", "<null>|<null>|<null>"},
    // Names: case-insensitive unless quoted, one value per bind name.
    {"select T.Id from S.T t where T.ID = 1", "1"},
    {"select \"ID\" from s.t where \"ID\" = 1", "1"},
    {"select x.\"NAME\" from (select name from s.t where id = 2) x", "bruno"},
    {"select t.id from s.t t join s.t u on u.id = t.id where t.id = 2", "2"},
    {"select u.name from s.t t left join s.t u on u.id = t.id + 10 where t.id = 2", "<null>"},
    // The lookup dialogs' wrapping: a derived table without alias, quoted
    // result names, text comparison of numbers and dates, a ROWID column.
    {"SELECT * FROM (\r\nselect rowid, name from s.t where id = 1\r\n)\r\n/* Clausula WHERE */", "1|Ana"},
    {"SELECT count(*) FROM (\r\nselect * from s.t\r\n)\r\nWHERE Upper(\"NAME\") LIKE '%RUNO%' ", "1"},
    {"SELECT count(*) FROM (select * from s.t) WHERE Upper(\"DAY\") LIKE '%MAR%' ", "3"},
    {"SELECT \"ID\" FROM (select * from s.t) WHERE Upper(\"ID\") LIKE '4%' ORDER BY \"ID\"", "4"},
    {"SELECT \"ID\" FROM (select * from s.t) WHERE \"ID\" >= '3' ORDER BY \"ID\" DESC", "4;3"},
};

class DialectCases : public Dialect, public ::testing::WithParamInterface<Case> {};

TEST_P(DialectCases, GivesOraclesResult) {
  const Case& c = GetParam();
  EXPECT_EQ(result(c.sql), c.expected) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(Oracle, DialectCases, ::testing::ValuesIn(kCases));

TEST_F(Dialect, NumbersBecomeTextWithTheSessionsDecimalCharacter) {
  EXPECT_EQ(scalar("select to_char(0.5) from dual"), ".5");
  owner_->nls().decimalCharacter = ',';
  owner_->nls().groupCharacter = '.';
  EXPECT_EQ(scalar("select to_char(0.5) from dual"), ",5");
  EXPECT_EQ(scalar("select to_char(sum(amount)) from s.t"), "12,79");
  EXPECT_EQ(scalar("select 'v'||1.5 from dual"), "v1,5");
}

TEST_F(Dialect, DatesWithoutMaskFollowTheSessionsDateFormat) {
  EXPECT_EQ(scalar("select to_char(day) from s.t where id = 1"), "05-MAR-24");
  owner_->nls().dateFormat = "DD/MM/YYYY";
  EXPECT_EQ(scalar("select to_char(day) from s.t where id = 1"), "05/03/2024");
  EXPECT_EQ(scalar("select count(*) from s.t where day = '05/03/2024'"), "1");
}

TEST_F(Dialect, BindVariablesAreMatchedWithoutRegardToCaseAndShareOneValue) {
  auto statement = owner_->prepare(
      "select id from s.t where id = decode(:codigo,0,id,:CODIGO) and day >= :Dia - 1 order by id");
  EXPECT_EQ(statement->parameterNames(), (std::vector<std::string>{"codigo", "Dia"}));
  statement->bind("Codigo", Value::ofReal(0.0));
  statement->bind("dia", Value::ofDate(2460376.0));  // 2024-03-06
  statement->execute();
  std::vector<std::string> ids;
  while (statement->next()) ids.push_back(show(statement->value(0)));
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "4"}));
  statement->bind("CODIGO", Value::ofReal(2.0));  // a company code bound as floating point
  statement->execute();
  ASSERT_TRUE(statement->next());
  EXPECT_EQ(show(statement->value(0)), "2");
  EXPECT_FALSE(statement->next());
}

TEST_F(Dialect, RownumLimitFromABindVariable) {
  auto statement = owner_->prepare("select count(*) from (select id from s.t where rownum < :n)");
  statement->bind("n", Value::ofReal(3.5));
  statement->execute();
  ASSERT_TRUE(statement->next());
  EXPECT_EQ(show(statement->value(0)), "3");
}

TEST_F(Dialect, EmptyTextBoundIsNull) {
  auto statement = owner_->prepare("select count(*) from dual where :v is null");
  statement->bind("v", Value::ofText(""));
  statement->execute();
  ASSERT_TRUE(statement->next());
  EXPECT_EQ(show(statement->value(0)), "1");
}

TEST_F(Dialect, ScalarSubqueryWithSeveralRowsNeedsRownum) {
  EXPECT_EQ(rows("select (select t.id from s.t t where t.id > 1 and rownum = 1) from dual").size(), 1u);
  EXPECT_EQ(error("select (select t.id from s.t t where t.id > 1) from dual"),
            "ORA-01427: single-row subquery returns more than one row");
}

TEST_F(Dialect, SharedAliasResolvesEachColumnToTheTableThatHasIt) {
  run("create table s.cliente (codigo_cliente number(6), razao_social varchar2(40), tipo char(1))");
  run("create table s.categoria (sequencial number(6), operacao char(1), tipo char(1))");
  run("insert into s.cliente values (1, 'Loja', 'F')");
  run("insert into s.categoria values (10, 'V', 'X')");
  EXPECT_EQ(result("select c.razao_social, c.operacao from s.cliente c, s.categoria c "
                   "where c.codigo_cliente = 1 and c.sequencial = 10"),
            "Loja|V");
  EXPECT_EQ(error("select c.tipo from s.cliente c, s.categoria c"), "ORA-00918: column ambiguously defined");
  EXPECT_EQ(error("select c.nada from s.cliente c, s.categoria c"), "ORA-00904: \"C\".\"NADA\": invalid identifier");
}

TEST_F(Dialect, ResultColumnsAreNamedAsOracleNamesThem) {
  auto statement = owner_->prepare(
      "select t.id, t.name nome, t.code \"Code\", count(*), nvl(t.name, 'x'), 1 + 1 from s.t t group by t.id, "
      "t.name, t.code");
  std::vector<std::string> names;
  for (int i = 0; i < statement->columnCount(); ++i) names.push_back(statement->column(i).name);
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "NOME", "Code", "COUNT(*)", "NVL(T.NAME,'x')", "1+1"}));
}

TEST_F(Dialect, DeclaredTypesReachTheResultThroughViewsDerivedTablesAndUnions) {
  run("create view s.v as select id, day, amount * 2 twice from s.t");
  auto statement = owner_->prepare(
      "select x.*, 'a' txt, amount from (select v.*, t.code, t.amount from s.v v, s.t t where t.id = v.id) x "
      "union all select 1, null, 2, 'c', 3, 'b', 4 from dual");
  std::vector<std::string> types;
  for (int i = 0; i < statement->columnCount(); ++i) types.push_back(statement->column(i).declaredType);
  EXPECT_EQ(types, (std::vector<std::string>{"NUMBER(4)", "DATE", "NUMBER", "CHAR(3)", "NUMBER(15,4)", "VARCHAR2",
                                             "NUMBER(15,4)"}));
  statement->execute();
  ASSERT_TRUE(statement->next());
  EXPECT_EQ(statement->value(0).kind, Value::Kind::Integer);
  EXPECT_EQ(statement->value(1).kind, Value::Kind::Date);
  EXPECT_EQ(statement->value(4).kind, Value::Kind::Real);
}

TEST_F(Dialect, RownumOutsideAFilterIsRefused) {
  EXPECT_EQ(error("select id from s.t where rownum <> 1"), "ORA-03001: unimplemented feature: ROWNUM <> n");
  EXPECT_EQ(error("select count(rownum) from s.t connect by level <= 2"),
            "ORA-03001: unimplemented feature: ROWNUM in the select list of a query block with GROUP BY or aggregates");
  EXPECT_EQ(error("select id from s.t where id = 1 or rownum = 1"),
            "ORA-03001: unimplemented feature: ROWNUM outside a filter ROWNUM = 1, ROWNUM <= n or ROWNUM < n");
}

}  // namespace
}  // namespace oradb::testing
