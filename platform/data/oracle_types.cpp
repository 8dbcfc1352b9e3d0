#include "platform/data/oracle_types.h"

#include <cctype>
#include <cstdlib>

namespace data {
namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Reads "(p)" or "(p,s)" after a type name; -1 for what is not given.
void readPrecisionScale(const std::string& type, int& precision, int& scale) {
  precision = -1;
  scale = -1;
  const std::size_t open = type.find('(');
  if (open == std::string::npos) return;
  const char* p = type.c_str() + open + 1;
  char* end = nullptr;
  if (*p != '*') precision = static_cast<int>(std::strtol(p, &end, 10));
  else end = const_cast<char*>(p + 1);
  while (*end == ' ') ++end;
  if (*end == ',') scale = static_cast<int>(std::strtol(end + 1, nullptr, 10));
  else if (precision >= 0) scale = 0;
}

}  // namespace

const std::vector<MapRule>& compactOracleMapRules() {
  static const std::vector<MapRule> rules = {
      {SourceKind::FmtBcd, 0, 38, 1, 38, rtl::ValueKind::Double},
      {SourceKind::Bcd, 0, 2, 0, 0, rtl::ValueKind::Int8},
      {SourceKind::Bcd, 3, 4, 0, 0, rtl::ValueKind::Int16},
      {SourceKind::Bcd, 5, 8, 0, 0, rtl::ValueKind::Int32},
      {SourceKind::DateTime, -1, -1, -1, -1, rtl::ValueKind::Timestamp},
  };
  return rules;
}

ColumnDescription describeOracleColumn(const std::string& name, const std::string& declaredType) {
  ColumnDescription d;
  d.name = name;
  const std::string type = upper(declaredType);
  int precision = -1, scale = -1;
  readPrecisionScale(type, precision, scale);
  if (startsWith(type, "INTERVAL")) {
    // Intervals come as Oracle's text ("+01 02:03:04.500000"), which the
    // "INT" of the integer types below would otherwise claim.
    d.kind = SourceKind::String;
  } else if (startsWith(type, "NUMBER") || startsWith(type, "INTEGER") || startsWith(type, "INT") ||
      startsWith(type, "SMALLINT") || startsWith(type, "DECIMAL") || startsWith(type, "NUMERIC")) {
    if (precision <= 0 || startsWith(type, "INT") || startsWith(type, "SMALLINT")) {
      // No declared precision: a wide decimal of precision 38, scale 38 or
      // the declared scale when one other than 0 is declared.
      d.kind = SourceKind::FmtBcd;
      d.precision = 38;
      d.scale = scale > 0 ? scale : 38;
    } else {
      d.kind = precision <= 18 && scale <= 4 ? SourceKind::Bcd : SourceKind::FmtBcd;
      d.precision = precision;
      d.scale = scale;
    }
  } else if (startsWith(type, "BINARY_FLOAT")) {
    d.kind = SourceKind::Single;
  } else if (startsWith(type, "FLOAT") || startsWith(type, "BINARY_DOUBLE") || startsWith(type, "REAL") ||
             startsWith(type, "DOUBLE")) {
    d.kind = SourceKind::Double;
  } else if (type == "DATE") {
    d.kind = SourceKind::DateTime;
  } else if (startsWith(type, "TIMESTAMP")) {
    d.kind = SourceKind::Timestamp;
  } else if (startsWith(type, "CHAR") || startsWith(type, "NCHAR")) {
    d.kind = SourceKind::FixedString;
  } else if (startsWith(type, "VARCHAR") || startsWith(type, "NVARCHAR") || startsWith(type, "CLOB") ||
             startsWith(type, "NCLOB") || startsWith(type, "LONG")) {
    d.kind = SourceKind::String;
  }
  return d;
}

}  // namespace data
