// Conformance rows of subtotals: ROLLUP, CUBE, GROUPING SETS (composite and
// concatenated), GROUPING, GROUPING_ID, GROUP_ID and the grouping rule with
// them. S.EMP's MILLER has no department: a null in the data, which
// GROUPING tells apart from the null of a subtotal.
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const Category kGrouping[] = {
    {"Subtotals", '.', ',',
     {
         {"select deptno, sum(sal), grouping(deptno) from s.emp group by rollup(deptno) "
          "order by grouping(deptno), deptno",
          "10|7450|0 / 20|8975|0 / 30|2850|0 / <null>|1300|0 / <null>|20575|1"},
         {"select deptno, mgr, count(*) from s.emp where deptno = 20 group by rollup(deptno, mgr) order by 1, 2",
          "20|1|1 / 20|3|2 / 20|<null>|3 / <null>|<null>|3"},
         {"select deptno, mgr, count(*) from s.emp where deptno = 20 group by cube(deptno, mgr) order by 1, 2",
          "20|1|1 / 20|3|2 / 20|<null>|3 / <null>|1|1 / <null>|3|2 / <null>|<null>|3"},
         {"select deptno, mgr, grouping_id(deptno, mgr), count(*) from s.emp where deptno = 10 "
          "group by grouping sets ((deptno), (mgr), ()) order by 3, 1, 2",
          "10|<null>|1|2 / <null>|1|2|1 / <null>|<null>|2|1 / <null>|<null>|3|2"},
         {"select deptno, mgr, count(*) from s.emp where deptno in (10, 30) group by deptno, rollup(mgr) "
          "order by 1, 2, 3",
          "10|1|1 / 10|<null>|1 / 10|<null>|2 / 30|1|1 / 30|6|1 / 30|<null>|2"},
         {"select deptno, mgr, count(*) from s.emp where deptno = 30 group by rollup((deptno, mgr)) order by 1, 2",
          "30|1|1 / 30|6|1 / <null>|<null>|2"},
         {"select deptno, group_id(), count(*) from s.emp where deptno = 10 group by grouping sets (deptno, deptno) "
          "order by 2",
          "10|0|2 / 10|1|2"},
         {"select deptno, sum(sal) from s.emp group by rollup(deptno) having grouping(deptno) = 1", "<null>|20575"},
         {"select deptno * 10, sum(sal) from s.emp where deptno = 10 group by rollup(deptno*10) order by 1",
          "100|7450 / <null>|7450"},
         {"select deptno, sum(sal), rank() over (order by sum(sal) desc) from s.emp where deptno is not null "
          "group by rollup(deptno) order by 3",
          "<null>|19275|1 / 20|8975|2 / 10|7450|3 / 30|2850|4"},
         {"select count(*), sum(sal) from s.emp group by ()", "8|20575"},
         // With GROUP BY, no rows make no group: no grand total either.
         {"select count(*), sum(sal) from s.emp where deptno = 40 group by ()", "<no row>"},
         {"select count(*) from s.emp where deptno = 40 group by grouping sets (())", "<no row>"},
         {"select deptno, count(*) from s.emp where deptno = 40 group by rollup(deptno)", "<no row>"},
         {"select deptno, mgr, count(*) from s.emp where deptno = 40 group by grouping sets ((deptno, mgr), ())", "<no row>"},
         {"select count(*), sum(sal) from s.emp where deptno = 40", "0|<null>"},
         // A sub-query reads the subtotal's null, not a row's department.
         {"select deptno, (select count(*) from s.dept d where d.deptno = e.deptno) from s.emp e "
          "group by rollup(deptno) order by 1",
          "10|1 / 20|1 / 30|1 / <null>|0 / <null>|0"},
         {"select * from s.emp group by deptno", "ORA-00979: not a GROUP BY expression"},
         {"select deptno, ename, count(*) from s.emp group by rollup(deptno)",
          "ORA-00979: not a GROUP BY expression"},
         {"select deptno, grouping(ename) from s.emp group by rollup(deptno)", "ORA-00979: not a GROUP BY expression"},
     }},
};

INSTANTIATE_TEST_SUITE_P(Grouping, Conformance, ::testing::ValuesIn(casesOf(kGrouping)), caseName);

// The grouping expressions are translated before the select list; their
// bind variables still come in the order of the text, and bind by name.
class GroupingSetBinds : public EngineTest {};

TEST_F(GroupingSetBinds, ComeInTheOrderOfTheText) {
  run("create table s.t (a number, b number)");
  run("insert into s.t values (1, 5)");
  auto statement = owner_->prepare("select a + :first, count(*) from s.t where b = :second "
                                   "group by rollup(a + :first, b * :third) order by 1");
  EXPECT_EQ(statement->parameterNames(), (std::vector<std::string>{"first", "second", "third"}));
  statement->bind("first", Value::ofInteger(10));
  statement->bind("second", Value::ofInteger(5));
  statement->bind("third", Value::ofInteger(2));
  statement->execute();
  EXPECT_EQ(rowsOf(*statement), (std::vector<std::string>{"11|1", "11|1", "<null>|1"}));
}

}  // namespace
}  // namespace oradb::testing
