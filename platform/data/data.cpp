/*
 * Implements the data layer behind data.h: a driver registry and a named-database registry kept in
 * function-local vectors, conversion of driver values through the connection's map rules,
 * connections that own one driver session, and queries that run their statement through a cursor.
 * Query::open prepares, binds every discovered parameter, executes, fixes each column's delivered
 * kind once, then positions on the first row. Values are converted lazily, only when a field is
 * read or a row is copied, and delivered_ records whether the current row already has been.
 * fetchAll drives open, deliverRow and fetchRow to copy a whole result, then closes. Driver ids,
 * parameter, field and database names are all matched without regard to case.
 */
#include "platform/data/data.h"

#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/data/ora_driver.h"
#include "platform/data/parameters.h"
#include "platform/rtl/numtext.h"

namespace data {
namespace {

// Driver ids, parameter and field names: without regard to case.
bool sameName(const std::string& a, const std::string& b) { return sameParameterName(a, b); }

std::vector<std::pair<std::string, DriverFactory>>& drivers() {
  static std::vector<std::pair<std::string, DriverFactory>> list;
  static std::once_flag builtins;
  // call_once adds the Ora driver on the first use of the list, so registerDriver can later
  // replace it and no static initialisation order matters.
  std::call_once(builtins, [] { list.emplace_back("Ora", makeOraSession); });
  return list;
}

std::vector<std::pair<std::string, Connection*>>& databases() {
  // The pointers are not owned: nothing here deletes a connection, so the registrant keeps it
  // alive while its name stays registered.
  static std::vector<std::pair<std::string, Connection*>> list;
  return list;
}

// The kind a column has before any map rule: what the driver's description
// gives.
rtl::ValueKind baseKind(SourceKind kind) {
  switch (kind) {
    case SourceKind::Bcd: return rtl::ValueKind::Fixed4;
    case SourceKind::FmtBcd: return rtl::ValueKind::WideDecimal;
    case SourceKind::Double:
    case SourceKind::Single: return rtl::ValueKind::Double;
    case SourceKind::DateTime:
    case SourceKind::Timestamp: return rtl::ValueKind::Timestamp;
    case SourceKind::String:
    case SourceKind::FixedString: return rtl::ValueKind::Text;
    case SourceKind::Unknown: break;
  }
  // Unknown maps to Null, which deliver() reads as letting each value's own kind decide.
  return rtl::ValueKind::Null;  // decided per value
}

// A negative bound means not tested: inRange(7, -1, 10) is true, inRange(12, -1, 10) is false.
bool inRange(int v, int lo, int hi) { return (lo < 0 || v >= lo) && (hi < 0 || v <= hi); }

bool ruleMatches(const MapRule& rule, const ColumnDescription& c) {
  if (rule.source != c.kind) return false;
  // An unreported precision (0) or scale (-1) passes every bound, so a bounded rule can still
  // match a column the driver did not measure.
  if (c.precision > 0 && !inRange(c.precision, rule.precisionMin, rule.precisionMax)) return false;
  if (c.scale >= 0 && !inRange(c.scale, rule.scaleMin, rule.scaleMax)) return false;
  return true;
}

// Whether a driver's text is a number as drivers write one: digits with "."
// before a fraction (what the ODBC path fetches numbers as).
bool isNumberText(const DriverValue& v) {
  double unused = 0.0;
  return v.kind == DriverValue::Kind::Text && rtl::numtext::parseDouble(v.text, unused);
}

// Number text held exactly in units of 10^-4, as the fixed-point kind holds
// it; false when it has more digits than that kind keeps.
bool tenThousandths(std::string_view text, std::int64_t& out) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  // Digits accumulate into units, and decimals counts fraction digits (-1 before any dot); "-12.5"
  // gives units 125 with one decimal before scaling.
  std::int64_t units = 0;
  int decimals = -1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // Only the first dot opens the fraction; a second dot fails below as a non-digit.
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (decimals >= 4) {
      if (c != '0') return false;  // beyond the fourth decimal: only zeros keep the value exact
      continue;
    }
    // Guards units * 10 + 9 against passing INT64_MAX.
    if (units > (INT64_MAX - 9) / 10) return false;
    units = units * 10 + (c - '0');
    if (decimals >= 0) ++decimals;
  }
  // Scales to exactly four decimals: 125 with one decimal is multiplied three times by 10, giving
  // 125000, which the sign makes -125000.
  for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d) {
    if (units > INT64_MAX / 10) return false;
    units *= 10;
  }
  out = negative ? -units : units;
  return true;
}

// The text of a number as a wide decimal: plain digits, "." before a fraction.
std::string decimalDigits(const DriverValue& v) {
  if (v.kind == DriverValue::Kind::Integer) return std::to_string(v.integer);
  if (isNumberText(v)) return std::string(v.text);
  // A whole real is written without a fraction (3.0 gives "3"); any other real, or one at or
  // beyond 1e300, gets 15 significant digits.
  if (v.real == std::trunc(v.real) && std::fabs(v.real) < 1e300) return rtl::numtext::fixed(v.real, 0);
  return rtl::numtext::general(v.real, 15);
}

double asReal(const DriverValue& v) {
  switch (v.kind) {
    case DriverValue::Kind::Integer: return static_cast<double>(v.integer);
    case DriverValue::Kind::Real:
    case DriverValue::Kind::Date: return v.real;
    case DriverValue::Kind::Text: {
      double number = 0.0;
      if (rtl::numtext::parseDouble(v.text, number)) return number;
      // Text that is not driver number text falls back to the runtime's own string-to-number
      // conversion.
      return rtl::valueAsDouble(rtl::Value::string(std::string(v.text)));
    }
    case DriverValue::Kind::Null: break;
  }
  return 0.0;
}

std::int64_t asInteger(const DriverValue& v) {
  // Integers pass through exactly; other kinds round to the nearest integer with halves away from
  // zero, so 2.5 gives 3 and -2.5 gives -3.
  return v.kind == DriverValue::Kind::Integer ? v.integer : std::llround(asReal(v));
}

std::string_view withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Distinct parameter names of a statement without regard to case, in order
// of first occurrence.
std::vector<std::string> findParameterNames(const std::string& sql) {
  std::vector<std::string> names;
  for (const ParameterMark& mark : findParameterMarks(sql)) {
    bool known = false;
    // Names differing only in case count as one parameter, kept in the spelling met first.
    for (const std::string& k : names) known = known || sameParameterName(k, mark.name);
    if (!known) names.push_back(mark.name);
  }
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------

void registerDriver(const std::string& driverId, DriverFactory factory) {
  // Registering an id again, in any case, replaces its factory in place and keeps its position.
  for (auto& [id, f] : drivers()) {
    if (sameName(id, driverId)) {
      f = std::move(factory);
      return;
    }
  }
  drivers().emplace_back(driverId, std::move(factory));
}

void ParamList::set(const std::string& name, const std::string& value) {
  for (auto& [n, v] : items_) {
    // A name already present, in any case, keeps its original spelling and takes the new value.
    if (sameName(n, name)) {
      v = value;
      return;
    }
  }
  items_.emplace_back(name, value);
}

std::optional<std::string> ParamList::get(const std::string& name) const {
  for (const auto& [n, v] : items_)
    if (sameName(n, name)) return v;
  return std::nullopt;
}

// An absent name reads as empty text, so a connection without DriverID looks up the id "".
std::string ParamList::value(const std::string& name) const { return get(name).value_or(""); }

void ParamList::clear() { items_.clear(); }

rtl::ValueKind deliveredKind(const ColumnDescription& column, const std::vector<MapRule>& rules) {
  // The first match wins, so a narrow rule must come before a broader one for the same source
  // kind.
  for (const MapRule& rule : rules)
    if (ruleMatches(rule, column)) return rule.target;
  return baseKind(column.kind);
}

rtl::Value deliver(const ColumnDescription& column, rtl::ValueKind kind, const DriverValue& v) {
  using K = DriverValue::Kind;
  // A null driver value is null in every delivered kind, before any conversion.
  if (v.kind == K::Null) return rtl::Value::null();
  switch (kind) {
    case rtl::ValueKind::Int8: return rtl::Value::int8(static_cast<int>(asInteger(v)));
    case rtl::ValueKind::Int16: return rtl::Value::int16(static_cast<int>(asInteger(v)));
    case rtl::ValueKind::Int32: return rtl::Value::int32(static_cast<std::int32_t>(asInteger(v)));
    case rtl::ValueKind::Fixed4: {
      std::int64_t exact = 0;
      if (v.kind == K::Text && tenThousandths(v.text, exact)) return rtl::Value::fixed4(exact);
      // Text takes the exact decimal route, so "0.1" becomes 1000 units with no binary rounding;
      // integers scale by 10000; anything else rounds, so a real 1.23456 becomes 12346.
      return rtl::Value::fixed4(v.kind == K::Integer ? v.integer * 10000 : std::llround(asReal(v) * 10000.0));
    }
    case rtl::ValueKind::Double: return rtl::Value::real64(asReal(v));
    case rtl::ValueKind::WideDecimal: return rtl::Value::wideDecimal(decimalDigits(v));
    case rtl::ValueKind::Timestamp: return rtl::Value::timestamp(rtl::DateTime{asReal(v)});
    case rtl::ValueKind::Text:
      // A non-text value delivered as text is written as decimal digits: integer 42 gives "42".
      if (v.kind != K::Text) return rtl::Value::string(decimalDigits(v));
      return rtl::Value::string(
          std::string(column.kind == SourceKind::FixedString ? withoutTrailingBlanks(v.text) : v.text));
    case rtl::ValueKind::Null: break;
  }
  // A column the driver could not describe: the value's own kind decides.
  switch (v.kind) {
    case K::Integer:
    case K::Real: return rtl::Value::real64(asReal(v));
    case K::Date: return rtl::Value::timestamp(rtl::DateTime{v.real});
    case K::Text: return rtl::Value::string(std::string(v.text));
    case K::Null: break;
  }
  return rtl::Value::null();
}

namespace {

// Integers below this are exact as doubles, and a double's text writes them
// as their digits.
constexpr std::int64_t kExactBelow = 1'000'000'000'000'000;

// Appends the text of the delivered value (rtl::appendValueText of
// deliver()'s value) without making the value: text goes straight from the
// driver's buffer to `out`. Inlined into the row writer's loop.
[[gnu::always_inline]] inline void appendDeliveredText(std::string& out, const ColumnDescription& column,
                                                       rtl::ValueKind kind, const DriverValue& v) {
  switch (v.kind) {
    case DriverValue::Kind::Null: return;  // null in every kind, and null has no text
    case DriverValue::Kind::Text:
      // Text delivered as another kind (a number column read as text) takes the full conversion
      // below.
      if (kind != rtl::ValueKind::Text) break;
      out += column.kind == SourceKind::FixedString ? withoutTrailingBlanks(v.text) : v.text;
      return;
    case DriverValue::Kind::Integer:
      // Delivered as a double (a NUMBER, or a column the driver could not
      // describe), an integer below 1E15 is exact and written as its digits.
      if ((kind == rtl::ValueKind::Double || kind == rtl::ValueKind::Null) && v.integer < kExactBelow &&
          v.integer > -kExactBelow) {
        rtl::numtext::appendInteger(out, v.integer);
        return;
      }
      break;
    default: break;
  }
  // Every case without a shortcut builds the value and writes its text, so both paths yield the
  // same text.
  rtl::appendValueText(out, deliver(column, kind, v));
}

}  // namespace

// ---------------------------------------------------------------------------

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::open() {
  if (connected()) return;
  // beforeConnect runs before the driver id is read, so it may still change the parameters.
  if (beforeConnect) beforeConnect(*this);
  const std::string id = params_.value("DriverID");
  DriverFactory* factory = nullptr;
  for (auto& [name, f] : drivers())
    if (sameName(name, id)) factory = &f;
  if (factory == nullptr) throw rtl::DatabaseError("Driver \"" + id + "\" is not registered");
  // attach also serves callers that already hold a session; both paths run afterConnect.
  attach((*factory)(params_));
}

void Connection::attach(std::unique_ptr<DriverSession> session) {
  session_ = std::move(session);
  if (!afterConnect) return;
  try {
    afterConnect(*this);
  } catch (...) {
    session_.reset();  // a connection whose set-up failed is not left half open
    throw;
  }
}

void Connection::close() { session_.reset(); }

DriverSession& Connection::session() {
  // Throws rather than returning a session, so statements on a closed connection fail at prepare.
  if (!session_) throw rtl::DatabaseError("Connection is not open");
  return *session_;
}

// ---------------------------------------------------------------------------

std::int32_t Field::asInteger() const {
  switch (value_->kind) {
    // A null field reads as 0; kinds other than the integer ones round their floating value.
    case rtl::ValueKind::Null: return 0;
    case rtl::ValueKind::Int8:
    case rtl::ValueKind::Int16:
    case rtl::ValueKind::Int32: return static_cast<std::int32_t>(value_->integer);
    default: return static_cast<std::int32_t>(std::llround(asFloat()));
  }
}

int ResultTable::fieldIndex(const std::string& name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (sameName(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

Query::Query(Connection* connection) : connection_(connection) {}
Query::~Query() = default;

void Query::setConnection(Connection* connection) {
  // Closing first ensures no cursor from the old connection's session stays in use.
  close();
  connection_ = connection;
}

void Query::setSql(const std::vector<std::string>& lines) {
  close();
  lines_ = lines;
  std::vector<Param> found;
  for (const std::string& name : findParameterNames(sqlText())) {
    Param p(name);
    // The old Param is copied whole, so a surviving parameter keeps both its value and its earlier
    // spelling.
    if (Param* old = findParam(name)) p = *old;
    found.push_back(p);
  }
  params_ = std::move(found);
}

void Query::setSqlText(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The piece after a final line break is dropped when empty, so "a\nb\n" gives two lines while
  // "a\n\nb" keeps its empty middle line; "" gives none.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end < text.size() || !line.empty()) lines.push_back(line);
    start = end + 1;
  }
  setSql(lines);
}

std::string Query::sqlText() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    // Every line, the last included, ends in CR LF.
    text += "\r\n";
  }
  return text;
}

Param* Query::findParam(const std::string& name) {
  for (Param& p : params_)
    if (sameName(p.name(), name)) return &p;
  return nullptr;
}

Param& Query::param(const std::string& name) {
  if (Param* p = findParam(name)) return *p;
  throw rtl::DatabaseError("Parameter '" + name + "' not found");
}

void Query::prepareAndExecute() {
  if (connection_ == nullptr) throw rtl::DatabaseError("Query has no connection");
  // Each run prepares the statement again on the connection's current session.
  cursor_ = connection_->session().prepare(sqlText());
  for (const Param& p : params_) cursor_->bind(p.name(), p.value());
  cursor_->execute();
}

void Query::open() {
  close();
  try {
    prepareAndExecute();
    // A statement that returns no rows is an error here; the catch below closes the query.
    if (!cursor_->isQuery()) throw rtl::DatabaseError("The statement returns no rows");
    columns_ = cursor_->columns();
    defs_.clear();
    for (const ColumnDescription& c : columns_)
      defs_.push_back({c.name, deliveredKind(c, connection_->mapRules), c.kind == SourceKind::FixedString});
    row_.assign(defs_.size(), rtl::Value::null());
    active_ = true;
    eof_ = false;
    // Positions on the first row without converting it; conversion waits for the first field read.
    fetchRow();
  } catch (...) {
    // Any failure leaves the query fully closed, never active on a half-set cursor.
    close();
    throw;
  }
}

void Query::fetchRow() {
  if (!cursor_->next()) {
    eof_ = true;
    // At the end the row becomes all nulls and counts as delivered, so fields read null without
    // touching the cursor.
    row_.assign(defs_.size(), rtl::Value::null());
    delivered_ = true;
    return;
  }
  // A new row is marked undelivered; deliverRow converts it on demand.
  delivered_ = false;
}

void DriverCursor::row(std::vector<DriverValue>& out) const {
  out.resize(columns().size());
  for (std::size_t i = 0; i < out.size(); ++i) value(static_cast<int>(i), out[i]);
}

void Query::deliverRow() const {
  // Conversion happens at most once per row, however many fields are read.
  if (delivered_) return;
  cursor_->row(driverRow_);
  for (std::size_t i = 0; i < defs_.size(); ++i) row_[i] = deliver(columns_[i], defs_[i].kind, driverRow_[i]);
  delivered_ = true;
}

void Query::appendRowText(std::string& line, char separator) const {
  // A row already converted is written from its values, since a driver text may not be read again
  // after that.
  if (delivered_) {
    for (std::size_t i = 0; i < row_.size(); ++i) {
      if (i > 0) line += separator;
      rtl::appendValueText(line, row_[i]);
    }
    return;
  }
  // Otherwise text goes straight from the driver buffer and delivered_ stays false, so a later
  // field read still converts the row.
  cursor_->row(driverRow_);
  for (std::size_t i = 0; i < defs_.size(); ++i) {
    if (i > 0) line += separator;
    appendDeliveredText(line, columns_[i], defs_[i].kind, driverRow_[i]);
  }
}

void Query::next() {
  // A closed query or one past its last row does nothing.
  if (!active_ || eof_) return;
  fetchRow();
}

void Query::close() {
  cursor_.reset();
  active_ = false;
  eof_ = true;
  columns_.clear();
  defs_.clear();
  row_.clear();
  // Marking the row delivered keeps deliverRow from reaching for the now-absent cursor.
  delivered_ = true;
}

void Query::execSql() {
  close();
  try {
    prepareAndExecute();
  } catch (...) {
    cursor_.reset();
    throw;
  }
  // The cursor is dropped on success too, so execSql always leaves the query closed.
  cursor_.reset();
}

Field Query::field(int index) const {
  if (index < 0 || index >= fieldCount())
    throw rtl::DatabaseError("Field index " + std::to_string(index) + " out of range");
  deliverRow();
  Field f;
  f.def_ = &defs_[static_cast<std::size_t>(index)];
  // The Field points into this query's storage, so it shows whatever row is current and must not
  // be used after close, which clears that storage.
  f.value_ = &row_[static_cast<std::size_t>(index)];
  return f;
}

Field Query::fieldByName(const std::string& name) const {
  for (std::size_t i = 0; i < defs_.size(); ++i)
    if (sameName(defs_[i].name, name)) return field(static_cast<int>(i));
  throw rtl::DatabaseError("Field '" + name + "' not found");
}

ResultTable Query::fetchAll() {
  // Reopens from the start, discarding any current position.
  open();
  ResultTable table;
  table.fields_ = defs_;
  while (!eof_) {
    deliverRow();
    table.rows_.push_back(row_);
    fetchRow();
  }
  // The query is closed afterwards; only the returned table holds the rows.
  close();
  return table;
}

// ---------------------------------------------------------------------------

void registerDatabase(const std::string& name, Connection* connection) {
  // Removing the old entry first keeps each name once; a re-registered name moves to the end.
  unregisterDatabase(name);
  databases().emplace_back(name, connection);
}

void unregisterDatabase(const std::string& name) {
  auto& list = databases();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (sameName(it->first, name)) {
      // Only the first match is erased; registerDatabase keeps names unique.
      list.erase(it);
      return;
    }
  }
}

Connection& database(const std::string& name) {
  for (auto& [n, c] : databases())
    if (sameName(n, name)) return *c;
  throw rtl::DatabaseError("Database \"" + name + "\" is not registered");
}

}  // namespace data
