// Conformance rows of the date masks: CC and SCC, YEAR and SYEAR, and the
// FX and FM modifiers toggled on and off within a mask.
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const Category kDateMasks[] = {
    {"DateMaskCentury", '.', ',',
     {
         {"select to_char(date '2002-06-01', 'CC')||' '||to_char(date '2000-06-01', 'CC') from dual", "21 20"},
         {"select to_char(date '0001-01-01' - 1, 'SCC') from dual", "-01"},
         {"select to_date('21', 'CC') from dual", "ORA-01820: format code cannot appear in date input format"},
     }},
    {"DateMaskDigits", '.', ',',
     {
         // The year before 1 is 1 BC, written without its sign by YYYY.
         {"select to_char(date '0001-01-01' - 1, 'YYYY-MM-DD HH24:MI:SS') from dual", "0001-12-31 00:00:00"},
         {"select to_char(date '2024-03-05' + 13/24 + 7/1440 + 9/86400, 'YYYYMMDD\"T\"HH24MISS') from dual",
          "20240305T130709"},
         // FX does not change what TO_CHAR writes: masks of digits alone give
         // the same text with it as without, in every era.
         {"select count(*) from (select date '2024-03-05' - level * 997.3 d from dual connect by level <= 2000) "
          "where to_char(d, 'YYYY-MM-DD HH24:MI:SS') <> to_char(d, 'FXYYYY-MM-DD HH24:MI:SS') "
          "or to_char(d, 'RRRRMMDD') <> to_char(d, 'FXRRRRMMDD')",
          "0"},
         // Rows that repeat a day, or keep the day and change the second,
         // each get their own moment's text.
         {"select listagg(to_char(d, 'YYYYMMDD HH24MISS'), ',') within group (order by n) from ("
          "select 1 n, date '2024-03-05' d from dual union all select 2, date '2024-03-05' from dual "
          "union all select 3, date '2024-03-05' + 1/86400 from dual union all select 4, date '2024-03-06' from dual "
          "union all select 5, date '2024-03-05' from dual)",
          "20240305 000000,20240305 000000,20240305 000001,20240306 000000,20240305 000000"},
     }},
    {"DateMaskYear", '.', ',',
     {
         {"select to_char(date '1998-06-01', 'YEAR') from dual", "NINETEEN NINETY-EIGHT"},
         {"select to_char(date '2024-06-01', 'Year')||' / '||to_char(date '2000-06-01', 'year') from dual",
          "Twenty Twenty-Four / two thousand"},
         {"select to_char(date '0001-01-01' - 1, 'SYEAR') from dual", "-ONE"},
         {"select to_char(date '1994-05-01', 'FMMonth FMDD, YEAR') from dual", "May 01, NINETEEN NINETY-FOUR"},
         {"select to_date('TWENTY TWENTY-FOUR', 'YEAR') from dual",
          "ORA-01820: format code cannot appear in date input format"},
     }},
    {"DateMaskExact", '.', ',',
     {
         {"select to_char(to_date('15-JAN-1998', 'FXDD-MON-YYYY'), 'YYYY-MM-DD') from dual", "1998-01-15"},
         {"select to_date('15/JAN/1998', 'FXDD-MON-YYYY') from dual", "ORA-01861: literal does not match format string"},
         {"select to_date('1-JAN-1998', 'FXDD-MON-YYYY') from dual",
          "ORA-01862: the numeric value does not match the length of the format item"},
         {"select to_char(to_date('1-JAN-1998', 'FXFMDD-MON-YYYY'), 'YYYY-MM-DD') from dual", "1998-01-01"},
         {"select to_char(to_date('15-JAN- 1998', 'FXDD-MON-FXYYYY'), 'YYYY-MM-DD') from dual", "1998-01-15"},
         {"select to_char(to_date('1-01-1998', 'FXFMDD-FMMM-YYYY'), 'YYYY-MM-DD') from dual", "1998-01-01"},
         {"select to_date('1-1-1998', 'FXFMDD-FMMM-YYYY') from dual",
          "ORA-01862: the numeric value does not match the length of the format item"},
         {"select to_char(date '1998-01-05', 'FXDD-MM-YYYY') from dual", "05-01-1998"},
     }},
};

INSTANTIATE_TEST_SUITE_P(DateMasks, Conformance, ::testing::ValuesIn(casesOf(kDateMasks)), caseName);

}  // namespace
}  // namespace oradb::testing
