#include "platform/oradb/catalog.h"

#include <cstdlib>

namespace oradb {

ValueType valueTypeOf(const std::string& oracleType) {
  if (oracleType.rfind("NUMBER", 0) == 0 || oracleType == "INTEGER" || oracleType == "FLOAT" ||
      oracleType.rfind("BINARY_", 0) == 0) {
    return ValueType::Number;
  }
  if (oracleType.rfind("VARCHAR2", 0) == 0 || oracleType.rfind("CHAR", 0) == 0 || oracleType == "CLOB") {
    return ValueType::Text;
  }
  if (oracleType == "DATE") return ValueType::Date;
  return ValueType::Unknown;
}

void describeType(const std::string& oracleType, ColumnMeta& column) {
  column.type = oracleType;
  column.valueType = valueTypeOf(oracleType);
  const std::size_t open = oracleType.find('(');
  if (open == std::string::npos) return;
  const char* sizes = oracleType.c_str() + open + 1;
  char* end = nullptr;
  const long first = std::strtol(sizes, &end, 10);
  if (column.valueType == ValueType::Number) {
    column.precision = static_cast<int>(first);
    column.scale = *end == ',' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : 0;
  } else {
    column.length = static_cast<int>(first);
    column.isChar = oracleType.rfind("CHAR(", 0) == 0;
  }
}

const ColumnMeta* TableMeta::column(const std::string& name) const {
  for (const ColumnMeta& c : columns) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace oradb
