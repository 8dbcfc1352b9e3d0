// Oracle's column types as the data layer sees them: how a driver for an
// Oracle database describes a column of a declared type, and the map rules
// that turn those descriptions into the program's value kinds. Both the
// in-process engine and the ODBC path describe their columns this way.
#pragma once

#include <string>
#include <vector>

#include "platform/data/data.h"

namespace data {

// Map rules for Oracle columns: wide decimals with a scale become doubles,
// fixed-point decimals without scale of precision 1-2, 3-4 and 5-8 become
// 8-, 16- and 32-bit integers, dates become timestamps. The program's main
// connection uses them; so does anything that must deliver values as it does.
const std::vector<MapRule>& compactOracleMapRules();

// How the Oracle driver describes a column of the given declared type
// ("NUMBER(12,2)", "VARCHAR2(100)", "DATE"; empty when unknown).
ColumnDescription describeOracleColumn(const std::string& name, const std::string& declaredType);

}  // namespace data
