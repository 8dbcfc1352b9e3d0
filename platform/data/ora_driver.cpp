#include "platform/data/ora_driver.h"

#include <cstdlib>
#include <filesystem>

#include "platform/data/odbc_driver.h"
#include "platform/oradb/engine.h"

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

oradb::Value toEngine(const rtl::Value& v) {
  switch (v.kind) {
    case rtl::ValueKind::Null: return oradb::Value::null();
    case rtl::ValueKind::Int8:
    case rtl::ValueKind::Int16:
    case rtl::ValueKind::Int32: return oradb::Value::ofInteger(v.integer);
    case rtl::ValueKind::Fixed4: return oradb::Value::ofReal(static_cast<double>(v.integer) / 10000.0);
    case rtl::ValueKind::Double: return oradb::Value::ofReal(v.real);
    case rtl::ValueKind::WideDecimal: return oradb::Value::ofReal(rtl::valueAsDouble(v));
    case rtl::ValueKind::Timestamp: return oradb::Value::ofDate(rtl::toJulianDay(v.date));
    case rtl::ValueKind::Text: return oradb::Value::ofText(v.text);
  }
  return oradb::Value::null();
}

class OraCursor : public DriverCursor {
 public:
  explicit OraCursor(std::unique_ptr<oradb::Statement> statement) : statement_(std::move(statement)) {}

  const std::vector<std::string>& parameterNames() const override { return statement_->parameterNames(); }
  void bind(const std::string& name, const rtl::Value& value) override { statement_->bind(name, toEngine(value)); }

  void execute() override {
    statement_->execute();
    columns_.clear();
    if (!statement_->isQuery()) return;
    for (int i = 0; i < statement_->columnCount(); ++i) {
      const oradb::ColumnInfo& c = statement_->column(i);
      columns_.push_back(describeOracleColumn(c.name, c.declaredType));
    }
  }

  bool isQuery() const override { return statement_->isQuery(); }
  bool next() override { return statement_->next(); }
  const std::vector<ColumnDescription>& columns() const override { return columns_; }

  void value(int index, DriverValue& out) const override {
    oradb::Value v = statement_->value(index);
    switch (v.kind) {
      case oradb::Value::Kind::Null: out.kind = DriverValue::Kind::Null; break;
      case oradb::Value::Kind::Integer:
        out.kind = DriverValue::Kind::Integer;
        out.integer = v.integer;
        break;
      case oradb::Value::Kind::Real:
        out.kind = DriverValue::Kind::Real;
        out.real = v.real;
        break;
      case oradb::Value::Kind::Text:
        out.kind = DriverValue::Kind::Text;
        out.text = std::move(v.text);
        break;
      case oradb::Value::Kind::Date:
        out.kind = DriverValue::Kind::Date;
        out.real = rtl::fromJulianDay(v.real).days;
        break;
    }
  }

 private:
  std::unique_ptr<oradb::Statement> statement_;
  std::vector<ColumnDescription> columns_;
};

class OraSession : public DriverSession {
 public:
  explicit OraSession(std::unique_ptr<oradb::Session> owned) : owned_(std::move(owned)), session_(*owned_) {}
  explicit OraSession(oradb::Session& borrowed) : session_(borrowed) {}

  std::unique_ptr<DriverCursor> prepare(const std::string& sql) override {
    return std::make_unique<OraCursor>(session_.prepare(sql));
  }

 private:
  std::unique_ptr<oradb::Session> owned_;
  oradb::Session& session_;
};

}  // namespace

std::unique_ptr<DriverSession> makeOraSession(const ParamList& params) {
  const std::string database = params.value("Database");
  std::error_code error;
  if (params.value("ODBC").empty() && !database.empty() && std::filesystem::exists(database, error))
    return std::make_unique<OraSession>(
        oradb::Session::logon(database, params.value("User_Name"), params.value("Password")));
  return makeOdbcSession(odbcConnectionString(params));
}

std::unique_ptr<DriverSession> attachOraSession(oradb::Session& session) {
  return std::make_unique<OraSession>(session);
}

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
  if (startsWith(type, "NUMBER") || startsWith(type, "INTEGER") || startsWith(type, "INT") ||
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
