#include "platform/odbc/diagnostics.h"

#include "platform/oradb/engine.h"
#include "platform/rtl/exceptions.h"

namespace odbc {

const char* sqlstateOfOraCode(int code) {
  switch (code) {
    case 1017: return "28000";   // invalid username/password
    case 12154: return "08001";  // connect identifier not resolved
    case 1012: return "08003";   // not logged on
    case 942:                    // table or view does not exist
    case 2289: return "42S02";   // sequence does not exist
    case 904: return "42S22";    // invalid identifier
    case 955: return "42S01";    // name already used
    case 900:                    // invalid SQL statement
    case 911:                    // invalid character
    case 918:                    // column ambiguously defined
    case 933:                    // SQL command not properly ended
    case 936:                    // missing expression
    case 937:                    // not a single-group group function
    case 979:                    // not a GROUP BY expression
    case 1031:                   // insufficient privileges
    case 1740:                   // missing double quote
    case 1756: return "42000";   // quoted string not properly terminated
    case 1: return "23000";      // unique constraint
    case 1400: return "23000";   // cannot insert NULL
    case 12899: return "22001";  // value too large for column
    case 1438: return "22003";   // value larger than specified precision
    case 1476: return "22012";   // divisor is equal to zero
    case 1722: return "22018";   // invalid number
    case 1830:
    case 1840:
    case 1841:
    case 1843:
    case 1847:
    case 1858:
    case 1861: return "22007";   // date conversion errors
    case 1008: return "07002";   // not all variables bound
    case 1036: return "07009";   // illegal variable name/number
    case 54: return "HYT00";     // resource busy, timeout expired
    default: return "HY000";
  }
}

void Diagnostics::add(std::string sqlstate, int nativeError, const std::string& message) {
  records_.push_back({std::move(sqlstate), nativeError, message});
}

void Diagnostics::add(const DriverError& error) { add(error.sqlstate(), 0, std::string("[oradb][ODBC]") + error.what()); }

void Diagnostics::add(const oradb::OraError& error) {
  add(sqlstateOfOraCode(error.code()), error.code(), std::string("[oradb][ODBC][Ora]") + error.what());
}

void Diagnostics::add(const rtl::Exception& error) { add("HY000", 0, std::string("[oradb][ODBC][Ora]") + error.what()); }

}  // namespace odbc
