// Conformance rows of hierarchical queries: START WITH, CONNECT BY, PRIOR,
// LEVEL, SYS_CONNECT_BY_PATH, CONNECT_BY_ROOT, CONNECT_BY_ISLEAF, ORDER
// SIBLINGS BY, NOCYCLE with CONNECT_BY_ISCYCLE, loops and row generators.
// S.EMP's managers: KING above CLARK, JONES and ALLEN; CLARK above MILLER;
// JONES above SCOTT and FORD; ALLEN above WARD.
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const Category kHierarchies[] = {
    {"Hierarchies", '.', ',',
     {
         // Depth first, each row's children before its next sibling.
         {"select ename, level from s.emp start with mgr is null connect by prior empno = mgr order siblings by ename",
          "KING|1 / ALLEN|2 / WARD|3 / CLARK|2 / MILLER|3 / JONES|2 / FORD|3 / SCOTT|3"},
         {"select ename, prior ename from s.emp start with ename = 'JONES' connect by mgr = prior empno "
          "order siblings by ename desc",
          "JONES|<null> / SCOTT|JONES / FORD|JONES"},
         {"select ename from s.emp start with mgr = 1 connect by prior empno = mgr order siblings by sal desc, ename",
          "JONES / FORD / SCOTT / CLARK / MILLER / ALLEN / WARD"},
         // WHERE filters the built hierarchy row by row: KING's children stay.
         {"select sys_connect_by_path(ename, '/'), connect_by_root ename, connect_by_isleaf from s.emp "
          "where deptno = 20 start with mgr is null connect by prior empno = mgr order siblings by ename",
          "/KING/JONES|KING|0 / /KING/JONES/FORD|KING|1 / /KING/JONES/SCOTT|KING|1"},
         // A join condition joins before the hierarchy is built: MILLER has no department.
         {"select count(*), max(level) from s.emp e, s.dept d where e.deptno = d.deptno "
          "start with e.mgr is null connect by prior e.empno = e.mgr",
          "7|3"},
         {"select e.ename, d.dname, level from s.emp e join s.dept d on d.deptno = e.deptno "
          "where d.dname = 'RESEARCH' start with e.mgr is null connect by prior e.empno = e.mgr order by 1",
          "FORD|RESEARCH|3 / JONES|RESEARCH|2 / SCOTT|RESEARCH|3"},
         // LEVEL in the CONNECT BY condition is the child's; a row whose
         // children fail it is a leaf.
         {"select ename, connect_by_isleaf from s.emp start with mgr is null "
          "connect by prior empno = mgr and level <= 2 order siblings by ename",
          "KING|0 / ALLEN|1 / CLARK|1 / JONES|1"},
         // Without START WITH every row is a root.
         {"select count(*) from s.emp connect by prior empno = mgr", "19"},
         {"select rownum, ename from s.emp where rownum <= 3 start with mgr is null connect by prior empno = mgr "
          "order siblings by ename",
          "1|KING / 2|ALLEN / 3|WARD"},
         {"select ename from s.emp start with mgr is null connect by prior empno = mgr order siblings by ename "
          "fetch first 3 rows only",
          "KING / ALLEN / WARD"},
         // Row generators.
         {"select level from dual connect by level <= 4", "1 / 2 / 3 / 4"},
         {"select sum(level), count(*) from dual connect by level <= 100", "5050|100"},
         {"select level from dual connect by level <= null", "1"},
         {"select to_char(date '2024-02-27' + level - 1, 'MM-DD') from dual connect by level <= 3",
          "02-27 / 02-28 / 02-29"},
         // Loops: KING made SCOTT's employee.
         {"update s.emp set mgr = 4 where empno = 1\n"
          "select ename, connect_by_iscycle from s.emp start with empno = 1 connect by nocycle prior empno = mgr "
          "order siblings by ename",
          "KING|0 / ALLEN|0 / WARD|0 / CLARK|0 / MILLER|0 / JONES|0 / FORD|0 / SCOTT|1"},
         {"update s.emp set mgr = 4 where empno = 1\n"
          "select ename from s.emp start with empno = 1 connect by prior empno = mgr",
          "ORA-01436: CONNECT BY loop in user data"},
         {"select ename, connect_by_iscycle from s.emp start with mgr is null connect by prior empno = mgr",
          "ORA-30930: NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn"},
         {"select level from dual", "ORA-01788: CONNECT BY clause required in this query block"},
         {"select ename from s.emp start with mgr is null", "ORA-01788: CONNECT BY clause required in this query block"},
         {"select sys_connect_by_path(dname, 'A') from s.dept start with deptno = 10 connect by prior deptno = deptno - 10",
          "ORA-30004: when using SYS_CONNECT_BY_PATH function, cannot have separator as part of column value"},
         {"select ename from s.emp where sys_connect_by_path(ename, '/') is not null connect by prior empno = mgr",
          "ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here"},
         {"select ename from s.emp order siblings by ename", "ORA-30929: ORDER SIBLINGS BY clause not allowed here"},
         {"select ename from s.emp start with connect_by_root ename = 'KING' connect by prior empno = mgr",
          "ORA-30007: CONNECT BY ROOT operator is not supported in the START WITH or in the CONNECT BY condition"},
     }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Hierarchies, Conformance, ::testing::ValuesIn(casesOf(kHierarchies)), caseName);

}  // namespace oradb::testing
