// MERGE, INSERT ALL and the integrity constraints at the statement level:
// rows affected, bind variables, a failing statement leaving nothing
// behind (inside an explicit transaction too), names of constraints
// created without one.
#include <gtest/gtest.h>

#include <regex>

#include "tests/platform/oradb/test_support.h"

namespace oradb::testing {
namespace {

class WritingStatements : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    run("create table s.item (id number(4) primary key, qty number(3))");
    run("insert into s.item values (1, 10)");
    run("insert into s.item values (2, 20)");
    run("create table s.delivery (id number(4), qty number(5))");
    for (const char* d : {"1, 5", "3, 7", "4, 9000"}) run(std::string("insert into s.delivery values (") + d + ")");
  }

  std::int64_t affected(const std::string& sql) {
    auto statement = owner_->prepare(sql);
    statement->execute();
    return statement->rowsAffected();
  }
};

TEST_F(WritingStatements, RowsAffectedCountRowsMergedAndInserted) {
  EXPECT_EQ(affected("merge into s.item i using (select id, qty from s.delivery where qty < 100) d on (i.id = d.id) "
                     "when matched then update set i.qty = i.qty + d.qty "
                     "when not matched then insert values (d.id, d.qty)"),
            2);
  EXPECT_EQ(rows("select id, qty from s.item order by id"), (std::vector<std::string>{"1|15", "2|20", "3|7"}));
  run("create table s.copy (id number(4))");
  EXPECT_EQ(affected("insert all into s.copy values (id) into s.copy values (id + 100) select id from s.item"), 6);
  EXPECT_EQ(affected("update s.item set (qty) = (select 1 from dual) where id > 1"), 2);
}

TEST_F(WritingStatements, BindVariablesReachEveryStep) {
  auto merge = owner_->prepare(
      "merge into s.item i using (select :id id, :qty qty from dual) d on (i.id = d.id) "
      "when matched then update set i.qty = d.qty where :qty > 0 when not matched then insert values (d.id, :qty)");
  merge->bind("id", Value::ofInteger(2));
  merge->bind("qty", Value::ofInteger(33));
  merge->execute();
  merge->bind("id", Value::ofInteger(9));
  merge->execute();
  EXPECT_EQ(merge->rowsAffected(), 1);
  EXPECT_EQ(rows("select id, qty from s.item order by id"), (std::vector<std::string>{"1|10", "2|33", "9|33"}));
}

// The update is done before the insert of 9000 into NUMBER(3) fails: the
// failed statement leaves neither behind, and the table can be merged into
// again (the kept rows are gone with it).
TEST_F(WritingStatements, AFailingStatementLeavesNothingBehind) {
  const std::string merge =
      "merge into s.item i using s.delivery d on (i.id = d.id) when matched then update set i.qty = 0 "
      "when not matched then insert values (d.id, d.qty)";
  EXPECT_EQ(error(merge), "ORA-01438: value larger than specified precision allowed for this column");
  EXPECT_EQ(rows("select id, qty from s.item order by id"), (std::vector<std::string>{"1|10", "2|20"}));
  EXPECT_EQ(error("insert all into s.item values (id + 10, 1) into s.item values (id, 1) select id from s.item"),
            "ORA-00001: unique constraint (S.ITEM_PK) violated");
  EXPECT_EQ(scalar("select count(*) from s.item"), "2");

  owner_->begin();
  run("insert into s.item values (5, 50)");
  EXPECT_NE(error(merge), "");
  owner_->commit();
  EXPECT_EQ(rows("select id, qty from s.item order by id"), (std::vector<std::string>{"1|10", "2|20", "5|50"}));
  run("delete from s.delivery where id = 4");
  EXPECT_EQ(affected(merge), 2);
}

TEST_F(WritingStatements, BrokenForeignKeysLeaveNothingBehind) {
  run("create table s.part (id number(4) primary key, item number(4) constraint part_item references s.item)");
  run("insert into s.part values (1, 1)");
  EXPECT_EQ(error("insert into s.part select id + 1, id from s.delivery"),
            "ORA-02291: integrity constraint (S.PART_ITEM) violated - parent key not found");
  EXPECT_EQ(error("merge into s.item i using (select 1 id from dual) d on (i.id = d.id) "
                  "when matched then update set i.qty = 1 delete where i.qty = 1"),
            "ORA-02292: integrity constraint (S.PART_ITEM) violated - child record found");
  EXPECT_EQ(rows("select id, qty from s.item order by id"), (std::vector<std::string>{"1|10", "2|20"}));
  EXPECT_EQ(scalar("select count(*) from s.part"), "1");
}

TEST_F(WritingStatements, ConstraintsWithoutNameAreNamedAsOracleNamesThem) {
  run("create table s.k (n number check (n > 0), m number unique)");
  const std::regex generated("ORA-0(2290: check|0001: unique) constraint \\(S\\.SYS_C[0-9]{7}\\) violated");
  const std::string check = error("insert into s.k values (-1, 1)");
  const std::string unique = (run("insert into s.k values (1, 1)"), error("insert into s.k values (2, 1)"));
  EXPECT_TRUE(std::regex_match(check, generated)) << check;
  EXPECT_TRUE(std::regex_match(unique, generated)) << unique;
  EXPECT_NE(check.substr(check.find('(')), unique.substr(unique.find('(')));
}

}  // namespace
}  // namespace oradb::testing
