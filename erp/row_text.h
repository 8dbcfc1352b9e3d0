// A result row as the export writes it: each column delivered in the kind
// the program's main connection gives it (its declared Oracle type through
// the connection's map rules), then turned into text by rtl::valueText under
// the process's regional settings; fields joined by ";".
#pragma once

#include <string>

#include "platform/data/data.h"

namespace erp {

// The current row of `cursor`, an executed query positioned on a row.
std::string rowText(const data::DriverCursor& cursor);

}  // namespace erp
