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
  if (oracleType.rfind("TIMESTAMP", 0) == 0) return ValueType::Timestamp;
  if (oracleType.rfind("INTERVAL DAY", 0) == 0) return ValueType::IntervalDS;
  if (oracleType.rfind("INTERVAL YEAR", 0) == 0) return ValueType::IntervalYM;
  return ValueType::Unknown;
}

namespace {

// The number in the parentheses after position `from`, or `otherwise`.
int sizeAfter(const std::string& type, std::size_t from, int otherwise) {
  const std::size_t open = type.find('(', from);
  if (open == std::string::npos) return otherwise;
  return static_cast<int>(std::strtol(type.c_str() + open + 1, nullptr, 10));
}

}  // namespace

std::string storedType(const std::string& oracleType) {
  ColumnMeta c;
  describeType(oracleType, c);
  if (c.valueType == ValueType::IntervalDS) {
    return "INTERVAL_DAY_TO_SECOND(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
  }
  if (c.valueType == ValueType::IntervalYM) return "INTERVAL_YEAR_TO_MONTH(" + std::to_string(c.precision) + ")";
  return oracleType;
}

void describeType(const std::string& storedOrOracleType, ColumnMeta& column) {
  std::string oracleType = storedOrOracleType;
  if (oracleType.rfind("INTERVAL_", 0) == 0) {
    const int leading = std::atoi(oracleType.c_str() + oracleType.find('(') + 1);
    const std::string p = std::to_string(leading);
    oracleType = oracleType.rfind("INTERVAL_YEAR", 0) == 0
                     ? "INTERVAL YEAR(" + p + ") TO MONTH"
                     : "INTERVAL DAY(" + p + ") TO SECOND(" +
                           std::to_string(std::atoi(oracleType.c_str() + oracleType.find(',') + 1)) + ")";
  }
  column.type = oracleType;
  column.valueType = valueTypeOf(oracleType);
  switch (column.valueType) {
    case ValueType::Timestamp: column.precision = sizeAfter(oracleType, 0, 6); return;
    case ValueType::IntervalDS:
      column.precision = sizeAfter(oracleType, 0, 2);
      column.scale = sizeAfter(oracleType, oracleType.find("SECOND"), 6);
      return;
    case ValueType::IntervalYM: column.precision = sizeAfter(oracleType, 0, 2); return;
    default: break;
  }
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
