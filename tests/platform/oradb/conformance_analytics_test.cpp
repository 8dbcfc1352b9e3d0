// Conformance rows of the analytic functions FIRST_VALUE, LAST_VALUE,
// NTH_VALUE, NTILE and RATIO_TO_REPORT, of aggregates with DISTINCT over a
// partition, of the KEEP (DENSE_RANK FIRST|LAST ...) aggregates and of
// LISTAGG (DISTINCT ...).
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const Category kAnalytics[] = {
    {"ValueFunctions", '.', ',',
     {
         // The default window ends at the current row: LAST_VALUE is the row's own.
         {"select ename, first_value(ename) over (partition by deptno order by sal, ename), "
          "last_value(ename) over (partition by deptno order by sal, ename) from s.emp where deptno = 20 "
          "order by sal, ename",
          "JONES|JONES|JONES / FORD|JONES|FORD / SCOTT|JONES|SCOTT"},
         {"select distinct last_value(ename) over (order by sal, ename rows between unbounded preceding and "
          "unbounded following) from s.emp where deptno = 20",
          "SCOTT"},
         {"select ename, last_value(deptno ignore nulls) over (order by empno), last_value(deptno) over "
          "(order by empno) from s.emp where empno >= 7 order by empno",
          "WARD|30|30 / MILLER|30|<null>"},
         {"select ename, first_value(mgr) ignore nulls over (order by empno), first_value(mgr) respect nulls over "
          "(order by empno) from s.emp where empno <= 2 order by empno",
          "KING|<null>|<null> / CLARK|1|<null>"},
         {"select ename, nth_value(ename, 2) over (order by sal desc, ename rows between unbounded preceding and "
          "unbounded following) from s.emp where deptno = 20 order by 1",
          "FORD|SCOTT / JONES|SCOTT / SCOTT|SCOTT"},
         {"select ename, nth_value(ename, 2) from last over (order by empno) from s.emp where deptno = 20 "
          "order by empno",
          "JONES|<null> / SCOTT|JONES / FORD|SCOTT"},
         {"select distinct nth_value(mgr, 3) ignore nulls over (order by empno rows between unbounded preceding and "
          "unbounded following), nth_value(mgr, 3) over (order by empno rows between unbounded preceding and "
          "unbounded following) from s.emp where empno in (1, 2, 6, 7)",
          "6|1"},
     }},
    {"NtileAndRatio", '.', ',',
     {
         {"select ename, ntile(3) over (order by sal desc, ename) from s.emp order by 2, 1",
          "FORD|1 / KING|1 / SCOTT|1 / ALLEN|2 / CLARK|2 / JONES|2 / MILLER|3 / WARD|3"},
         {"select ename, ntile(2) over (partition by deptno) from s.emp",
          "ORA-30485: missing ORDER BY expression in the window specification"},
         {"select ename, ratio_to_report(sal) over () from s.emp where deptno = 20 and sal = 3000 order by 1",
          "FORD|0.5 / SCOTT|0.5"},
         {"select ename, ratio_to_report(mgr) over (partition by deptno) from s.emp where deptno = 10 order by 1",
          "CLARK|1 / KING|<null>"},
     }},
    {"DistinctOverPartition", '.', ',',
     {
         {"select ename, count(distinct sal) over (partition by deptno) from s.emp where deptno = 20 order by 1",
          "FORD|2 / JONES|2 / SCOTT|2"},
         {"select distinct deptno, count(distinct mgr) over (partition by deptno), sum(distinct sal) over "
          "(partition by deptno), avg(distinct sal) over (partition by deptno) from s.emp where deptno = 20",
          "20|2|5975|2987.5"},
         {"select distinct count(distinct mgr) over (partition by deptno) from s.emp where deptno = 10", "1"},
         {"select ratio_to_report(sal) over (order by sal) from s.emp", "ORA-30487: ORDER BY not allowed here"},
     }},
    {"Keep", '.', ',',
     {
         {"select min(ename) keep (dense_rank first order by sal), max(ename) keep (dense_rank last order by sal) "
          "from s.emp",
          "WARD|KING"},
         {"select deptno, max(ename) keep (dense_rank last order by sal), min(ename) keep (dense_rank last order by "
          "sal), count(*) keep (dense_rank last order by sal) from s.emp where deptno = 20 group by deptno",
          "20|SCOTT|FORD|2"},
         {"select max(ename) keep (dense_rank last order by mgr), max(ename) keep (dense_rank last order by mgr "
          "nulls first) from s.emp",
          "KING|WARD"},
         {"select ename, sum(sal) keep (dense_rank first order by hired) over (partition by deptno) from s.emp "
          "where deptno in (10, 30) order by 1",
          "ALLEN|1600 / CLARK|2450 / KING|2450 / WARD|1600"},
         {"select deptno, min(ename) keep (dense_rank first order by sal) from s.emp group by rollup(deptno) "
          "order by 1",
          "10|CLARK / 20|JONES / 30|WARD / <null>|MILLER / <null>|WARD"},
     }},
    {"ListaggDistinct", '.', ',',
     {
         {"select listagg(distinct sal, ',') within group (order by sal) from s.emp where deptno = 20", "2975,3000"},
         {"select listagg(distinct mgr, ';') within group (order by mgr desc) from s.emp", "6;3;2;1"},
     }},
};

INSTANTIATE_TEST_SUITE_P(Analytics, Conformance, ::testing::ValuesIn(casesOf(kAnalytics)), caseName);

}  // namespace
}  // namespace oradb::testing
