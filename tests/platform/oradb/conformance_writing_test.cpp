// Conformance rows of the writing statements: MERGE, INSERT ALL / INSERT
// FIRST and UPDATE ... SET (columns) = (sub-query).
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const Category kWriting[] = {
    {"Merge", '.', ',',
     {
         {"create table s.bonus (empno number(4) primary key, bonus number(7,2))\n"
          "insert into s.bonus values (1, 100)\n"
          "insert into s.bonus values (2, 200)\n"
          "merge into s.bonus d using (select empno, sal from s.emp where deptno in (10, 20)) src "
          "on (d.empno = src.empno) when matched then update set d.bonus = d.bonus + src.sal * .01 "
          "when not matched then insert (d.empno, d.bonus) values (src.empno, src.sal * .1)\n"
          "select empno, bonus from s.bonus order by empno",
          "1|150 / 2|224.5 / 3|297.5 / 4|300 / 5|300"},
         // DELETE WHERE reads the updated values and removes only updated
         // rows; the insert's WHERE reads the source.
         {"create table s.bonus (empno number(4) primary key, bonus number(7,2))\n"
          "insert into s.bonus select empno, 100 from s.emp where deptno = 20 or empno = 1\n"
          "merge into s.bonus d using (select empno, sal from s.emp where deptno in (20, 30)) src "
          "on (d.empno = src.empno) when matched then update set d.bonus = d.bonus + src.sal * .01 "
          "delete where (d.bonus >= 130) "
          "when not matched then insert (d.empno, d.bonus) values (src.empno, src.sal * .01) where (src.sal <= 1500)\n"
          "select empno, bonus from s.bonus order by empno",
          "1|100 / 3|129.75 / 7|12.5"},
         // The update's WHERE: a matched row that fails it is left alone.
         {"create table s.bonus (empno number(4) primary key, bonus number(7,2))\n"
          "insert into s.bonus select empno, 0 from s.emp\n"
          "merge into s.bonus d using s.emp e on (d.empno = e.empno) "
          "when matched then update set d.bonus = e.sal where e.deptno = 30\n"
          "select sum(bonus), count(*) from s.bonus",
          "2850|8"},
         {"create table s.bonus (empno number(4) primary key, bonus number(7,2))\n"
          "insert into s.bonus values (1, 100)\n"
          "merge into s.bonus d using (select mgr, sal from s.emp where mgr = 1) src on (d.empno = src.mgr) "
          "when matched then update set d.bonus = src.sal",
          "ORA-30926: unable to get a stable set of rows in the source tables"},
         {"merge into s.emp e using s.dept d on (e.deptno = d.deptno) when matched then update set e.deptno = 10",
          "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"E\".\"DEPTNO\""},
         // Several source rows for a target row without an update clause:
         // no error, and a source row matching nothing is inserted.
         {"create table s.bonus (empno number(4) primary key, bonus number(7,2))\n"
          "insert into s.bonus values (1, 100)\n"
          "merge into s.bonus d using (select mgr, sal from s.emp where mgr in (1, 2)) src "
          "on (d.empno = src.mgr) when not matched then insert values (src.mgr, src.sal)\n"
          "select empno, bonus from s.bonus order by empno",
          "1|100 / 2|1300"},
     }},
    {"MultitableInsert", '.', ',',
     {
         {"create table s.names (n number(4), name varchar2(10))\n"
          "create table s.pay (sal number(7,2))\n"
          "insert all into s.names values (empno, ename) into s.pay (sal) values (sal) "
          "select empno, ename, sal from s.emp where deptno = 10\n"
          "select (select count(*) from s.names), (select sum(sal) from s.pay), "
          "(select max(name) from s.names) from dual",
          "2|7450|KING"},
         {"create table s.small (empno number(4))\n"
          "create table s.mid (empno number(4))\n"
          "insert all when sal < 2000 then into s.small values (empno) when sal < 3000 then into s.mid values (empno) "
          "select empno, sal from s.emp\n"
          "select (select count(*) from s.small), (select count(*) from s.mid) from dual",
          "3|5"},
         {"create table s.small (empno number(4))\n"
          "create table s.mid (empno number(4))\n"
          "insert first when sal < 2000 then into s.small values (empno) when sal < 3000 then into s.mid values (empno) "
          "select empno, sal from s.emp\n"
          "select (select count(*) from s.small), (select count(*) from s.mid) from dual",
          "3|2"},
         // A condition that is null is not met: MILLER, without department,
         // goes to ELSE.
         {"create table s.ten (empno number(4))\n"
          "create table s.rest (empno number(4))\n"
          "insert first when deptno = 10 then into s.ten values (empno) else into s.rest values (empno) "
          "select empno, deptno from s.emp\n"
          "select (select count(*) from s.ten), (select count(*) from s.rest), "
          "(select count(*) from s.rest where empno = 8) from dual",
          "2|6|1"},
         // One sequence value per source row, the same in every INTO clause.
         {"create sequence s.ids\n"
          "create table s.h (id number, empno number(4))\n"
          "create table s.l (id number, empno number(4))\n"
          "insert all into s.h values (s.ids.nextval, empno) into s.l values (s.ids.nextval, empno) "
          "select empno from s.emp where deptno = 20\n"
          "select count(*), count(distinct h.id), min(h.id), max(h.id) from s.h h join s.l l "
          "on l.id = h.id and l.empno = h.empno",
          "3|3|1|3"},
         // The source is read once, before any row is inserted.
         {"create table s.copy (n number)\n"
          "insert into s.copy values (1)\n"
          "insert all into s.copy values (n + 1) into s.copy values (n + 2) select n from s.copy\n"
          "select n from s.copy order by n",
          "1 / 2 / 3"},
         {"create table s.pay (sal number(7,2))\n"
          "insert all into s.pay values (empno, sal) select empno, sal from s.emp",
          "ORA-00913: too many values"},
         {"create table s.pay (sal number(7,2))\n"
          "insert all into s.pay values (sal) select sal from s.emp where sal > 1e9 or nosuch = 1",
          "ORA-00904: \"NOSUCH\": invalid identifier"},
     }},
    {"UpdateColumnList", '.', ',',
     {
         {"update s.emp set (sal, deptno) = (select sal * 2, 40 from s.emp where empno = 1) where empno = 8\n"
          "select sal, deptno from s.emp where empno = 8",
          "10000|40"},
         // Correlated; no row found gives nulls.
         {"update s.dept d set (dname) = (select max(ename) from s.emp e where e.deptno = d.deptno group by e.deptno)\n"
          "select deptno, dname from s.dept order by deptno",
          "10|KING / 20|SCOTT / 30|WARD / 40|<null>"},
         {"update s.dept d set (dname) = (select ename from s.emp e where e.deptno = d.deptno)",
          "ORA-01427: single-row subquery returns more than one row"},
         {"update s.emp set (ename) = (select dname from s.dept where deptno = 99) where empno = 1",
          "ORA-01407: cannot update (\"S\".\"EMP\".\"ENAME\") to NULL"},
         {"update s.emp set (sal) = (select sal, mgr from s.emp where empno = 1)", "ORA-00913: too many values"},
         {"update s.emp set (sal, mgr) = (select sal from s.emp where empno = 1)", "ORA-00947: not enough values"},
         {"update s.emp set (sal, mgr) = (select sal, mgr from s.emp where empno = 1), sal = 1",
          "ORA-00957: duplicate column name"},
         {"update s.emp set (sal) = 1", "ORA-01767: UPDATE ... SET expression must be a subquery"},
     }},
};

INSTANTIATE_TEST_SUITE_P(Writing, Conformance, ::testing::ValuesIn(casesOf(kWriting)), caseName);

}  // namespace
}  // namespace oradb::testing
