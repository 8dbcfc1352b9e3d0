#include "erp/row_text.h"

#include <vector>

#include "platform/rtl/value.h"

namespace erp {
namespace {

// The map rules of the program's main connection (session/U_Global_Library),
// in their order.
const std::vector<data::MapRule>& programMapRules() {
  using data::SourceKind;
  using rtl::ValueKind;
  static const std::vector<data::MapRule> rules = {
      {SourceKind::FmtBcd, 0, 38, 1, 38, ValueKind::Double},
      {SourceKind::Bcd, 0, 2, 0, 0, ValueKind::Int8},
      {SourceKind::Bcd, 3, 4, 0, 0, ValueKind::Int16},
      {SourceKind::Bcd, 5, 8, 0, 0, ValueKind::Int32},
      {SourceKind::DateTime, -1, -1, -1, -1, ValueKind::Timestamp},
  };
  return rules;
}

}  // namespace

std::string rowText(const data::DriverCursor& cursor) {
  std::string line;
  data::DriverValue value;
  const std::vector<data::ColumnDescription>& columns = cursor.columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) line += ';';
    cursor.value(static_cast<int>(i), value);
    const rtl::ValueKind kind = data::deliveredKind(columns[i], programMapRules());
    line += rtl::valueText(data::deliver(columns[i], kind, value));
  }
  return line;
}

}  // namespace erp
