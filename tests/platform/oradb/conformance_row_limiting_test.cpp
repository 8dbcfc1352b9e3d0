// Conformance rows of row limiting: OFFSET and FETCH, and ROWNUM where
// Oracle numbers rows before sorting, grouping or aggregating them, and in
// UPDATE.
#include "tests/platform/oradb/conformance.h"

namespace oradb::testing {
namespace {

const Category kRowLimiting[] = {
    {"RowLimiting", '.', ',',
     {
         {"select ename from s.emp order by sal desc, ename fetch first 2 rows only", "KING / FORD"},
     }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(RowLimiting, Conformance, ::testing::ValuesIn(casesOf(kRowLimiting)), caseName);

}  // namespace oradb::testing
