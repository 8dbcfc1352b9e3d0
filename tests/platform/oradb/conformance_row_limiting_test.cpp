// Conformance rows of row limiting: OFFSET and FETCH, and ROWNUM where
// Oracle numbers rows before sorting, grouping or aggregating them, and in
// UPDATE.
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const Category kRowLimiting[] = {
    {"RowLimiting", '.', ',',
     {
         // S.EMP by salary: KING 5000, FORD and SCOTT 3000, JONES 2975, CLARK 2450,
         // ALLEN 1600, MILLER 1300, WARD 1250.
         {"select ename from s.emp order by sal desc, ename fetch first 2 rows only", "KING / FORD"},
         {"select ename from s.emp order by sal fetch first row only", "WARD"},
         {"select ename from s.emp order by empno offset 6 rows", "WARD / MILLER"},
         {"select ename from s.emp order by empno offset 8 rows", "<no row>"},
         {"select sal from s.emp order by sal desc offset 1 row fetch next 1 row with ties", "3000 / 3000"},
         {"select count(*) from (select ename from s.emp order by sal desc fetch first 2 rows with ties)", "3"},
         // Without ORDER BY no row ties with another.
         {"select count(*) from (select ename from s.emp fetch first 2 rows with ties)", "2"},
         // Negative offsets count as 0, fractions are cut off, a null offset or count keeps no row.
         {"select ename from s.emp order by empno offset -3 rows fetch first 1 row only", "KING"},
         {"select ename from s.emp order by empno offset 1.9 rows fetch next 2.9 rows only", "CLARK / JONES"},
         {"select ename from s.emp order by empno offset null rows", "<no row>"},
         {"select ename from s.emp order by empno fetch first null rows only", "<no row>"},
         {"select ename from s.emp order by empno fetch first -1 rows only", "<no row>"},
         // A percentage of all 8 rows, rounded up.
         {"select ename from s.emp order by empno fetch first 30 percent rows only", "KING / CLARK / JONES"},
         {"select ename from s.emp order by empno fetch first null percent rows only", "<no row>"},
         {"select deptno from s.dept union select deptno from s.emp order by 1 desc fetch first 2 rows only",
          "<null> / 40"},
         {"select distinct deptno from s.emp order by deptno fetch first 2 rows only", "10 / 20"},
         {"select deptno, count(*) from s.emp group by deptno order by count(*) desc, deptno fetch first 1 row only",
          "20|3"},
         {"select (select ename from s.emp order by sal desc fetch first 1 row only) from dual", "KING"},
         {"with t as (select ename, sal from s.emp order by sal, ename offset 6 rows) select ename from t order by sal",
          "SCOTT / KING"},
     }},
    // ROWNUM numbers the rows the WHERE clause passes, in the order the FROM
    // list gives them (S.EMP by EMPNO), before they are grouped or sorted.
    {"Rownum", '.', ',',
     {
         {"select ename from (select ename, sal from s.emp) where rownum <= 4 order by sal",
          "CLARK / JONES / SCOTT / KING"},
         {"select distinct deptno from (select deptno from s.emp) where rownum <= 3 order by 1", "10 / 20"},
         {"select trunc((rownum - 1) / 3), count(*) from s.emp group by trunc((rownum - 1) / 3) order by 1",
          "0|3 / 1|3 / 2|2"},
         {"select max(rownum), sum(rownum), count(*) from s.emp where deptno = 20", "3|6|3"},
         {"select deptno, max(rownum) from s.emp group by deptno order by 1", "10|2 / 20|5 / 30|7 / <null>|8"},
         {"select rownum, count(*) from s.emp group by deptno", "ORA-00979: not a GROUP BY expression"},
         {"update s.emp set sal = rownum * 100 where deptno = 20\n"
          "select ename, sal from s.emp where deptno = 20 order by empno",
          "JONES|100 / SCOTT|200 / FORD|300"},
     }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(RowLimiting, Conformance, ::testing::ValuesIn(casesOf(kRowLimiting)), caseName);

}  // namespace oradb::testing
