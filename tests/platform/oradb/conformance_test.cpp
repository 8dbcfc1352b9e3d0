// Conformance rows of the engine's core: formats, conversions, comparisons,
// joins, WITH, analytics, expressions, regular expressions, sessions and
// the statements Oracle refuses.
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const Category kCategories[] = {
    {"NumberFormats", '.', ',',
     {
         {"select '['||to_char(234.5,'FM999G999G990D00')||']' from dual", "[234.50]"},
         {"select '['||to_char(234.5,'999,999,990.00')||']' from dual", "[         234.50]"},
         {"select '['||to_char(1234567.891,'999,999,990.00')||']' from dual", "[   1,234,567.89]"},
         {"select '['||to_char(1,'0,000')||']' from dual", "[ 0,001]"},
         {"select '['||to_char(1234.5,'FM9990.99')||']' from dual", "[1234.5]"},
         {"select '['||to_char(10,'FM9990.99')||']' from dual", "[10.]"},
         {"select '['||to_char(1234,'999')||']' from dual", "[####]"},
         {"select '['||to_char(123456,'99.99')||']' from dual", "[######]"},
         {"select '['||to_char(0,'99.99')||']' from dual", "[   .00]"},
         {"select '['||to_char(0,'90.99')||']' from dual", "[  0.00]"},
         {"select '['||to_char(-0.2,'99.99')||']' from dual", "[  -.20]"},
         {"select '['||to_char(0,'9999')||']' from dual", "[    0]"},
         {"select '['||to_char(0,'B9999')||']' from dual", "[     ]"},
         {"select '['||to_char(1,'B9999')||']' from dual", "[    1]"},
         {"select '['||to_char(123.456,'999.999')||']' from dual", "[ 123.456]"},
         {"select '['||to_char(-123.456,'999.999')||']' from dual", "[-123.456]"},
         {"select '['||to_char(123.45,'FM999.009')||']' from dual", "[123.45]"},
         {"select '['||to_char(123,'FM999.009')||']' from dual", "[123.00]"},
         {"select '['||to_char(123.456,'9.9EEEE')||']' from dual", "[  1.2E+02]"},
         {"select '['||to_char(1E+123,'9.9EEEE')||']' from dual", "[ 1.0E+123]"},
         {"select '['||to_char(123.456,'FM9.9EEEE')||']' from dual", "[1.2E+02]"},
         {"select '['||to_char(123.45,'FML999.99')||']' from dual", "[$123.45]"},
         {"select '['||to_char(1,'$999')||']' from dual", "[   $1]"},
         {"select '['||to_char(-1,'$999')||']' from dual", "[  -$1]"},
         {"select '['||to_char(1234567890,'9999999999S')||']' from dual", "[1234567890+]"},
         {"select '['||to_char(-1234567890,'9999999999S')||']' from dual", "[1234567890-]"},
         {"select '['||to_char(123.45,'S9999.99')||']' from dual", "[ +123.45]"},
         {"select '['||to_char(-123.45,'9999.99MI')||']' from dual", "[ 123.45-]"},
         {"select '['||to_char(-123.45,'9999.99PR')||']' from dual", "[ <123.45>]"},
         {"select '['||to_char(123.45,'9999.99PR')||']' from dual", "[  123.45 ]"},
         {"select '['||to_char(123,'FM9999V99')||']' from dual", "[12300]"},
         {"select '['||to_char(255,'XX')||']' from dual", "[ FF]"},
         {"select '['||to_char(255,'FMxx')||']' from dual", "[ff]"},
         {"select '['||to_char(1234.5,'TM')||']' from dual", "[1234.5]"},
         {"select '['||to_char(0.5,'TM9')||']' from dual", "[.5]"},
         {"select '['||to_char(1234.5,'TME')||']' from dual", "[1.2345E+03]"},
         {"select '['||to_char(0.1,'FM0D99999999999999999999')||']' from dual", "[0.1]"},
         {"select '['||to_char(0.1,'0D99999999999999999999')||']' from dual", "[ 0.10000000000000000000]"},
         {"select to_char(1,',999') from dual", "ORA-01481: invalid number format model"},
         {"select to_char(1,'99D9,9') from dual", "ORA-01481: invalid number format model"},
         {"select to_char(1,'9.9.9') from dual", "ORA-01481: invalid number format model"},
         {"select to_char(1,'99MI9') from dual", "ORA-01481: invalid number format model"},
     }},
    {"NumberFormatsWithCommaDecimal", ',', '.',
     {
         {"select '['||to_char(1234.5,'FM999G990D00')||']' from dual", "[1.234,50]"},
         {"select '['||to_char(234.5,'FM999G999G990D00')||']' from dual", "[234,50]"},
         {"select '['||to_char(1234.5,'999,990.00')||']' from dual", "[   1,234.50]"},
         {"select '['||to_char(1234.5,'FM9D9EEEE')||']' from dual", "[1,2E+03]"},
         {"select '['||to_char(0.5,'TM')||']' from dual", "[,5]"},
         {"select '['||to_char(-0.5,'FM990D00MI')||']' from dual", "[0,50-]"},
         {"select '['||to_char(-1234.5,'S9G990D0')||']' from dual", "[-1.234,5]"},
         {"select '['||to_char(-1234.5,'9G990D0PR')||']' from dual", "[<1.234,5>]"},
         {"select '['||to_char(1234.5,'$9G990D00')||']' from dual", "[ $1.234,50]"},
         {"select '['||to_char(0,'B9G990D00')||']' from dual", "[         ]"},
         {"select '['||to_char(255,'0XXX')||']' from dual", "[00FF]"},
         {"select '['||to_char(1234,'9G99')||']' from dual", "[#####]"},
         {"select to_number('1.234,5','9G999D9') from dual", "1234.5"},
     }},
    {"DateFormats", '.', ',',
     {
         {"select to_char(to_date('2024 366','YYYY DDD'),'YYYY-MM-DD') from dual", "2024-12-31"},
         {"select to_char(to_date('2024 060','YYYY DDD'),'YYYY-MM-DD') from dual", "2024-02-29"},
         {"select to_char(to_date('2023 366','YYYY DDD'),'YYYY-MM-DD') from dual",
          "ORA-01848: day of year must be between 1 and 365 (366 for leap year)"},
         {"select to_char(date '2024-03-05','DDD') from dual", "065"},
         {"select to_char(date '2024-03-05' + 86399.6/86400,'YYYY-MM-DD HH24:MI:SS')||' '||"
          "to_char(trunc(date '2024-03-05' + 86399.6/86400),'YYYY-MM-DD') from dual",
          "2024-03-05 23:59:59 2024-03-05"},
         {"select to_char(date '2024-03-05' + 1/3,'HH24:MI:SS') from dual", "08:00:00"},
         {"select to_char(date '2024-03-05','DD-MON-YYYY') from dual", "05-MAR-2024"},
         {"select to_char(date '2024-03-05','fmDay, DD Month YYYY') from dual", "Tuesday, 5 March 2024"},
         {"select '['||to_char(date '2024-03-05','Month')||']' from dual", "[March    ]"},
         {"select to_char(to_date('2024-03-05 13:07:09','YYYY-MM-DD HH24:MI:SS'),'HH12:MI:SS PM') from dual",
          "01:07:09 PM"},
         {"select to_char(date '2024-03-05','D DY') from dual", "3 TUE"},
         {"select to_char(to_date('05-MAR-99','DD-MON-RR'),'YYYY') from dual", "1999"},
         {"select to_char(date '2024-03-05','Q J') from dual", "1 2460375"},
         {"select to_char(date '2021-01-02','IYYY-IW')||' '||to_char(date '2024-12-30','IYYY-IW IY I') from dual",
          "2020-53 2025-01 25 5"},
         {"select to_char(date '2024-03-05','WW W') from dual", "10 1"},
         {"select to_char(date '2024-03-01','DDTH')||' '||to_char(date '2024-03-22','ddth')||' '||"
          "to_char(date '2024-03-13','DDTH') from dual",
          "01ST 22nd 13TH"},
         {"select to_char(date '2024-03-05','DdSP')||' '||to_char(date '2024-03-05','DDSPTH')||' '||"
          "to_char(date '2024-03-05','Ddspth') from dual",
          "Five FIFTH Fifth"},
         {"select to_char(date '1999-03-05','YYYYSP') from dual", "ONE THOUSAND NINE HUNDRED NINETY-NINE"},
         {"select to_char(to_date('05-MAR-2024','DD-MM-YYYY'),'YYYY-MM-DD') from dual", "2024-03-05"},
         {"select to_char(to_date('2024/03/05','YYYY-MM-DD'),'YYYY-MM-DD') from dual", "2024-03-05"},
         {"select to_char(to_date('05-03-1949','DD-MM-RR'),'YYYY') from dual", "1949"},
         {"select to_char(to_date('2460375','J'),'YYYY-MM-DD') from dual", "2024-03-05"},
         {"select to_date('2024-02-30','YYYY-MM-DD') from dual", "ORA-01839: date not valid for month specified"},
         {"select to_date('2024-03-32','YYYY-MM-DD') from dual",
          "ORA-01847: day of month must be between 1 and last day of month"},
         {"select to_date('2024-03-ab','YYYY-MM-DD') from dual",
          "ORA-01858: a non-numeric character was found where a numeric was expected"},
         {"select to_date('2024a03','YYYY\"b\"MM') from dual", "ORA-01861: literal does not match format string"},
         {"select to_date('2024 1','YYYY Q') from dual", "ORA-01820: format code cannot appear in date input format"},
         {"select to_date('2024-13-01','YYYY-MM-DD') from dual", "ORA-01843: not a valid month"},
         {"select to_date('25:00','HH24:MI') from dual", "ORA-01850: hour must be between 0 and 23"},
         {"select to_date('2024-03-05 x','YYYY-MM-DD') from dual",
          "ORA-01830: date format picture ends before converting entire input string"},
     }},
    {"DateRounding", '.', ',',
     {
         {"select to_char(round(date '2000-10-27', 'YEAR'), 'YYYY-MM-DD') from dual", "2001-01-01"},
         {"select to_char(trunc(date '1992-10-27', 'YEAR'), 'YYYY-MM-DD') from dual", "1992-01-01"},
         {"select to_char(trunc(date '2024-05-20', 'Q'), 'YYYY-MM-DD')||' '||to_char(round(date '2024-05-16', 'Q'), "
          "'YYYY-MM-DD')||' '||to_char(round(date '2024-05-15', 'Q'), 'YYYY-MM-DD') from dual",
          "2024-04-01 2024-07-01 2024-04-01"},
         {"select to_char(round(date '2024-03-16', 'MM'), 'YYYY-MM-DD')||' '||to_char(round(date '2024-03-15' + 0.99, "
          "'MON'), 'YYYY-MM-DD') from dual",
          "2024-04-01 2024-03-01"},
         {"select to_char(trunc(date '2024-03-07', 'IW'), 'YYYY-MM-DD') from dual", "2024-03-04"},
         {"select to_char(trunc(date '2021-01-02', 'IYYY'), 'YYYY-MM-DD') from dual", "2019-12-30"},
         {"select to_char(trunc(date '2023-03-08', 'WW'), 'YYYY-MM-DD') from dual", "2023-03-05"},
         {"select to_char(trunc(date '2024-03-08', 'W'), 'YYYY-MM-DD')||' '||to_char(trunc(date '2024-03-07', 'W'), "
          "'YYYY-MM-DD') from dual",
          "2024-03-08 2024-03-01"},
         {"select to_char(trunc(date '2024-03-07', 'DAY'), 'YYYY-MM-DD')||' '||to_char(round(date '2024-03-06' + 0.5, "
          "'D'), 'YYYY-MM-DD') from dual",
          "2024-03-03 2024-03-10"},
         {"select to_char(round(to_date('2024-03-05 10:30:00', 'YYYY-MM-DD HH24:MI:SS'), 'HH'), 'HH24:MI')||' '||"
          "to_char(trunc(to_date('2024-03-05 10:30:59', 'YYYY-MM-DD HH24:MI:SS'), 'MI'), 'HH24:MI:SS') from dual",
          "11:00 10:30:00"},
         {"select to_char(round(date '2024-03-05' + 0.5), 'YYYY-MM-DD') from dual", "2024-03-06"},
         {"select to_char(trunc(date '2024-03-05', 'CC'), 'YYYY-MM-DD')||' '||to_char(round(date '2051-01-01', 'CC'), "
          "'YYYY-MM-DD')||' '||to_char(round(date '2050-12-31', 'CC'), 'YYYY-MM-DD') from dual",
          "2001-01-01 2101-01-01 2001-01-01"},
         {"select trunc(date '2024-03-05', 'XX') from dual", "ORA-01899: bad precision specifier"},
     }},
    {"Conversions", '.', ',',
     {
         {"select trunc(8632.13,2)*100 from dual", "863213"},
         {"select mod(0.3,0.1) from dual", "0"},
         {"select mod(-7,3)||' '||mod(7,-3)||' '||mod(-7.5,2)||' '||mod(5,0) from dual", "-1 1 -1.5 5"},
         {"select remainder(3,2)||' '||remainder(5,2)||' '||remainder(11,4)||' '||remainder(-11,4) from dual",
          "-1 1 -1 1"},
         {"select remainder(0.3,0.1)||' '||remainder(1.5,1) from dual", "0 -.5"},
         {"select 0.1+0.2 from dual", "0.3"},
         {"select 1234567890123456+1 from dual", "1234567890123457"},
         {"select 1/3+1 from dual", "1.33333333333333"},
         {"select decode(2,1,'one',2,2) from dual", "2"},
         {"select decode(1,'01','match','no match') from dual", "no match"},
         {"select decode('01',1,'match','no match') from dual", "match"},
         {"select decode(1,1,null,5)||'|' from dual", "|"},
         {"select decode(2,1,1,'x') from dual", "ORA-01722: invalid number"},
         {"select nvl(to_number(null),'x') from dual", "ORA-01722: invalid number"},
         {"select nullif(1,'1') from dual", "ORA-00932: inconsistent datatypes: expected NUMBER got VARCHAR2"},
         {"select nvl(nullif(2,2),0)||nullif('a','b') from dual", "0a"},
         {"select nvl(to_number(null),'7') + 1 from dual", "8"},
         {"select nvl2(null,2,'x') from dual", "ORA-01722: invalid number"},
         {"select greatest('10',9) from dual", "9"},
         {"select least(2,'10') from dual", "2"},
         {"select greatest(date '2024-01-02', '01-JAN-24') - date '2024-01-01' from dual", "1"},
         {"select 12345678901234567890 from dual", "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
         {"select to_number('0.1234567890123456789') from dual",
          "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
         {"select 123456789012.5 * 123456.5 from dual",
          "ORA-03001: unimplemented feature: numbers of more than 15 significant digits"},
         {"select remainder(1,0) from dual", "ORA-01476: divisor is equal to zero"},
         {"select to_number('1,234.5','9,999.9') from dual", "1234.5"},
         {"select to_number('$1,234.50','$9,999.99') from dual", "1234.5"},
         {"select to_number('<12.5>','99.9PR')||' '||to_number('12.5-','99.9MI') from dual", "-12.5 -12.5"},
         {"select to_number('FF','XX') from dual", "255"},
         {"select to_number('1.234,5','9G999D9') from dual", "ORA-01722: invalid number"},
         {"select to_number('12345','999') from dual", "ORA-01722: invalid number"},
     }},
    {"Comparisons", '.', ',',
     {
         {"select count(*) from dual where 'a ' = 'a'", "1"},
         {"select count(*) from s.c where code = 'A'", "1"},
         {"select count(*) from s.c where code = name", "0"},
         {"select count(*) from s.c where name = code", "0"},
         {"select count(*) from s.c where code = rtrim(code)", "0"},
         {"select count(*) from s.c c, s.c d where c.code = d.code", "1"},
         {"select decode(code,'A','padded','not padded') from s.c", "padded"},
         {"select decode(code,name,'padded','not padded') from s.c", "not padded"},
         {"select case code when name then 'padded' else 'not padded' end from s.c", "not padded"},
         {"select case code when 'A' then 'padded' else 'not padded' end from s.c", "padded"},
         {"select defaulted||'|' from s.c", "B  |"},
         {"select count(*) from dual where '1' in (1, 2)", "1"},
         {"select count(*) from dual where 1 in ('1', '2')", "1"},
         {"select count(*) from s.c where code in ('A', name)", "1"},
         {"select count(*) from s.c where code in (name, 'X')", "0"},
         {"select count(*) from s.c where code not in (name, 'X')", "1"},
         {"select count(*) from s.c where code between 'A' and name", "0"},
         {"select count(*) from s.c where code between 'A' and 'A'", "1"},
     }},
    {"Joins", '.', ',',
     {
         {"select d.deptno, e.ename from s.dept d, s.emp e where d.deptno = e.deptno(+) and d.deptno in (30, 40) "
          "order by 1, 2",
          "30|ALLEN / 30|WARD / 40|<null>"},
         {"select d.deptno, e.ename from s.dept d, s.emp e where e.deptno(+) = d.deptno and e.sal(+) > 2500 "
          "order by 1, 2",
          "10|KING / 20|FORD / 20|JONES / 20|SCOTT / 30|<null> / 40|<null>"},
         {"select d.deptno, e.ename from s.dept d, s.emp e where d.deptno = e.deptno(+) and e.sal > 2500 order by 1, 2",
          "10|KING / 20|FORD / 20|JONES / 20|SCOTT"},
         {"select d.dname from s.dept d, s.emp e where d.deptno = e.deptno(+) and e.empno is null", "OPERATIONS"},
         {"select e.ename, m.ename from s.emp e, s.emp m where e.mgr = m.empno(+) and e.deptno = m.deptno(+) "
          "and e.deptno = 20 order by 1",
          "FORD|JONES / JONES|<null> / SCOTT|JONES"},
         {"select e.ename, m.ename, d.dname from s.emp e, s.emp m, s.dept d where m.deptno = d.deptno(+) "
          "and e.mgr = m.empno(+) and e.deptno = 10 order by 1",
          "CLARK|KING|ACCOUNTING / KING|<null>|<null>"},
         {"select count(*) from s.emp e, s.dept d where e.deptno(+) = d.deptno(+)",
          "ORA-01468: a predicate may reference only one outer-joined table"},
         {"select count(*) from s.emp e, s.dept d where e.deptno(+) = d.deptno or d.deptno = 1",
          "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
         {"select count(*) from s.emp e, s.dept d where e.deptno(+) = d.deptno and d.deptno(+) = e.deptno",
          "ORA-01416: two tables cannot be outer-joined to each other"},
         {"select count(*) from s.emp e join s.dept d on e.deptno = d.deptno, s.emp m where e.mgr = m.empno(+)",
          "ORA-25156: old style outer join (+) cannot be used with ANSI joins"},
         {"select d.deptno, e.ename from s.dept d left join s.emp e on e.deptno = d.deptno and e.sal > 2500 "
          "order by 1, 2",
          "10|KING / 20|FORD / 20|JONES / 20|SCOTT / 30|<null> / 40|<null>"},
         {"select d.deptno, e.ename from s.emp e right outer join s.dept d on e.deptno = d.deptno "
          "where d.deptno > 25 order by 1, 2",
          "30|ALLEN / 30|WARD / 40|<null>"},
         {"select e.ename, d.dname from s.emp e full outer join s.dept d on e.deptno = d.deptno "
          "where e.deptno is null order by 1",
          "MILLER|<null> / <null>|OPERATIONS"},
         {"select count(*) from s.dept a cross join s.dept b", "16"},
         {"select deptno, e.ename, d.dname from s.emp e join s.dept d using (deptno) where deptno = 30 order by 2",
          "30|ALLEN|SALES / 30|WARD|SALES"},
         {"select deptno, ename from s.emp full join s.dept using (deptno) where ename is null or deptno is null "
          "order by 1",
          "40|<null> / <null>|MILLER"},
         {"select e.deptno from s.emp e join s.dept d using (deptno)",
          "ORA-25154: column part of USING clause cannot have qualifier"},
         {"select count(*) from s.emp natural join s.dept", "7"},
         {"select * from s.dept join s.dept d2 using (deptno, dname) where deptno = 10", "10|ACCOUNTING"},
     }},
    {"WithClause", '.', ',',
     {
         {"with d as (select deptno, count(*) n from s.emp group by deptno) select max(n) from d", "3"},
         {"with a as (select deptno from s.dept where deptno < 30), "
          "b as (select count(*) n from s.emp e, a where e.deptno = a.deptno) select n from b",
          "5"},
         {"with t (x, y) as (select 1, 2 from dual) select x + y from t", "3"},
         {"with t (x) as (select 1, 2 from dual) select x from t",
          "ORA-32038: number of WITH clause column names does not match number of elements in select list"},
         {"with t as (select deptno from s.dept) select count(*) from t a, t b where a.deptno = b.deptno", "4"},
         {"select (with t as (select 2 v from dual) select v from t) from dual", "2"},
     }},
    {"Analytics", '.', ',',
     {
         {"select ename, row_number() over (partition by deptno order by sal desc, ename) from s.emp "
          "where deptno = 20 order by 2",
          "FORD|1 / SCOTT|2 / JONES|3"},
         {"select ename, rank() over (order by sal desc), dense_rank() over (order by sal desc) from s.emp "
          "where deptno = 20 order by 2, 1",
          "FORD|1|1 / SCOTT|1|1 / JONES|3|2"},
         {"select ename, sum(sal) over (order by sal) from s.emp where deptno = 20 order by 1",
          "FORD|8975 / JONES|2975 / SCOTT|8975"},
         {"select ename, sum(sal) over (order by sal, ename rows between 1 preceding and current row) from s.emp "
          "where deptno = 20 order by 2",
          "JONES|2975 / FORD|5975 / SCOTT|6000"},
         {"select ename, count(*) over (partition by deptno), max(sal) over (partition by deptno) from s.emp "
          "where deptno = 10 order by 1",
          "CLARK|2|5000 / KING|2|5000"},
         {"select distinct deptno, avg(sal) over (partition by deptno) from s.emp where deptno = 30", "30|1425"},
         {"select ename, lag(ename) over (order by hired), lead(sal, 1, 0) over (order by hired) from s.emp "
          "where deptno = 20 order by hired",
          "JONES|<null>|3000 / FORD|JONES|3000 / SCOTT|FORD|0"},
         {"select deptno, sum(sal), rank() over (order by sum(sal) desc) from s.emp where deptno is not null "
          "group by deptno order by 1",
          "10|7450|2 / 20|8975|1 / 30|2850|3"},
         {"select ename, row_number() over (order by mgr) from s.emp where deptno = 10 order by 2",
          "CLARK|1 / KING|2"},
         {"select ename from s.emp where row_number() over (order by sal) = 1",
          "ORA-30483: window  functions are not allowed here"},
         {"select rank() over (partition by deptno) from s.emp",
          "ORA-30485: missing ORDER BY expression in the window specification"},
         {"select max(count(*)) from s.emp group by deptno", "3"},
         {"select max(sum(sal)) - min(sum(sal)) from s.emp group by deptno", "7675"},
         {"select avg(max(sal)) from s.emp where deptno is not null group by deptno", "3200"},
         {"select deptno, max(count(*)) from s.emp group by deptno", "ORA-00937: not a single-group group function"},
         {"select max(count(*)) from s.emp", "ORA-00978: nested group function without GROUP BY"},
         {"select max(max(count(*))) from s.emp group by deptno", "ORA-00935: group function is nested too deeply"},
         {"select listagg(ename, ',') within group (order by ename) from s.emp where deptno = 20", "FORD,JONES,SCOTT"},
         {"select deptno, listagg(ename, '; ') within group (order by sal desc, ename) from s.emp "
          "where deptno is not null group by deptno order by 1",
          "10|KING; CLARK / 20|FORD; SCOTT; JONES / 30|ALLEN; WARD"},
         {"select listagg(deptno) within group (order by deptno) from s.dept", "10203040"},
         {"select listagg(mgr, ',') within group (order by empno) from s.emp", "1,1,3,3,1,6,2"},
         {"select listagg(ename, ',') from s.emp", "ORA-02000: missing WITHIN keyword"},
     }},
    {"Expressions", '.', ',',
     {
         {"select cast('12.5' as number) + 1 from dual", "13.5"},
         {"select cast(12.345 as number(4,1)) from dual", "12.3"},
         {"select cast(123.45 as number(3,1)) from dual",
          "ORA-01438: value larger than specified precision allowed for this column"},
         {"select cast(2.5 as integer) from dual", "3"},
         {"select '['||cast('ab' as char(4))||']' from dual", "[ab  ]"},
         {"select cast('abcdef' as varchar2(3)) from dual", "abc"},
         {"select cast(12345 as varchar2(3)) from dual", "ORA-25137: Data value out of range"},
         {"select to_char(cast('05-MAR-24' as date),'YYYY-MM-DD') from dual", "2024-03-05"},
         {"select cast(1 as date) from dual", "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
         {"select extract(year from date '2024-03-05')||'-'||extract(month from date '2024-03-05')||'-'||"
          "extract(day from date '2024-03-05') from dual",
          "2024-3-5"},
         {"select extract(hour from sysdate) from dual", "ORA-30076: invalid extract field for extract source"},
         {"select count(*) from s.emp where sal > all (select sal from s.emp where deptno = 30)", "5"},
         {"select count(*) from s.emp where sal = any (1250, 1300)", "2"},
         {"select count(*) from s.emp where sal > all (select sal from s.emp where deptno = 40)", "8"},
         {"select count(*) from s.emp where sal > all (select mgr from s.emp)", "0"},
         {"select count(*) from s.emp where not (deptno = any (10, null))", "0"},
         {"select count(*) from s.emp where sal < some (select sal from s.emp where deptno = 10)", "7"},
         {"select translate('SQL*Plus User''s Guide', ' */''', '___') from dual", "SQL_Plus_Users_Guide"},
         {"select translate('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
          "'9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX') from dual",
          "9XXX999"},
         {"select translate('abc', 'abc', 'x') from dual", "x"},
         {"select concat(concat('a', null), 1) from dual", "a1"},
         {"select months_between(to_date('02-02-1995','MM-DD-YYYY'), to_date('01-01-1995','MM-DD-YYYY')) from dual",
          "1.03225806451613"},
         {"select months_between(date '2024-03-31', date '2024-02-29') from dual", "1"},
         {"select months_between(date '2024-01-15', date '2024-03-15') from dual", "-2"},
         {"select next_day(date '2020-02-18', 'TUESDAY') from dual", "20200225"},
         {"select next_day(date '2024-03-05' + 0.5, 'fri') from dual", "20240308 12:00:00"},
         {"select next_day(date '2024-03-05', 'xyz') from dual", "ORA-01846: not a valid day of the week"},
     }},
    {"CharacterCounts", '.', ',',
     {
         // Characters, not bytes, wherever the first one beyond ASCII stands
         // among runs of eight plain bytes.
         {"select length('abcdefgç')||' '||length('abcdefghç')||' '||length('çabcdefghijklmnop')||' '||"
          "length('abcdefghijklmnopç') from dual",
          "8 9 17 17"},
         {"select substr('abcdefghijklmnoçpq', 15, 3)||'|'||substr('abcdefghijklmnopqç', -2) from dual",
          "oçp|qç"},
         {"select instr('abcdefghijklmnopçq', 'q') from dual", "18"},
     }},
    {"RegularExpressions", '.', ',',
     {
         {"select regexp_replace('500   Oracle     Parkway,    Redwood  Shores, CA', '( ){2,}', ' ') from dual",
          "500 Oracle Parkway, Redwood Shores, CA"},
         {"select regexp_substr('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,') from dual", ", Redwood Shores,"},
         {"select regexp_substr('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4) from dual", "78"},
         {"select regexp_instr('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6) from dual", "37"},
         {"select regexp_instr('500 Oracle Parkway, Redwood Shores, CA', '[s|r|p][[:alpha:]]{6}', 3, 2, 1, 'i') "
          "from dual",
          "28"},
         {"select regexp_count('123123123123123', '(12)3', 1, 'i') from dual", "5"},
         {"select regexp_count('123123123123', '123', 3, 'i') from dual", "3"},
         {"select regexp_replace('555.123.4567', '([[:digit:]]{3})\\.([[:digit:]]{3})\\.([[:digit:]]{4})', "
          "'(\\1) \\2-\\3') from dual",
          "(555) 123-4567"},
         {"select regexp_replace('aaa', 'a', 'b', 1, 2) from dual", "aba"},
         {"select count(*) from s.emp where regexp_like(ename, '^[A-C]')", "2"},
         {"select count(*) from s.emp where regexp_like(ename, '^k', 'i')", "1"},
         {"select count(*) from s.emp where not regexp_like(ename, '^k', 'c')", "8"},
         {"select count(*) from dual where regexp_like('a'||chr(10)||'b', 'a.b')", "0"},
         {"select count(*) from dual where regexp_like('a'||chr(10)||'b', 'a.b', 'n')", "1"},
         {"select regexp_count('ab'||chr(10)||'ab', '^ab$', 1, 'm')||regexp_count('ab'||chr(10)||'ab', 'ab$') "
          "from dual",
          "21"},
         {"select regexp_substr('abcd', 'a b c', 1, 1, 'x') from dual", "abc"},
         {"select regexp_substr('<a><b>', '<.+?>') from dual", "<a>"},
         {"select regexp_replace('a1b22', '\\d+', '#') from dual", "a#b#"},
         {"select regexp_substr('a\\b', '[\\]') from dual", "\\"},
         {"select regexp_substr('a', '(a') from dual", "ORA-12725: unmatched parentheses in regular expression"},
         {"select regexp_substr('a', '[a') from dual", "ORA-12726: unmatched bracket in regular expression"},
         {"select count(*) from dual where regexp_like('a', 'a', 'q')", "ORA-01760: illegal argument for function"},
         {"select regexp_substr('abc', 'b', 1, 0) from dual", "ORA-01428: argument '0' is out of range"},
     }},
    {"Sessions", '.', ',',
     {
         {"alter session set nls_date_format = 'YYYY-MM-DD'\nselect to_char(date '2024-03-05') from dual",
          "2024-03-05"},
         {"alter session set nls_date_format = 'DD/MM/YYYY HH24:MI'\nselect to_char(to_date('05/03/2024 13:45') + 1) "
          "from dual",
          "06/03/2024 13:45"},
         {"alter session set nls_numeric_characters = ',.'\nselect to_char(1234.5, '9G999D9')||' '||0.5 from dual",
          " 1.234,5 ,5"},
         {"alter session set nls_numeric_characters = ',,'\nselect 1 from dual",
          "ORA-12705: Cannot access NLS data files or invalid environment specified"},
         {"alter session set nls_date_format = 'XYZ'\nselect 1 from dual", "ORA-01821: date format not recognized"},
     }},
    {"DateLanguages", '.', ',',
     {
         // MONTH and DAY are padded to the widest name of the language
         // (FEVEREIRO, SEGUNDA-FEIRA); abbreviations are the language's own.
         {"alter session set nls_date_language = 'BRAZILIAN PORTUGUESE'\n"
          "select '['||to_char(date '2024-03-05', 'DD MONTH YYYY DAY DY MON')||']' from dual",
          "[05 MARÇO     2024 TERÇA-FEIRA   TER MAR]"},
         {"alter session set nls_date_language = \"BRAZILIAN PORTUGUESE\"\n"
          "select to_char(date '2024-03-09', 'fmDay dd Month')||' '||to_char(date '2024-03-09', 'fmday month dy') "
          "from dual",
          "Sábado 9 Março sábado março sáb"},
         {"alter session set nls_date_language = 'brazilian portuguese'\nselect to_char(date '2026-12-12') from dual",
          "12-DEZ-26"},
         {"alter session set nls_date_language = 'BRAZILIAN PORTUGUESE'\n"
          "select to_char(to_date('15-fev-2024', 'DD-MON-YYYY'), 'YYYY-MM-DD')||' '||"
          "to_char(to_date('1 de março de 2024', 'DD \"de\" MONTH \"de\" YYYY'), 'YYYY-MM-DD')||' '||"
          "to_char(to_date('07/MAIO/2024', 'DD/MM/YYYY'), 'YYYY-MM-DD') from dual",
          "2024-02-15 2024-03-01 2024-05-07"},
         {"alter session set nls_date_language = 'BRAZILIAN PORTUGUESE'\n"
          "select to_date('15-FEB-2024', 'DD-MON-YYYY') from dual",
          "ORA-01843: not a valid month"},
         {"alter session set nls_date_language = 'BRAZILIAN PORTUGUESE'\n"
          "select to_char(next_day(date '2024-03-05', 'sexta'), 'YYYY-MM-DD')||' '||"
          "to_char(next_day(date '2024-03-05', 'sábado'), 'YYYY-MM-DD') from dual",
          "2024-03-08 2024-03-09"},
         {"alter session set nls_date_language = 'BRAZILIAN PORTUGUESE'\n"
          "select next_day(date '2024-03-05', 'FRIDAY') from dual",
          "ORA-01846: not a valid day of the week"},
         {"alter session set nls_date_language = ENGLISH\nselect '['||to_char(date '2024-03-05', 'Day Month')||']' "
          "from dual",
          "[Tuesday   March    ]"},
         {"alter session set nls_date_language = GERMAN\nselect 1 from dual",
          "ORA-03001: unimplemented feature: NLS_DATE_LANGUAGE GERMAN"},
         // A function's own NLS parameters hold for that call only.
         {"select to_char(date '2024-02-05', 'Mon', 'NLS_DATE_LANGUAGE = ''BRAZILIAN PORTUGUESE''')||' '||"
          "to_char(date '2024-02-05', 'Mon')||' '||"
          "to_char(to_date('5 fevereiro 2024', 'DD MONTH YYYY', 'nls_date_language = brazilian portuguese'), "
          "'YYYY-MM-DD') from dual",
          "Fev Feb 2024-02-05"},
         {"select to_char(1234.5, '9G999D99', 'NLS_NUMERIC_CHARACTERS = '',.''')||' '||"
          "to_number('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = '',.''') from dual",
          " 1.234,50 1234.5"},
         {"select to_char(date '2024-02-05', 'DD', 'NLS_NUMERIC_CHARACTERS = '',.''') from dual",
          "ORA-12702: invalid NLS parameter string used in SQL function"},
         {"select to_char(1, '9', 'NLS_DATE_LANGUAGE') from dual",
          "ORA-12702: invalid NLS parameter string used in SQL function"},
     }},
    {"Rownum", '.', ',',
     {
         {"select rownum, ename from s.emp where deptno = 20 order by ename", "3|FORD / 1|JONES / 2|SCOTT"},
         {"select ename from (select ename from s.emp order by sal desc, ename) where rownum <= 3",
          "KING / FORD / SCOTT"},
         {"select ename from (select a.*, rownum rn from (select ename from s.emp order by ename) a "
          "where rownum <= 4) where rn > 2",
          "FORD / JONES"},
         {"select ename from s.emp where rownum > 1", "<no row>"},
         {"select ename from s.emp where deptno = 10 and rownum > 0", "KING / CLARK"},
         {"select ename from s.emp where deptno = 10 and rownum >= 2", "<no row>"},
         {"select rownum from s.emp where rownum < 3", "1 / 2"},
         {"select count(*) from s.emp where rownum <= 3", "3"},
         {"select count(*) from s.emp where rownum > 1", "0"},
         {"select ename from s.emp where rownum <= 3 order by ename", "CLARK / JONES / KING"},
         {"select distinct deptno from s.emp where rownum <= 3 order by 1", "10 / 20"},
         {"select deptno, count(*) from s.emp where deptno is not null and rownum < 5 group by deptno order by 1",
          "10|2 / 20|2"},
         {"select d.dname, count(e.empno) from s.dept d, s.emp e where d.deptno = e.deptno(+) and rownum <= 9 "
          "group by d.dname order by 1",
          "ACCOUNTING|2 / OPERATIONS|0 / RESEARCH|3 / SALES|2"},
     }},
    {"Updates", '.', ',',
     {
         {"update s.emp set ename = null where empno = 1",
          "ORA-01407: cannot update (\"S\".\"EMP\".\"ENAME\") to NULL"},
         {"update s.emp set sal = null where empno = 1\nselect count(*) from s.emp where sal is null", "1"},
     }},
    {"Errors", '.', ',',
     {
         {"select dummy from dual having count(*) > 0", "ORA-00937: not a single-group group function"},
         {"select dummy from dual having 1 = 1", "ORA-00937: not a single-group group function"},
         {"select count(*) from dual having 1 = 1", "1"},
         {"select 1 from dual having 1 = 1", "1"},
         {"select 1 from dual where 1 != 1 having count(*) = 0", "1"},
         {"select count(*) from dual where 1 != 1 having 1 = 1", "0"},
         {"select 'x' from dual having 1 = 0", "<no row>"},
     }},
    {"DateDifferences", '.', ',',
     {
         {"select (to_date('2024-03-05 08:00','YYYY-MM-DD HH24:MI') - to_date('2024-03-05 00:00','YYYY-MM-DD HH24:MI'))"
          " * 24 from dual",
          "8"},
         {"select (to_date('2024-03-05 00:00:01','YYYY-MM-DD HH24:MI:SS') - date '2024-03-05') * 86400 from dual", "1"},
         {"select (to_date('2024-03-05 16:00','YYYY-MM-DD HH24:MI') - date '2024-03-06') * 24 * 60 from dual", "-480"},
         {"select to_date('2024-03-05 16:00','YYYY-MM-DD HH24:MI') - date '2024-03-06' from dual", "-0.333333333333333"},
         {"select (hired - date '1981-01-01') * 24 from s.emp where empno = 6", "1200"},
         {"select date '2024-03-05' + date '2024-03-06' from dual", "ORA-00975: date + date not allowed"},
         {"select hired + hired from s.emp", "ORA-00975: date + date not allowed"},
     }},
    {"MovingWindows", '.', ',',
     {
         {"select sum(v) over (order by i rows 1 preceding) from (select 1 i, 1234567890123.45 v from dual "
          "union all select 2, .001 from dual union all select 3, 0 from dual) order by i",
          "1234567890123.45 / 1234567890123.45 / 0.001"},
         {"select a from (select i, avg(v) over (order by i rows 1 preceding) a from (select 1 i, 123456789012345 v "
          "from dual union all select 2, .001 from dual union all select 3, 3 from dual)) where i = 3",
          "1.5005"},
         {"select sum(v) over (order by i rows between 1 preceding and 1 following) from (select 1 i, 1e13 v "
          "from dual union all select 2, .5 from dual union all select 3, .25 from dual union all select 4, 0 "
          "from dual) order by i",
          "10000000000000.5 / 10000000000000.8 / 0.75 / 0.25"},
     }},
    {"NegativeScales", '.', ',',
     {
         {"create table s.ns (a number(5,-2), b number(3,-1))\ninsert into s.ns values (123.456, 1234)\n"
          "select a||' '||b from s.ns",
          "100 1230"},
         {"create table s.ns (a number(5,-2))\ninsert into s.ns values (9999999)\nselect a from s.ns",
          "ORA-01438: value larger than specified precision allowed for this column"},
         {"select cast(123.456 as number(5,-2)) from dual", "100"},
         {"select cast(-151 as number(2,-2)) from dual", "-200"},
     }},
    {"OracleRegularExpressionSyntax", '.', ',',
     {
         // A back-reference is one digit: \10 is \1 and then 0.
         {"select regexp_count('aa0 aa', '(a)\\10') from dual", "1"},
         {"select regexp_substr('abcdefghijj', '(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10') from dual", "<null>"},
         {"select regexp_count('ab', '(a)\\99999') from dual", "ORA-12727: invalid back reference in regular expression"},
         {"select regexp_count('ab', '\\1(a)') from dual", "ORA-12727: invalid back reference in regular expression"},
         // A quantifier after a quantifier repeats what the first one made.
         {"select count(*) from dual where regexp_like('aab', '^a++ab$')", "1"},
         {"select regexp_substr('xaab', 'a{1}{2}b') from dual", "aab"},
         {"select regexp_substr('xaaab', 'a*+ab') from dual", "aaab"},
         // A bracket expression outside brackets is a list of characters.
         {"select regexp_count('upper', '[:upper:]') from dual", "5"},
         {"select regexp_replace('a:b', '[:]', '-') from dual", "a-b"},
         // Perl's syntax is not Oracle's.
         {"select regexp_count('A', '( ?i)a', 1, 'x') from dual", "0"},
         {"select regexp_count('ab', 'a(*ACCEPT)b') from dual", "0"},
         {"select regexp_replace('a+b', '+', '-') from dual", "a-b"},
         // Backtracking without end is bounded; this one answers.
         {"select regexp_count(rpad('a', 22, 'a')||'b', '(a+)+$') from dual", "0"},
     }},
    {"SpelledNumbers", '.', ',',
     {
         {"select to_char(date '2024-03-21','Ddsp') from dual", "Twenty-One"},
         {"select to_char(to_date('4321','J'),'Jsp') from dual", "Four Thousand Three Hundred Twenty-One"},
         {"select to_char(date '2024-03-21','Ddspth') from dual", "Twenty-First"},
         {"select to_char(to_date('4321','J'),'jsp') from dual", "four thousand three hundred twenty-one"},
     }},
    {"Refusals", '.', ',',
     {
         {"select 1 from dual where 1", "ORA-00920: invalid relational operator"},
         {"select count(*) from s.emp where sal", "ORA-00920: invalid relational operator"},
         {"select distinct ename from s.emp order by sal", "ORA-01791: not a SELECTed expression"},
         {"select distinct deptno from s.emp order by deptno", "10 / 20 / 30 / <null>"},
         {"select lag(ename, -1) over (order by empno) from s.emp", "ORA-01428: argument '-1' is out of range"},
         {"select lead(ename, -2) over (order by empno) from s.emp", "ORA-01428: argument '-2' is out of range"},
         {"select to_char(date '2024-03-05', rpad('MONTH', 4000, 'MONTH')) from dual",
          "ORA-01801: date format is too long for internal buffer"},
         {"select sum(row_number() over (order by empno)) from s.emp",
          "ORA-30483: window  functions are not allowed here"},
         {"select sum(sal) over (order by sal, empno range 1 preceding) from s.emp",
          "ORA-30486: invalid window aggregation group in the window specification"},
     }},
    {"Answers", '.', ',',
     {
         {"select to_char(to_date('05/03/1999','DD/MM/YY'),'YYYY-MM-DD') from dual", "1999-03-05"},
         {"select to_char(to_date('05/03/1949','DD/MM/RR'),'YYYY-MM-DD') from dual", "1949-03-05"},
         {"select to_char(to_date('05/03/99','DD/MM/RRRR'),'YYYY-MM-DD') from dual", "1999-03-05"},
         {"select to_char(to_date('2024-03-05','YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS') from dual",
          "2024-03-05 00:00:00"},
         {"select to_char(to_date('2024-03-05 13','YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS') from dual",
          "2024-03-05 13:00:00"},
         {"select sqrt(16)||' '||sqrt(2.25)||' '||sqrt(0) from dual", "4 1.5 0"},
         {"select sqrt(2) from dual", "1.4142135623731"},
         {"select sqrt(-1) from dual", "ORA-01428: argument '-1' is out of range"},
         {"select d.deptno from s.dept d natural join s.emp e", "ORA-25155: column used in NATURAL join cannot have qualifier"},
     }},
};

INSTANTIATE_TEST_SUITE_P(Oracle, Conformance, ::testing::ValuesIn(casesOf(kCategories)), caseName);

class OracleSemantics : public EngineTest {};

// A CHAR column compared with a bind variable (VARCHAR2) is not padded.
TEST_F(OracleSemantics, CharColumnAgainstABindComparesWithoutPadding) {
  run("create table s.c (code char(3))");
  run("insert into s.c values ('A')");
  auto statement = owner_->prepare("select count(*) from s.c where code = :v");
  for (const auto& [bound, count] : {std::pair{"A", "0"}, std::pair{"A  ", "1"}}) {
    statement->bind("v", Value::ofText(bound));
    statement->execute();
    EXPECT_EQ(rowsOf(*statement), std::vector<std::string>{count}) << "bound '" << bound << "'";
  }
}

// Arithmetic whose double carries binary noise still delivers an integer.
TEST_F(OracleSemantics, IntegralResultsComeBackAsIntegers) {
  auto statement = owner_->prepare("select trunc(8632.13,2)*100, 0.29*100, sum(x) from (select 1234567890123456 x "
                                   "from dual union all select 1 from dual)");
  statement->execute();
  ASSERT_TRUE(statement->next());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(statement->value(i).kind, Value::Kind::Integer) << "column " << i + 1;
  EXPECT_EQ(show(statement->value(2)), "1234567890123457");
}

// A DATE holds whole seconds: a bound time's fraction of a second is dropped,
// so the day it shows and the day trunc gives are the same.
TEST_F(OracleSemantics, DatesKeepWholeSeconds) {
  run("create table s.h (at date)");
  const double lastHalfSecond = 2460375.0 + (86399.5 / 86400.0);  // 2024-03-05 23:59:59.5
  auto insert = owner_->prepare("insert into s.h values (:at)");
  insert->bind("at", Value::ofDate(lastHalfSecond));
  insert->execute();
  EXPECT_EQ(scalar("select to_char(at,'YYYY-MM-DD HH24:MI:SS')||' '||to_char(trunc(at),'YYYY-MM-DD') from s.h"),
            "2024-03-05 23:59:59 2024-03-05");
  EXPECT_EQ(scalar("select count(*) from s.h where at = to_date('2024-03-05 23:59:59','YYYY-MM-DD HH24:MI:SS')"),
            "1");
}

TEST_F(OracleSemantics, NumbersBeyondFifteenDigitsAreRefusedNotChanged) {
  run("create table s.n (v number(20))");
  EXPECT_EQ(error("insert into s.n values (12345678901234567890)"),
            "ORA-03001: unimplemented feature: numbers of more than 15 significant digits");
  EXPECT_EQ(error("insert into s.n values (to_number('12345678901234567890'))"),
            "ORA-03001: unimplemented feature: numbers of more than 15 significant digits");
  run("insert into s.n values (1234567890123456)");
  EXPECT_EQ(scalar("select v from s.n"), "1234567890123456");
}

}  // namespace
}  // namespace oradb::testing
