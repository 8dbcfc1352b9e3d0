// A data-layer driver over plain SQLite for the lookup tests: the lookups'
// statement handling (line slots, search lines, ORDER BY rewriting, row
// counting) runs against it without the Oracle-dialect engine. LIKE is
// case-sensitive, as in Oracle. Parameter Database names the SQLite file
// (":memory:" for a private one).
#pragma once

namespace testing_support {

// Registers the driver under the id "TestSQLite" (once per process).
void registerSqliteDriver();

}  // namespace testing_support
