#include "platform/data/ora_driver.h"

#include <filesystem>

#include "platform/data/odbc_driver.h"
#include "platform/data/oracle_types.h"
#include "platform/oradb/engine.h"

namespace data {
namespace {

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

class OraCursor final : public DriverCursor {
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

  void value(int index, DriverValue& out) const override { convert(statement_->view(index), out); }

  void row(std::vector<DriverValue>& out) const override {
    statement_->viewRow(views_);
    out.resize(views_.size());
    for (std::size_t i = 0; i < views_.size(); ++i) convert(views_[i], out[i]);
  }

 private:
  static void convert(const oradb::ValueView& v, DriverValue& out) {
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
        out.text = v.text;
        break;
      case oradb::Value::Kind::Date:
        out.kind = DriverValue::Kind::Date;
        out.real = rtl::fromJulianDay(v.real).days;
        break;
      case oradb::Value::Kind::Timestamp:
        // The fraction of the second as a fraction of the day.
        out.kind = DriverValue::Kind::Date;
        out.real = rtl::fromJulianDay(v.real).days + static_cast<double>(v.integer) / 1e9 / 86400.0;
        break;
    }
  }

  std::unique_ptr<oradb::Statement> statement_;
  std::vector<ColumnDescription> columns_;
  mutable std::vector<oradb::ValueView> views_;  // the statement's row as read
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

}  // namespace data
