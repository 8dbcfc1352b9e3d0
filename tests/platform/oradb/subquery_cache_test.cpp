// Correlated scalar sub-queries of a query keep their values for one
// execution, by the outer columns they read: the answers are those of
// running the sub-query for every row, whatever repeats.
#include <gtest/gtest.h>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {
namespace {

class KeptSubqueries : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    run("create table s.p (id number(4) primary key, k number(4))");
    run("create table s.e (k number(4), code varchar2(5), seq number(4))");
    for (const char* p : {"1, 10", "2, 10", "3, 20", "4, 30", "5, 10", "6, 20"}) {
      run(std::string("insert into s.p values (") + p + ")");
    }
    for (const char* e : {"10, 'A', 1", "10, 'B', 2", "20, 'C', 1"}) {
      run(std::string("insert into s.e values (") + e + ")");
    }
  }

  std::string joined(Statement& statement) {
    std::string out;
    for (const std::string& row : rowsOf(statement)) out += (out.empty() ? "" : " / ") + row;
    return out;
  }
};

TEST_F(KeptSubqueries, RepeatedOuterValuesGiveTheSameAnswersAsRunningEveryTime) {
  const std::string sql = "select p.id, (select min(code) from s.e where e.k = p.k) from s.p order by p.id";
  EXPECT_NE(owner_->translate(sql).find("ora_sq_seen"), std::string::npos) << owner_->translate(sql);
  auto query = owner_->prepare(sql);
  query->execute();
  EXPECT_EQ(joined(*query), "1|A / 2|A / 3|C / 4|<null> / 5|A / 6|C");
  // Another execution reads the data as it is then.
  run("insert into s.e values (30, 'D', 1)");
  run("delete from s.e where code = 'A'");
  query->execute();
  EXPECT_EQ(joined(*query), "1|B / 2|B / 3|C / 4|D / 5|B / 6|C");
}

TEST_F(KeptSubqueries, EachExecutionReadsItsOwnBindValues) {
  auto query = owner_->prepare("select p.id, (select count(*) from s.e where e.k = p.k and e.seq >= :s) "
                               "from s.p where p.id <= 3 order by p.id");
  for (const auto& [from, expected] : {std::pair{1, "1|2 / 2|2 / 3|1"}, std::pair{2, "1|1 / 2|1 / 3|0"}}) {
    query->bind("s", Value::ofInteger(from));
    query->execute();
    EXPECT_EQ(joined(*query), expected) << "seq >= " << from;
  }
}

// The inner sub-query reads p.id two levels out: the outer one is kept by
// p.id as well as p.k, so rows with the same k do not share its value.
TEST_F(KeptSubqueries, OuterColumnsOfNestedSubqueriesArePartOfTheKey) {
  EXPECT_EQ(rows("select p.id, (select (select max(p2.id) from s.p p2 where p2.k = e.k and p2.id < p.id) "
                 "from s.e where e.k = p.k and e.seq = 1) from s.p order by p.id"),
            (std::vector<std::string>{"1|<null>", "2|1", "3|<null>", "4|<null>", "5|2", "6|3"}));
}

TEST_F(KeptSubqueries, ASubqueryFindingSeveralRowsStillFails) {
  EXPECT_EQ(error("select p.id, (select code from s.e where e.k = p.k) from s.p"),
            "ORA-01427: single-row subquery returns more than one row");
}

// Keys of 4000 bytes fill the cache's bytes long before its entries: past
// that bound the sub-query runs for each new key and still answers.
TEST_F(KeptSubqueries, PastItsBoundInBytesTheCacheStillAnswers) {
  run("create table s.d (n number(1))");
  for (int n = 0; n < 10; ++n) run("insert into s.d values (" + std::to_string(n) + ")");
  EXPECT_EQ(scalar("select count(*) from (select (select count(*) from dual where substr(k, 1, 4) = "
                   "a||b||c||d) hit from (select a.n a, b.n b, c.n c, d.n d, rpad(a.n||b.n||c.n||d.n, 4000, 'x') k "
                   "from s.d a, s.d b, s.d c, s.d d)) where hit = 1"),
            "10000");
}

// Values that may change from call to call, and statements that write,
// run the sub-query every time.
TEST_F(KeptSubqueries, VolatileSubqueriesAndWritesAreNotKept) {
  for (const char* sql : {"select (select count(*) from s.e where e.k = p.k and sysdate > date '2000-01-01') "
                          "from s.p",
                          "update s.p set k = (select max(e.k) from s.e where e.k = p.k)",
                          "select (select 1 from dual) from s.p"}) {
    EXPECT_EQ(owner_->translate(sql).find("ora_sq_seen"), std::string::npos) << sql;
  }
  run("update s.p set k = (select max(e.seq) from s.e where e.k = p.k)");
  EXPECT_EQ(rows("select k from s.p order by id"),
            (std::vector<std::string>{"2", "2", "1", "<null>", "2", "1"}));
}

}  // namespace
}  // namespace oradb::testing
