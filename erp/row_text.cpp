#include "erp/row_text.h"

#include <vector>

#include "platform/data/oracle_types.h"
#include "platform/rtl/value.h"

namespace erp {

std::string rowText(const data::DriverCursor& cursor) {
  std::string line;
  data::DriverValue value;
  const std::vector<data::ColumnDescription>& columns = cursor.columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) line += ';';
    cursor.value(static_cast<int>(i), value);
    const rtl::ValueKind kind = data::deliveredKind(columns[i], data::compactOracleMapRules());
    rtl::appendValueText(line, data::deliver(columns[i], kind, value));
  }
  return line;
}

}  // namespace erp
