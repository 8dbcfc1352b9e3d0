// Conformance rows of TIMESTAMP and INTERVAL values: literals, columns,
// datetime and interval arithmetic with Oracle's result types, EXTRACT,
// NUMTODSINTERVAL, NUMTOYMINTERVAL, SYSTIMESTAMP, TO_TIMESTAMP, TO_CHAR and
// CAST.
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const Category kDatetimes[] = {
    {"TimestampLiterals", '.', ',',
     {
         {"select to_char(timestamp '2024-03-05 13:07:09.123456789', 'YYYY-MM-DD HH24:MI:SS.FF9') from dual",
          "2024-03-05 13:07:09.123456789"},
         {"select to_char(timestamp '2024-03-05 13:07:09.5', 'HH24:MI:SSXFF3') from dual", "13:07:09.500"},
         {"create table s.t (at timestamp(3))\n"
          "insert into s.t values (timestamp '2024-03-05 10:00:00.123456')\n"
          "insert into s.t values (timestamp '2024-03-05 10:00:00.9996')\n"
          "select to_char(at, 'HH24:MI:SS.FF') from s.t order by at",
          "10:00:00.123 / 10:00:01.000"},
         {"create table s.t (at timestamp)\n"
          "insert into s.t values (timestamp '2024-03-05 13:07:09.5')\n"
          "select to_char(at) from s.t",
          "05-MAR-24 01.07.09.500000 PM"},
         {"create table s.t (at timestamp)\n"
          "insert into s.t values (timestamp '2024-03-05 13:07:09.5')\n"
          "select count(*) from s.t where at > date '2024-03-05' and at < timestamp '2024-03-05 13:07:09.6'",
          "1"},
         {"select to_timestamp('2024-13-01', 'YYYY-MM-DD') from dual", "ORA-01843: not a valid month"},
         {"select to_char(to_timestamp('05-03-2024 10:11:12.345', 'DD-MM-YYYY HH24:MI:SS.FF'), "
          "'YYYY-MM-DD HH24:MI:SS.FF6') from dual",
          "2024-03-05 10:11:12.345000"},
         {"select to_timestamp(null) from dual", "<null>"},
         {"alter session set nls_timestamp_format = 'YYYY-MM-DD HH24:MI:SS.FF3'\n"
          "select to_char(timestamp '2024-03-05 13:07:09.5') from dual",
          "2024-03-05 13:07:09.500"},
         {"select case when systimestamp > sysdate - 1 and systimestamp < sysdate + 1 then 'now' end from dual", "now"},
     }},
    {"DatetimeArithmetic", '.', ',',
     {
         {"select extract(day from d)||' '||extract(hour from d)||' '||extract(minute from d)||' '||"
          "extract(second from d) from (select timestamp '2024-03-06 12:00:00' - timestamp '2024-03-05 10:30:00.25' d "
          "from dual)",
          "1 1 29 59.75"},
         {"select extract(hour from (timestamp '2024-03-05 06:00:00' - date '2024-03-05')) from dual", "6"},
         {"select to_char(timestamp '2024-03-05 10:00:00' + 1.5, 'YYYY-MM-DD HH24:MI:SS') from dual",
          "2024-03-06 22:00:00"},
         {"select to_char(timestamp '2024-03-05 10:00:00' + 1, 'FF') from dual", "ORA-01821: date format not recognized"},
         {"select to_char(date '2024-03-05' + interval '1 12:30:00' day to second, 'YYYY-MM-DD HH24:MI:SS') from dual",
          "2024-03-06 12:30:00"},
         {"select to_char(timestamp '2024-01-15 10:00:00.5' + interval '1-2' year to month, "
          "'YYYY-MM-DD HH24:MI:SS.FF1') from dual",
          "2025-03-15 10:00:00.5"},
         {"select date '2024-01-31' + interval '1' month from dual", "ORA-01839: date not valid for month specified"},
         {"select to_char(timestamp '2024-03-31 00:00:00' - interval '1' month, 'YYYY-MM-DD') from dual",
          "ORA-01839: date not valid for month specified"},
         {"select extract(day from interval '1 06:00:00' day to second * 2)||' '||"
          "extract(hour from interval '1 06:00:00' day to second * 2) from dual",
          "2 12"},
         {"select interval '1' year + interval '1' day from dual",
          "ORA-00932: inconsistent datatypes: expected INTERVAL YEAR TO MONTH got INTERVAL DAY TO SECOND"},
         {"select nvl(to_char(timestamp '2024-03-05 10:00:00' + cast(null as interval day to second)), 'null') from dual",
          "null"},
     }},
    {"Intervals", '.', ',',
     {
         {"select interval '4 5:12:10.222' day to second(3) from dual", "+04 05:12:10.222"},
         {"select interval '123-2' year(3) to month from dual", "+123-02"},
         {"select interval '123' year from dual", "ORA-01873: the leading precision of the interval is too small"},
         {"select interval '-1 12:00:00' day to second from dual", "-01 12:00:00.000000"},
         {"create table s.iv (d interval day to second, y interval year to month)\n"
          "insert into s.iv values (interval '2 03:04:05' day to second, interval '1-6' year to month)\n"
          "select d, y from s.iv",
          "+02 03:04:05.000000|+01-06"},
         {"create table s.iv (y interval year(1) to month)\n"
          "insert into s.iv values (interval '12-0' year(2) to month)",
          "ORA-01873: the leading precision of the interval is too small"},
         {"select cast('1 2:3:4' as interval day to second) from dual", "+01 02:03:04.000000"},
         {"select to_char(interval '1-6' year to month)||' '||to_char(interval '-0 0:0:1.25' day to second(2)) from dual",
          "+01-06 -00 00:00:01.25"},
         {"select extract(year from interval '1 06:00:00' day to second) from dual",
          "ORA-30076: invalid extract field for extract source"},
     }},
    {"DatetimeFunctions", '.', ',',
     {
         {"select extract(day from numtodsinterval(100, 'hour'))||' '||extract(hour from numtodsinterval(100, 'HOUR')) "
          "from dual",
          "4 4"},
         {"select extract(year from numtoyminterval(30, 'month'))||'-'||extract(month from numtoyminterval(30, 'month')) "
          "from dual",
          "2-6"},
         {"select to_char(date '2024-01-31' + numtoyminterval(1, 'year'), 'YYYY-MM-DD') from dual", "2025-01-31"},
         {"select numtodsinterval(null, 'day') from dual", "<null>"},
         {"select extract(day from sum(d))||' '||extract(hour from sum(d))||' '||extract(minute from sum(d)) "
          "from (select numtodsinterval(sal, 'minute') d from s.emp)",
          "14 6 55"},
         {"select extract(second from timestamp '2024-03-05 10:11:12.75')||' '||"
          "extract(minute from timestamp '2024-03-05 10:11:12.75') from dual",
          "12.75 11"},
         {"select extract(second from cast(null as timestamp)) from dual", "<null>"},
         {"select to_char(cast(date '2024-03-05' as timestamp), 'YYYY-MM-DD HH24:MI:SS.FF') from dual",
          "2024-03-05 00:00:00.000000"},
         {"select cast(cast(date '2024-03-05' as timestamp) as varchar2(40)) from dual", "05-MAR-24 12.00.00.000000 AM"},
         {"select to_char(cast(timestamp '2024-03-05 10:11:12.2' as date), 'YYYY-MM-DD HH24:MI:SS') from dual",
          "2024-03-05 10:11:12"},
         {"select to_char(cast('05-MAR-24 10.11.12.5 AM' as timestamp), 'YYYY-MM-DD HH24:MI:SS.FF2') from dual",
          "2024-03-05 10:11:12.50"},
     }},
};

INSTANTIATE_TEST_SUITE_P(Datetimes, Conformance, ::testing::ValuesIn(casesOf(kDatetimes)), caseName);

}  // namespace
}  // namespace oradb::testing
