// The stand-in database's ODBC driver library: the engine's driver
// (platform/odbc) with the stand-in's routines and procedures registered as
// soon as the library is loaded, so that every ODBC client (isql, pyodbc,
// the program's own ODBC path) finds varko.so_numero and the others just
// as a process that opens the database in process does.
#include "erp/routines.h"

namespace {

struct RegisterAtLoad {
  RegisterAtLoad() { erp::registerRoutines(); }
};

const RegisterAtLoad registerAtLoad;

}  // namespace
