// Conformance rows of the integrity constraints: UNIQUE (with Oracle's
// rule for nulls in a key of several columns), CHECK and FOREIGN KEY with
// ON DELETE CASCADE / SET NULL, inline and out of line.
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const char* const kUniquePair = "create table s.u (a number, b varchar2(5), constraint u_ab unique (a, b))\n";
const char* const kChild =
    "create table s.child (id number primary key, deptno number(2) constraint child_dept references s.dept)\n"
    "insert into s.child values (1, 10)\n"
    "insert into s.child values (2, 20)\n";

std::string with(const char* setUp, const char* statements) { return std::string(setUp) + statements; }

const std::string kRows[] = {
    with(kUniquePair, "insert into s.u values (1, 'x')\ninsert into s.u values (1, 'x')"),
    // Nulls in some key columns, the others equal: a collision.
    with(kUniquePair, "insert into s.u values (1, null)\ninsert into s.u values (1, null)"),
    with(kUniquePair, "insert into s.u values (null, 'x')\ninsert into s.u values (null, 'x')"),
    // Nulls in every key column: never.
    with(kUniquePair,
         "insert into s.u values (null, null)\ninsert into s.u values (null, null)\n"
         "insert into s.u values (1, null)\ninsert into s.u values (2, null)\ninsert into s.u values (1, 'x')\n"
         "select count(*) from s.u"),
    with(kUniquePair, "insert into s.u values (1, 'x')\ninsert into s.u values (2, 'x')\nupdate s.u set a = 1"),
    with(kChild, "insert into s.child values (3, 99)"),
    with(kChild, "insert into s.child values (3, null)\nselect count(*) from s.child"),
    with(kChild, "delete from s.dept where deptno = 10"),
    with(kChild, "update s.dept set deptno = 50 where deptno = 20"),
    with(kChild, "update s.child set deptno = 50 where id = 1"),
    // Checked at the end of the statement: 30 has no child.
    with(kChild, "delete from s.dept where deptno in (30, 40)\nselect count(*) from s.dept"),
};

const Category kConstraints[] = {
    {"Unique", '.', ',',
     {
         {kRows[0].c_str(), "ORA-00001: unique constraint (S.U_AB) violated"},
         {kRows[1].c_str(), "ORA-00001: unique constraint (S.U_AB) violated"},
         {kRows[2].c_str(), "ORA-00001: unique constraint (S.U_AB) violated"},
         {kRows[3].c_str(), "5"},
         {kRows[4].c_str(), "ORA-00001: unique constraint (S.U_AB) violated"},
         {"create table s.u (a number constraint u_a unique, b number unique)\n"
          "insert into s.u values (null, null)\ninsert into s.u values (null, null)\n"
          "insert into s.u values (1, 1)\ninsert into s.u values (1, 2)",
          "ORA-00001: unique constraint (S.U_A) violated"},
         {"create table s.u (a number primary key, constraint u_a unique (a))",
          "ORA-02261: such unique or primary key already exists in the table"},
         {"create table s.u (a number constraint u_a unique)\ncreate table s.v (a number constraint u_a unique)",
          "ORA-02264: name already used by an existing constraint"},
         {"create table s.u (a number, constraint u_a unique (nosuch))", "ORA-00904: \"NOSUCH\": invalid identifier"},
     }},
    {"Check", '.', ',',
     {
         {"create table s.k (sal number constraint k_sal check (sal > 0))\ninsert into s.k values (-1)",
          "ORA-02290: check constraint (S.K_SAL) violated"},
         // A condition that is null passes.
         {"create table s.k (sal number constraint k_sal check (sal > 0))\ninsert into s.k values (null)\n"
          "insert into s.k values (5)\nselect count(*) from s.k",
          "2"},
         {"create table s.k (lo number, hi number, constraint k_range check (lo <= hi))\n"
          "insert into s.k values (1, 2)\nupdate s.k set hi = 0",
          "ORA-02290: check constraint (S.K_RANGE) violated"},
         {"create table s.k (code varchar2(5) constraint k_code check (upper(code) = code and length(code) = 2))\n"
          "insert into s.k values ('AB')\ninsert into s.k values ('ab')",
          "ORA-02290: check constraint (S.K_CODE) violated"},
         {"create table s.k (kind char(1) constraint k_kind check (kind in ('F', 'J')))\n"
          "insert into s.k values ('F')\ninsert into s.k values ('X')",
          "ORA-02290: check constraint (S.K_KIND) violated"},
         {"create table s.k (n number check (n in (select deptno from s.dept)))", "ORA-02251: subquery not allowed here"},
         {"create table s.k (lo number, hi number check (lo <= hi))",
          "ORA-02438: Column check constraint cannot reference other columns"},
         {"create table s.k (d date check (d < sysdate))",
          "ORA-02436: date or system variable wrongly specified in CHECK constraint"},
     }},
    {"ForeignKey", '.', ',',
     {
         {kRows[5].c_str(), "ORA-02291: integrity constraint (S.CHILD_DEPT) violated - parent key not found"},
         {kRows[6].c_str(), "3"},
         {kRows[7].c_str(), "ORA-02292: integrity constraint (S.CHILD_DEPT) violated - child record found"},
         {kRows[8].c_str(), "ORA-02292: integrity constraint (S.CHILD_DEPT) violated - child record found"},
         {kRows[9].c_str(), "ORA-02291: integrity constraint (S.CHILD_DEPT) violated - parent key not found"},
         {kRows[10].c_str(), "2"},
         {"create table s.child (id number, deptno number(2), "
          "constraint child_dept foreign key (deptno) references s.dept (deptno) on delete cascade)\n"
          "insert into s.child values (1, 10)\ninsert into s.child values (2, 10)\ninsert into s.child values (3, 20)\n"
          "delete from s.dept where deptno = 10\n"
          "select id, deptno from s.child",
          "3|20"},
         {"create table s.child (id number, deptno number(2) references s.dept on delete set null)\n"
          "insert into s.child values (1, 10)\ninsert into s.child values (2, 20)\n"
          "delete from s.dept where deptno = 10\n"
          "select id, deptno from s.child order by id",
          "1|<null> / 2|20"},
         {"create table s.child (id number, deptno number(2) not null references s.dept on delete set null)\n"
          "insert into s.child values (1, 10)\n"
          "delete from s.dept where deptno = 10",
          "ORA-01407: cannot update (\"S\".\"CHILD\".\"DEPTNO\") to NULL"},
         {"create table s.tree (id number primary key, up number references s.tree on delete cascade)\n"
          "insert into s.tree values (1, null)\ninsert into s.tree values (2, 1)\ninsert into s.tree values (3, 2)\n"
          "delete from s.tree where id = 1\nselect count(*) from s.tree",
          "0"},
         // A table referencing itself: a statement removing parent and
         // children together leaves no child without parent.
         {"create table s.tree (id number primary key, up number constraint tree_up references s.tree)\n"
          "insert into s.tree values (1, null)\ninsert into s.tree values (2, 1)\ninsert into s.tree values (3, 2)\n"
          "delete from s.tree where id = 2",
          "ORA-02292: integrity constraint (S.TREE_UP) violated - child record found"},
         {"create table s.tree (id number primary key, up number constraint tree_up references s.tree)\n"
          "insert into s.tree values (1, null)\ninsert into s.tree values (2, 1)\ninsert into s.tree values (3, 2)\n"
          "delete from s.tree where id >= 2\nselect count(*) from s.tree",
          "1"},
         {"create table s.child (id number, name varchar2(10) references s.emp (ename))",
          "ORA-02270: no matching unique or primary key for this column-list"},
         {"create table s.child (id number, deptno number(2) references s.dept)\ndrop table s.dept",
          "ORA-02449: unique/primary keys in table referenced by foreign keys"},
     }},
};

INSTANTIATE_TEST_SUITE_P(Constraints, Conformance, ::testing::ValuesIn(casesOf(kConstraints)), caseName);

}  // namespace
}  // namespace oradb::testing
