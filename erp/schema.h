// The stand-in ERP database: creating an empty one, and loading the demo or
// a synthetic data set into it. corvanta-erpdb's commands create, demo and
// synth are these functions; tests of other folders call them directly.
// Failures are rtl::Exception (oradb::OraError for the database's own).
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/datetime.h"

namespace erp {

// Creates a new database file at `path` with every ERP table, index,
// routine grant, the history sequence, the service user, the role and the
// one row of varko.config_varko. Refuses an existing file; removes what it
// made when a step fails. Registers the routines first (erp/routines.h).
void createDatabase(const std::string& path);

// Deletes the database file at `path` and its companions (-wal, -shm,
// -journal); what does not exist is skipped.
void removeDatabase(const std::string& path);

// The folder of `company`'s extract files for the database at `dbPath`:
// the absolute path of out/NN/ beside it, ending with "/".
std::string companyFolder(const std::string& dbPath, int company);

// Loads the demo data set into a database made by createDatabase, in one
// transaction, and creates the companies' folders. Movements cover the 40
// days before `today` (midnight), so its yesterday always has every kind.
void loadDemo(const std::string& path, rtl::DateTime today = rtl::today());

// The shape of a synthetic data set.
struct SynthShape {
  int companies = 3;
  int products = 1000;
  int customers = 500;
  int itemsPerDay = 1000;  // invoice items per day, all companies together
  int days = 40;           // the days before `today`
  std::uint64_t seed = 1;
};

// Loads a synthetic data set of that shape into a database made by
// createDatabase: the demo's kinds of rows in a realistic mix, the same for
// the same shape, seed and day; one transaction, then ANALYZE.
void loadSynthetic(const std::string& path, const SynthShape& shape,
                   rtl::DateTime today = rtl::today());

}  // namespace erp
