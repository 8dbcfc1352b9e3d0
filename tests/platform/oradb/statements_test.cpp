// DDL and DML: declared sizes enforced as Oracle enforces them, keys,
// statements that fail leaving nothing behind, transactions, bad input.
#include <gtest/gtest.h>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {
namespace {

class Statements : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    run("create table s.t (id number(4) constraint t_pk primary key, name varchar2(5), code char(3), "
        "amount number(6,2), total number, day date)");
  }
};

TEST_F(Statements, DeclaredSizesAreEnforced) {
  EXPECT_EQ(error("insert into s.t (id, name) values (1, 'abcdef')"),
            "ORA-12899: value too large for column \"S\".\"T\".\"NAME\" (actual: 6, maximum: 5)");
  EXPECT_EQ(error("insert into s.t (id, name) values (1, 'ççççç')"), "");  // characters, not bytes
  EXPECT_EQ(error("insert into s.t (id, amount) values (2, 10000)"),
            "ORA-01438: value larger than specified precision allowed for this column");
  EXPECT_EQ(error("insert into s.t (id) values (12345)"),
            "ORA-01438: value larger than specified precision allowed for this column");
  run("insert into s.t (id, amount, total, code) values (3, 1.235, 1/3, 'a')");
  EXPECT_EQ(rows("select amount, code||'|', total from s.t where id = 3"),
            (std::vector<std::string>{"1.24|a  ||0.333333333333333"}));
  EXPECT_EQ(error("update s.t set name = 'toolong' where id = 3"),
            "ORA-12899: value too large for column \"S\".\"T\".\"NAME\" (actual: 7, maximum: 5)");
}

TEST_F(Statements, KeysAreUniqueAndNotNull) {
  run("insert into s.t (id) values (1)");
  EXPECT_EQ(error("insert into s.t (id) values (1)"), "ORA-00001: unique constraint (S.T_PK) violated");
  EXPECT_EQ(error("insert into s.t (name) values ('x')"), "ORA-01400: cannot insert NULL into (\"S\".\"T\".\"ID\")");
  run("create unique index s.t_name on s.t (name)");
  run("insert into s.t (id, name) values (2, 'x')");
  EXPECT_EQ(error("insert into s.t (id, name) values (3, 'x')"), "ORA-00001: unique constraint (S.T_NAME) violated");
}

TEST_F(Statements, AFailingStatementLeavesNothingBehind) {
  run("create table s.src (n number(6))");
  run("insert into s.src values (1)");
  run("insert into s.src values (99999)");
  EXPECT_EQ(error("insert into s.t (id) select n from s.src"),
            "ORA-01438: value larger than specified precision allowed for this column");
  EXPECT_EQ(rows("select count(*) from s.t"), (std::vector<std::string>{"0"}));
}

TEST_F(Statements, UpdateDeleteAndRowCounts) {
  run("insert into s.t (id, amount) values (1, 1)");
  run("insert into s.t (id, amount) values (2, 2)");
  auto update = owner_->prepare("update s.t x set amount = x.amount * 10 where x.id >= :from");
  update->bind("FROM", Value::ofInteger(1));
  update->execute();
  EXPECT_EQ(update->rowsAffected(), 2);
  EXPECT_EQ(rows("select sum(amount) from s.t"), (std::vector<std::string>{"30"}));
  auto remove = owner_->prepare("delete from s.t where id = 2");
  remove->execute();
  EXPECT_EQ(remove->rowsAffected(), 1);
}

TEST_F(Statements, ExplicitTransactionsForBulkLoads) {
  auto insert = owner_->prepare("insert into s.t (id, name, day) values (:id, :name, :day)");
  owner_->begin();
  for (int i = 1; i <= 100; ++i) {
    insert->bind("id", Value::ofInteger(i));
    insert->bind("name", Value::ofText("n" + std::to_string(i)));
    insert->bind("day", Value::ofDate(2460375.5));
    insert->execute();
  }
  owner_->rollback();
  EXPECT_EQ(rows("select count(*) from s.t"), (std::vector<std::string>{"0"}));
  owner_->begin();
  insert->bind("id", Value::ofInteger(1));
  insert->execute();
  owner_->commit();
  EXPECT_EQ(rows("select name, day from s.t"), (std::vector<std::string>{"n100|20240305 12:00:00"}));
}

TEST_F(Statements, WritesCommitWhileAQueryOfTheSessionIsOpen) {
  run("insert into s.t (id) values (1)");
  auto open = owner_->prepare("select id from s.t");
  open->execute();
  ASSERT_TRUE(open->next());
  run("insert into s.t (id) values (2)");
  EXPECT_EQ(error("insert into s.t (id) values (2)"), "ORA-00001: unique constraint (S.T_PK) violated");
  EXPECT_EQ(rows("select count(*) from s.t"), (std::vector<std::string>{"2"}));
  auto other = Session::openAsOwner(path_);
  EXPECT_EQ(rows(*other, "select count(*) from s.t"), (std::vector<std::string>{"2"}));
  EXPECT_NO_THROW(while (open->next()) {});
}

TEST_F(Statements, BindErrors) {
  auto statement = owner_->prepare("select id from s.t where id = :id");
  EXPECT_THROW(statement->bind("other", Value::ofInteger(1)), OraError);
  try {
    statement->execute();
    FAIL() << "executed without its bind value";
  } catch (const OraError& e) {
    EXPECT_STREQ(e.what(), "ORA-01008: not all variables bound");
  }
}

struct BadStatement {
  const char* sql;
  const char* message;
};

const BadStatement kBadStatements[] = {
    {"selec 1 from dual", "ORA-00900: invalid SQL statement"},
    {"select 1 from dual x y", "ORA-00933: SQL command not properly ended"},
    {"select from dual", "ORA-00936: missing expression"},
    {"select 1 from", "ORA-00903: invalid table name"},
    {"select 1 dual", "ORA-00923: FROM keyword not found where expected"},
    {"select (1 from dual", "ORA-00907: missing right parenthesis"},
    {"select 'abc from dual", "ORA-01756: quoted string not properly terminated"},
    {"select 1 from dual where 1 = 1 @", "ORA-00911: invalid character"},
    {"select * from s.nowhere", "ORA-00942: table or view does not exist"},
    {"select nada from s.t", "ORA-00904: \"NADA\": invalid identifier"},
    {"select t.nada from s.t t", "ORA-00904: \"T\".\"NADA\": invalid identifier"},
    {"select \"id\" from s.t", "ORA-00904: \"id\": invalid identifier"},
    {"select x.y.z(1) from dual", "ORA-00904: \"X\".\"Y\".\"Z\": invalid identifier"},
    {"select substr('a') from dual", "ORA-00909: invalid number of arguments"},
    {"insert into s.t values (1)", "ORA-00947: not enough values"},
    {"insert into s.t (id) values (1, 2)", "ORA-00913: too many values"},
    {"select count(*) from s.t where id = 'x'", "ORA-01722: invalid number"},
    {"select 1/0 from dual", "ORA-01476: divisor is equal to zero"},
    {"select to_date('31/02/2024','DD/MM/YYYY') from dual", "ORA-01839: date not valid for month specified"},
    {"select to_date('32/01/2024','DD/MM/YYYY') from dual",
     "ORA-01847: day of month must be between 1 and last day of month"},
    {"select to_char(sysdate,'YYYY-KK') from dual", "ORA-01821: date format not recognized"},
    {"select case when 1 = 1 then 1 else 'a' end from dual", "ORA-00932: inconsistent datatypes: expected NUMBER got VARCHAR2"},
    {"select 1 from dual union all select 1, 2 from dual", "ORA-01789: query block has incorrect number of result columns"},
    {"select id, count(*) from s.t", "ORA-00937: not a single-group group function"},
    {"select id, name, count(*) from s.t group by id", "ORA-00979: not a GROUP BY expression"},
    {"select id from s.t group by id having max(id) > 1 order by name", "ORA-00979: not a GROUP BY expression"},
    {"select id from s.t connect by prior id = id order siblings by 1",
     "ORA-03001: unimplemented feature: ORDER SIBLINGS BY a select list position"},
    {"select cume_dist() over (order by id) from s.t", "ORA-03001: unimplemented feature: analytic function CUME_DIST"},
    {"select lag(id) ignore nulls over (order by id) from s.t", "ORA-03001: unimplemented feature: IGNORE NULLS in LAG"},
    {"select count(distinct id) keep (dense_rank first order by id) from s.t",
     "ORA-03001: unimplemented feature: DISTINCT with KEEP (DENSE_RANK ...)"},
    {"with x (a) as (select 1 from dual union all select a + 1 from x where a < 3) select a from x",
     "ORA-03001: unimplemented feature: recursive WITH clause"},
    {"select cast(1 as clob) from dual", "ORA-03001: unimplemented feature: CAST to CLOB"},
    {"alter session set nls_sort = 'BINARY_CI'", "ORA-03001: unimplemented feature: ALTER SESSION SET NLS_SORT"},
    {"select timestamp '2024-01-01 00:00:00' at time zone 'UTC' from dual",
     "ORA-03001: unimplemented feature: AT TIME ZONE"},
    {"create table s.t (a number)", "ORA-00955: name is already used by an existing object"},
    {"create table s.u (a timestamp with time zone)",
     "ORA-03001: unimplemented feature: TIMESTAMP WITH TIME ZONE"},
};

class BadStatements : public Statements, public ::testing::WithParamInterface<BadStatement> {};

TEST_P(BadStatements, FailWithOraclesError) {
  EXPECT_EQ(error(GetParam().sql), GetParam().message) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(Oracle, BadStatements, ::testing::ValuesIn(kBadStatements));

}  // namespace
}  // namespace oradb::testing

namespace oradb::testing {
namespace {

TEST_F(Statements, WritesSucceedWhileAQueryIsOpenAndAnotherSessionHasWritten) {
  run("insert into s.t (id) values (1)");
  run("create sequence s.q");
  auto open = owner_->prepare("select id from s.t");
  open->execute();
  ASSERT_TRUE(open->next());
  auto other = Session::openAsOwner(path_);
  other->execute("insert into s.t (id) values (2)");
  run("insert into s.t (id) values (3)");
  EXPECT_EQ(rows("select s.q.nextval from dual"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(rows(*other, "select count(*) from s.t"), (std::vector<std::string>{"3"}));
}

}  // namespace
}  // namespace oradb::testing

namespace oradb::testing {
namespace {

TEST_F(Statements, LongIntegersKeepEveryDigit) {
  run("create table s.big (n number(20), m number(18))");
  run("insert into s.big values (1234567890123456, 123456789012345678)");
  EXPECT_EQ(rows("select to_char(n), m from s.big"), (std::vector<std::string>{"1234567890123456|123456789012345678"}));
  EXPECT_EQ(error("insert into s.big (m) values (1234567890123456789)"),
            "ORA-01438: value larger than specified precision allowed for this column");
}

}  // namespace
}  // namespace oradb::testing

namespace oradb::testing {
namespace {

// A deterministic routine runs its body once for each of a few distinct
// arguments, however they interleave, and again once the session state it
// may read has changed; any other routine runs on every row.
TEST_F(Statements, DeterministicRoutinesRunOncePerRepeatedArguments) {
  static int deterministicCalls = 0;
  static int otherCalls = 0;
  static const bool registered = [] {
    auto body = [](int& calls) {
      return [&calls](RoutineContext& context, const std::vector<Value>& args) {
        ++calls;
        return Value::ofText(show(args[0]) + show(context.session().context("SUFFIX")));
      };
    };
    registerFunction("APP.LABEL", 1, body(deterministicCalls), true, "VARCHAR2");
    registerFunction("APP.LABEL_EACH", 1, body(otherCalls), false, "VARCHAR2");
    return true;
  }();
  (void)registered;
  int id = 0;
  for (const char* name : {"'a'", "'a'", "'a'", "null", "null", "'b'", "'a'", "'a'"}) {
    run("insert into s.t (id, name) values (" + std::to_string(++id) + ", " + name + ")");
  }
  const std::string query = "select app.label(name) from s.t order by id";
  owner_->setContext("SUFFIX", Value::ofText("1"));
  EXPECT_EQ(rows(query), (std::vector<std::string>{"a1", "a1", "a1", "<null>1", "<null>1", "b1", "a1", "a1"}));
  EXPECT_EQ(deterministicCalls, 3);
  owner_->setContext("SUFFIX", Value::ofText("2"));
  EXPECT_EQ(rows(query).front(), "a2") << "a changed context value is read again";
  EXPECT_EQ(deterministicCalls, 6);
  EXPECT_EQ(rows("select app.label_each(name) from s.t").size(), 8u);
  EXPECT_EQ(otherCalls, 8);
}

// A routine keeps its native statement from call to call. Its rows end
// when the call returns, so the session goes on to see what others write;
// a call made inside a call that holds it gets a statement of its own.
TEST_F(Statements, RoutinesKeepTheirNativeStatementsOnlyForTheCall) {
  static const bool registered = [] {
    registerFunction("APP.NAME_OF", 1, [](RoutineContext& context, const std::vector<Value>& args) {
      Statement& lookup = context.keptNative("SELECT \"NAME\" FROM \"S.T\" WHERE \"ID\" = :id");
      lookup.bind("id", args[0]);
      lookup.execute();
      return lookup.next() ? lookup.value(0) : Value::null();
    });
    registerFunction("APP.CHAIN", 1, [](RoutineContext& context, const std::vector<Value>& args) {
      Statement& step = context.keptNative("SELECT CASE WHEN :n > 0 THEN \"APP.CHAIN\"(:n - 1) || 'x' ELSE 'end' END");
      step.bind("n", args[0]);
      step.execute();
      return step.next() ? step.value(0) : Value::null();
    });
    return true;
  }();
  (void)registered;
  run("insert into s.t (id, name) values (1, 'one')");
  run("insert into s.t (id, name) values (2, 'two')");
  EXPECT_EQ(rows("select app.name_of(id) from s.t order by id"), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(rows("select app.chain(3) from dual"), (std::vector<std::string>{"endxxx"}));
  auto other = Session::openAsOwner(path_);
  auto insert = other->prepare("insert into s.t (id, name) values (3, 'three')");
  insert->execute();
  EXPECT_EQ(rows("select app.name_of(id) from s.t order by id"), (std::vector<std::string>{"one", "two", "three"}));
}

// A row viewed at once: each column's text, numbers delivered as text
// included, stays as it was read while the others are read.
TEST_F(Statements, ARowViewedAtOnceKeepsEachColumnsText) {
  auto query = owner_->prepare("select interval '1' day, interval '2' hour, 7 from dual");
  query->execute();
  ASSERT_TRUE(query->next());
  std::vector<ValueView> row;
  query->viewRow(row);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].text, "+01 00:00:00.000000");
  EXPECT_EQ(row[1].text, "+00 02:00:00.000000");
  EXPECT_EQ(row[2].integer, 7);
}

// Past its last row a query stays at its end, however often it is asked
// for the next row; it starts over only when executed again.
TEST_F(Statements, AQueryStaysAtItsEndUntilExecutedAgain) {
  run("insert into s.t (id) values (1)");
  for (const char* sql : {"select id from s.t", "select id from s.t where id > 1"}) {
    auto query = owner_->prepare(sql);
    query->execute();
    const std::size_t rows = rowsOf(*query).size();
    EXPECT_FALSE(query->next()) << sql;
    EXPECT_FALSE(query->next()) << sql;
    query->execute();
    EXPECT_EQ(rowsOf(*query).size(), rows) << sql;
  }
}

TEST_F(Statements, StatementsOutliveTheirSession) {
  auto create = owner_->prepare("create sequence s.late");
  auto query = owner_->prepare("select count(*) from s.t");
  owner_.reset();
  create->execute();
  query->execute();
  ASSERT_TRUE(query->next());
  EXPECT_EQ(show(query->value(0)), "0");
  owner_ = Session::openAsOwner(path_);
  EXPECT_EQ(rows("select s.late.nextval from dual"), (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace oradb::testing
