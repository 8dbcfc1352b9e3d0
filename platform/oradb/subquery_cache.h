// Results of correlated scalar sub-queries kept for one execution of their
// statement, by the values of the outer columns they read: a sub-query met
// again with the same values gives its kept value instead of running again.
//
// The translator writes such a sub-query of a query as
//
//   CASE WHEN ora_sq_seen(1, outer columns...) THEN ora_sq_kept(1)
//        ELSE ora_sq_keep(1, (sub-query)) END
//
// (1 numbers the sub-query within its statement). ora_sq_seen looks the
// values up in the cache of this execution (SQLite keeps it with the
// constant first argument and drops it when the statement is reset) and
// leaves a probe: the value found, or the values to keep the
// sub-query's answer under. ora_sq_kept and ora_sq_keep take the latest
// probe. Probes nest as the evaluation does: a sub-query inside the
// sub-query (or a statement a routine runs inside it) leaves and takes its
// own before the outer probe is taken.
#pragma once

#include <sqlite3.h>

namespace oradb {

// Makes the three functions callable on a connection, with their state for
// as long as the connection lives.
void registerSubqueryCache(sqlite3* connection);

}  // namespace oradb
