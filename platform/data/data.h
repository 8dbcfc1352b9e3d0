// Data access: connections, queries with named parameters, fields with
// value kinds decided by the connection's map rules, in-memory copies of
// whole results, named databases and drivers.
//
// A Connection holds a parameter list and a driver id; opening it asks the
// driver for a session. A Query holds its SQL as lines, finds its named
// parameters in the text, and runs on a connection. Every statement is
// committed on its own (automatic commit).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/value.h"

namespace data {

// ---------------------------------------------------------------------------
// Drivers

// How the database describes a result column before the map rules apply.
enum class SourceKind {
  Unknown,     // no description: the value's own kind decides
  Bcd,         // fixed-point decimal
  FmtBcd,      // wide decimal
  Double,      // 64-bit floating point
  Single,      // 32-bit floating point
  DateTime,    // date and time
  Timestamp,   // SQL timestamp
  String,      // variable-length text
  FixedString  // fixed-length (blank-padded) text
};

struct ColumnDescription {
  std::string name;
  SourceKind kind = SourceKind::Unknown;
  int precision = 0;  // 0 when not reported
  int scale = -1;     // -1 when not reported
};

// A value as the driver hands it over, before the map rules. Dates are
// day counts of rtl::DateTime. Text is read in place: it stays valid until
// the cursor moves to another row or the same column is read again.
struct DriverValue {
  enum class Kind { Null, Integer, Real, Text, Date };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0.0;  // Real, and Date as rtl::DateTime days
  std::string_view text;
};

class DriverCursor {
 public:
  virtual ~DriverCursor() = default;
  virtual const std::vector<std::string>& parameterNames() const = 0;
  // Binds a parameter value (kinds Null, Int32, Double, Text, Timestamp).
  virtual void bind(const std::string& name, const rtl::Value& value) = 0;
  virtual void execute() = 0;
  virtual bool isQuery() const = 0;
  virtual bool next() = 0;
  virtual const std::vector<ColumnDescription>& columns() const = 0;
  virtual void value(int index, DriverValue& out) const = 0;
  // The current row's values, one per column (texts valid until the cursor
  // moves); value() for each unless the driver reads a row at once.
  virtual void row(std::vector<DriverValue>& out) const;
};

class DriverSession {
 public:
  virtual ~DriverSession() = default;
  virtual std::unique_ptr<DriverCursor> prepare(const std::string& sql) = 0;
};

class ParamList;
using DriverFactory = std::function<std::unique_ptr<DriverSession>(const ParamList& params)>;

// Registers a driver under its id ("Ora"). The Ora driver is registered by
// the data layer itself.
void registerDriver(const std::string& driverId, DriverFactory factory);

// ---------------------------------------------------------------------------
// Connections

// Name=value parameters; names matched without regard to case, order kept.
class ParamList {
 public:
  void set(const std::string& name, const std::string& value);
  std::optional<std::string> get(const std::string& name) const;
  std::string value(const std::string& name) const;  // empty when absent
  void clear();
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// One map rule: a source kind with optional precision and scale bounds
// becomes a target kind.
struct MapRule {
  SourceKind source;
  int precisionMin = -1, precisionMax = -1;  // -1: not tested
  int scaleMin = -1, scaleMax = -1;          // -1: not tested
  rtl::ValueKind target;
};

// The kind a column is delivered in: the first matching rule's target, or
// the kind that the column's description gives when no rule matches.
rtl::ValueKind deliveredKind(const ColumnDescription& column, const std::vector<MapRule>& rules);
// Converts a driver value to the delivered kind (fixed-length text loses
// its trailing blanks).
rtl::Value deliver(const ColumnDescription& column, rtl::ValueKind kind, const DriverValue& driverValue);

class Connection {
 public:
  Connection();
  ~Connection();

  ParamList& params() { return params_; }
  const ParamList& params() const { return params_; }
  void setDriverId(const std::string& id) { params_.set("DriverID", id); }

  std::function<void(Connection&)> beforeConnect;
  std::function<void(Connection&)> afterConnect;
  // When set, replaces the default rules; applied in order, first match wins.
  std::vector<MapRule> mapRules;

  void open();
  void close();
  bool connected() const { return session_ != nullptr; }

  DriverSession& session();  // throws when closed
  // Opens the connection on an existing driver session instead of asking
  // the driver for one (tools that already hold a database session).
  void attach(std::unique_ptr<DriverSession> session);

 private:
  ParamList params_;
  std::unique_ptr<DriverSession> session_;
};

// ---------------------------------------------------------------------------
// Fields, queries and in-memory results

struct FieldDef {
  std::string name;
  rtl::ValueKind kind = rtl::ValueKind::Text;
  bool fixedChar = false;  // blank-padded text, trimmed on delivery
};

class Field {
 public:
  const std::string& name() const { return def_->name; }
  rtl::ValueKind kind() const { return def_->kind; }
  const rtl::Value& value() const { return *value_; }
  bool isNull() const { return value_->isNull(); }
  std::string asString() const { return rtl::valueText(*value_); }
  double asFloat() const { return rtl::valueAsDouble(*value_); }
  std::int32_t asInteger() const;

 private:
  friend class Query;
  friend class ResultTable;
  const FieldDef* def_ = nullptr;
  const rtl::Value* value_ = nullptr;
};

// A parameter found in a query's text.
class Param {
 public:
  explicit Param(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  void setFloat(double v) { value_ = rtl::Value::real64(v); }
  void setInteger(std::int32_t v) { value_ = rtl::Value::int32(v); }
  void setText(const std::string& v) { value_ = rtl::Value::string(v); }
  void setDate(rtl::DateTime v) { value_ = rtl::Value::timestamp(rtl::dateOf(v)); }
  void setDateTime(rtl::DateTime v) { value_ = rtl::Value::timestamp(v); }
  void clear() { value_ = rtl::Value::null(); }
  const rtl::Value& value() const { return value_; }

 private:
  std::string name_;
  rtl::Value value_;
};

// A whole result held in memory (the lookup grids' client dataset).
class ResultTable {
 public:
  const std::vector<FieldDef>& fields() const { return fields_; }
  const std::vector<std::vector<rtl::Value>>& rows() const { return rows_; }
  int fieldIndex(const std::string& name) const;  // -1 when absent; case-insensitive

 private:
  friend class Query;
  std::vector<FieldDef> fields_;
  std::vector<std::vector<rtl::Value>> rows_;
};

class Query {
 public:
  explicit Query(Connection* connection = nullptr);
  ~Query();

  void setConnection(Connection* connection);
  Connection* connection() const { return connection_; }

  // The statement as a list of lines. Changing it closes the query and
  // rediscovers the parameters (values of names still present are kept).
  const std::vector<std::string>& sql() const { return lines_; }
  void setSql(const std::vector<std::string>& lines);
  void setSqlText(const std::string& text);  // split at line breaks
  std::string sqlText() const;               // lines joined, each followed by CR LF

  std::vector<Param>& params() { return params_; }
  Param& param(const std::string& name);     // case-insensitive; throws when absent
  Param* findParam(const std::string& name);

  void open();      // runs a query and positions on its first row
  void close();
  void execSql();   // runs a statement that returns no rows
  bool active() const { return active_; }
  bool eof() const { return eof_; }
  void next();

  int fieldCount() const { return static_cast<int>(defs_.size()); }
  Field field(int index) const;
  Field fieldByName(const std::string& name) const;  // throws when absent
  // Appends the current row's values as text (each as Field::asString
  // gives it), `separator` between them, each read once from the driver.
  void appendRowText(std::string& line, char separator) const;

  // Runs the query and copies its whole result into memory.
  ResultTable fetchAll();

 private:
  void prepareAndExecute();
  void fetchRow();
  void deliverRow() const;  // fills row_ from the cursor, once per row

  Connection* connection_ = nullptr;
  std::vector<std::string> lines_;
  std::vector<Param> params_;
  std::unique_ptr<DriverCursor> cursor_;
  std::vector<ColumnDescription> columns_;
  std::vector<FieldDef> defs_;
  // The current row's values, delivered when a field is first asked for.
  mutable std::vector<rtl::Value> row_;
  mutable std::vector<DriverValue> driverRow_;  // the cursor's row as read
  mutable bool delivered_ = false;
  bool active_ = false;
  bool eof_ = true;
};

// ---------------------------------------------------------------------------
// Named databases (a query addressed by database name, e.g. "Data_Base").

void registerDatabase(const std::string& name, Connection* connection);
void unregisterDatabase(const std::string& name);
// Throws rtl::DatabaseError naming the database when none is registered.
Connection& database(const std::string& name);

}  // namespace data
