#include "platform/data/odbc_driver.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/data/oracle_types.h"
#include "platform/data/parameters.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace data {
namespace {

constexpr char kUnresolved[] = "ORA-12154: TNS:could not resolve the connect identifier specified";

std::string upperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The message of a diagnostic without its origin prefixes
// ("[unixODBC][Driver Manager]...", "[Oracle][ODBC][Ora]ORA-01017: ...").
std::string withoutOrigin(std::string message) {
  while (!message.empty() && message.front() == '[') {
    const std::size_t close = message.find(']');
    if (close == std::string::npos) break;
    message.erase(0, close + 1);
  }
  return message;
}

// The first diagnostic record of a handle: its SQLSTATE and message.
struct Diagnostic {
  std::string state;
  std::string message;
};

Diagnostic diagnosticOf(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR text[4096] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length)))
    return {"HY000", "ODBC call failed without a diagnostic"};
  return {reinterpret_cast<char*>(state), withoutOrigin(reinterpret_cast<char*>(text))};
}

[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle) {
  throw rtl::DatabaseError(diagnosticOf(type, handle).message);
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) {
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) fail(type, handle);
}

// A value of a connection-string attribute, braced when it holds characters
// the string's syntax would misread.
std::string attributeValue(const std::string& value) {
  if (value.find_first_of(";{}=") == std::string::npos && (value.empty() || value.front() != ' ')) return value;
  std::string braced = "{";
  for (char c : value) braced += c == '}' ? std::string("}}") : std::string(1, c);
  return braced + "}";
}

bool namesAttribute(const std::string& connectionString, const char* key) {
  const std::string upper = upperAscii(connectionString);
  const std::string wanted = std::string(key) + "=";
  for (std::size_t at = 0; (at = upper.find(wanted, at)) != std::string::npos; ++at) {
    std::size_t before = at;
    while (before > 0 && upper[before - 1] == ' ') --before;
    if (before == 0 || upper[before - 1] == ';') return true;
  }
  return false;
}

// Handles released in the reverse order of allocation.
struct Handles {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  ~Handles() {
    if (connected) SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

// A parameter value in the form SQLBindParameter reads, kept alive until
// the statement has run.
struct BoundValue {
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN size = 1;
  SQLSMALLINT digits = 0;
  SQLLEN indicator = SQL_NULL_DATA;
  std::string text;
  SQLBIGINT integer = 0;
  double real = 0.0;
  SQL_TIMESTAMP_STRUCT timestamp{};

  static BoundValue of(const rtl::Value& v) {
    BoundValue b;
    switch (v.kind) {
      case rtl::ValueKind::Null: break;
      case rtl::ValueKind::Int8:
      case rtl::ValueKind::Int16:
      case rtl::ValueKind::Int32:
        b.cType = SQL_C_SBIGINT;
        b.sqlType = SQL_BIGINT;
        b.size = 19;
        b.integer = v.integer;
        b.indicator = 0;
        break;
      case rtl::ValueKind::Fixed4:
      case rtl::ValueKind::Double:
      case rtl::ValueKind::WideDecimal:
        b.cType = SQL_C_DOUBLE;
        b.sqlType = SQL_DOUBLE;
        b.size = 15;
        b.real = rtl::valueAsDouble(v);
        b.indicator = 0;
        break;
      case rtl::ValueKind::Timestamp: {
        const rtl::CivilDate d = rtl::civilDate(v.date);
        const rtl::TimeOfDay t = rtl::timeOfDay(v.date);
        b.cType = SQL_C_TYPE_TIMESTAMP;
        b.sqlType = SQL_TYPE_TIMESTAMP;
        b.size = 19;
        b.timestamp.year = static_cast<SQLSMALLINT>(d.year);
        b.timestamp.month = static_cast<SQLUSMALLINT>(d.month);
        b.timestamp.day = static_cast<SQLUSMALLINT>(d.day);
        b.timestamp.hour = static_cast<SQLUSMALLINT>(t.hour);
        b.timestamp.minute = static_cast<SQLUSMALLINT>(t.minute);
        b.timestamp.second = static_cast<SQLUSMALLINT>(t.second);
        b.indicator = 0;
        break;
      }
      case rtl::ValueKind::Text:
        // The empty text is null, as the database has it.
        if (v.text.empty()) break;
        b.text = v.text;
        b.size = b.text.size();
        b.indicator = static_cast<SQLLEN>(b.text.size());
        break;
    }
    return b;
  }

  SQLPOINTER buffer() {
    switch (cType) {
      case SQL_C_SBIGINT: return &integer;
      case SQL_C_DOUBLE: return &real;
      case SQL_C_TYPE_TIMESTAMP: return &timestamp;
      default: return text.empty() ? nullptr : text.data();
    }
  }
};

class OdbcCursor : public DriverCursor {
 public:
  OdbcCursor(SQLHDBC dbc, const std::string& sql) {
    std::string positional;
    std::size_t from = 0;
    for (const ParameterMark& mark : findParameterMarks(sql)) {
      positional.append(sql, from, mark.offset - from);
      positional += '?';
      from = mark.offset + mark.length;
      markers_.push_back(mark.name);
      bool known = false;
      for (const std::string& name : names_) known = known || sameParameterName(name, mark.name);
      if (!known) names_.push_back(mark.name);
    }
    positional.append(sql, from, std::string::npos);
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_), SQL_HANDLE_DBC, dbc);
    // Bound columns only with a driver that lets SQLGetData read a bound
    // column again: a value cut short in its buffer is then read whole.
    SQLUINTEGER extensions = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))) {
      mayBind_ = (extensions & SQL_GD_BOUND) != 0;
    }
    const SQLRETURN rc = SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(positional.data()), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
      const Diagnostic d = diagnosticOf(SQL_HANDLE_STMT, stmt_);
      SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
      throw rtl::DatabaseError(d.message);
    }
    values_.resize(names_.size());
  }
  ~OdbcCursor() override { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }

  const std::vector<std::string>& parameterNames() const override { return names_; }

  void bind(const std::string& name, const rtl::Value& value) override {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (sameParameterName(names_[i], name)) {
        values_[i] = value;
        return;
      }
    }
    throw rtl::DatabaseError("ORA-01036: illegal variable name/number");
  }

  void execute() override {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    SQLFreeStmt(stmt_, SQL_UNBIND);
    bound_.clear();
    std::vector<BoundValue> buffers;
    buffers.reserve(markers_.size());
    for (std::size_t m = 0; m < markers_.size(); ++m) {
      const std::size_t i = indexOf(markers_[m]);
      if (!values_[i]) throw rtl::DatabaseError("ORA-01008: not all variables bound");
      buffers.push_back(BoundValue::of(*values_[i]));
      BoundValue& b = buffers.back();
      check(SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(m + 1), SQL_PARAM_INPUT, b.cType, b.sqlType, b.size,
                             b.digits, b.buffer(), static_cast<SQLLEN>(b.text.size()), &b.indicator),
            SQL_HANDLE_STMT, stmt_);
    }
    check(SQLExecute(stmt_), SQL_HANDLE_STMT, stmt_);
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(stmt_, &count), SQL_HANDLE_STMT, stmt_);
    columns_.clear();
    std::vector<std::size_t> rooms;
    for (SQLSMALLINT c = 1; c <= count; ++c) {
      SQLCHAR name[256] = {};
      SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      check(SQLDescribeCol(stmt_, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable),
            SQL_HANDLE_STMT, stmt_);
      columns_.push_back(describeOdbcColumn(reinterpret_cast<char*>(name), type, size, digits));
      rooms.push_back(textRoom(columns_.back(), size));
    }
    row_.assign(columns_.size(), DriverValue{});
    texts_.assign(columns_.size(), std::string());
    if (mayBind_ && std::find(rooms.begin(), rooms.end(), 0) == rooms.end()) bindColumns(rooms);
  }

  bool isQuery() const override { return !columns_.empty(); }

  bool next() override {
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) return false;
    check(rc, SQL_HANDLE_STMT, stmt_);
    if (!bound_.empty()) {
      for (std::size_t i = 0; i < columns_.size(); ++i) take(i);
      return true;
    }
    // Columns in order, once each: what every driver allows SQLGetData.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      read(static_cast<SQLUSMALLINT>(i + 1), columns_[i], texts_[i], row_[i]);
    }
    return true;
  }

  const std::vector<ColumnDescription>& columns() const override { return columns_; }

  void value(int index, DriverValue& out) const override { out = row_[static_cast<std::size_t>(index)]; }

 private:
  std::size_t indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (sameParameterName(names_[i], name)) return i;
    return names_.size();
  }

  // A column that SQLFetch writes into buffers of the cursor's own.
  struct BoundColumn {
    std::vector<char> text;  // text and numbers as text: room for the longest value
    SQL_TIMESTAMP_STRUCT time{};
    SQLLEN indicator = 0;
  };

  static bool isDate(const ColumnDescription& c) {
    return c.kind == SourceKind::DateTime || c.kind == SourceKind::Timestamp;
  }

  static bool isNumber(const ColumnDescription& c) {
    return c.kind == SourceKind::Bcd || c.kind == SourceKind::FmtBcd || c.kind == SourceKind::Double ||
           c.kind == SourceKind::Single;
  }

  // The bytes a column's text may take with its terminating zero: four for
  // each character of its described size, a number's text at least 64; 0
  // when the size is unknown or beyond the 4000 of Oracle's longest text
  // (the statement's values are then read one by one, in pieces).
  static std::size_t textRoom(const ColumnDescription& c, SQLULEN size) {
    if (isDate(c)) return 1;  // a date has a fixed-size buffer
    if (size == 0 || size > 4000) return 0;
    return std::max<std::size_t>(4 * size, isNumber(c) ? 64 : 0) + 1;
  }

  // Binds every column to a buffer of its own, so that each SQLFetch
  // delivers the whole row in one call.
  void bindColumns(const std::vector<std::size_t>& rooms) {
    bound_ = std::vector<BoundColumn>(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      BoundColumn& b = bound_[i];
      const auto column = static_cast<SQLUSMALLINT>(i + 1);
      if (isDate(columns_[i])) {
        check(SQLBindCol(stmt_, column, SQL_C_TYPE_TIMESTAMP, &b.time, sizeof b.time, &b.indicator), SQL_HANDLE_STMT,
              stmt_);
      } else {
        b.text.resize(rooms[i]);
        check(SQLBindCol(stmt_, column, SQL_C_CHAR, b.text.data(), static_cast<SQLLEN>(b.text.size()), &b.indicator),
              SQL_HANDLE_STMT, stmt_);
      }
    }
  }

  // A number's text with the decimal point: a driver following the
  // session's numeric characters may write a decimal comma; numbers never
  // carry grouping here.
  static void withPoint(const ColumnDescription& description, char* text, std::size_t length) {
    if (isNumber(description)) std::replace(text, text + length, ',', '.');
  }

  // A date's value: its day count, a TIMESTAMP's fraction of the second
  // (nanoseconds) as a fraction of the day.
  static void setDate(const ColumnDescription& description, const SQL_TIMESTAMP_STRUCT& t, DriverValue& out) {
    out.kind = DriverValue::Kind::Date;
    out.real = rtl::makeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second).days;
    if (description.kind == SourceKind::Timestamp) out.real += static_cast<double>(t.fraction) / 1e9 / 86400.0;
  }

  // A bound column's value as the fetch left it; a text longer than the
  // column's described size, which the driver had to cut, is read again
  // whole.
  void take(std::size_t i) {
    const ColumnDescription& description = columns_[i];
    BoundColumn& b = bound_[i];
    DriverValue& out = row_[i];
    if (b.indicator == SQL_NULL_DATA) {
      out.kind = DriverValue::Kind::Null;
      return;
    }
    if (isDate(description)) {
      setDate(description, b.time, out);
      return;
    }
    // SQL_NO_TOTAL (negative) or a length that did not fit: cut short.
    if (b.indicator < 0 || static_cast<std::size_t>(b.indicator) >= b.text.size()) {
      read(static_cast<SQLUSMALLINT>(i + 1), description, texts_[i], out);
      return;
    }
    char* const text = b.text.data();
    const auto length = static_cast<std::size_t>(b.indicator);
    withPoint(description, text, length);
    out.kind = length == 0 ? DriverValue::Kind::Null : DriverValue::Kind::Text;
    out.text = std::string_view(text, length);
  }

  // Reads a column's value into `out`, its text into `text`.
  void read(SQLUSMALLINT column, const ColumnDescription& description, std::string& text, DriverValue& out) {
    if (isDate(description)) {
      SQL_TIMESTAMP_STRUCT t{};
      SQLLEN indicator = 0;
      check(SQLGetData(stmt_, column, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator), SQL_HANDLE_STMT, stmt_);
      if (indicator == SQL_NULL_DATA) {
        out.kind = DriverValue::Kind::Null;
        return;
      }
      setDate(description, t, out);
      return;
    }
    // Text, and numbers as text, in pieces until the whole value is read.
    text.clear();
    char piece[4096];
    for (;;) {
      SQLLEN indicator = 0;
      const SQLRETURN rc = SQLGetData(stmt_, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
      if (rc == SQL_NO_DATA) break;
      check(rc, SQL_HANDLE_STMT, stmt_);
      if (indicator == SQL_NULL_DATA) {
        out.kind = DriverValue::Kind::Null;
        return;
      }
      const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                        (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof piece));
      text.append(piece, more ? sizeof piece - 1 : std::strlen(piece));
      if (!more) break;
    }
    withPoint(description, text.data(), text.size());
    out.kind = text.empty() ? DriverValue::Kind::Null : DriverValue::Kind::Text;
    out.text = text;
  }

  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  std::vector<std::string> markers_;  // the name at each "?", in order
  std::vector<std::string> names_;    // distinct names, in order of first occurrence
  std::vector<std::optional<rtl::Value>> values_;  // by name, once bound
  std::vector<ColumnDescription> columns_;
  std::vector<DriverValue> row_;
  std::vector<std::string> texts_;  // the row's texts, which row_ views
  std::vector<BoundColumn> bound_;  // empty: the values are read with SQLGetData
  bool mayBind_ = false;
};

class OdbcSession : public DriverSession {
 public:
  explicit OdbcSession(const std::string& connectionString) {
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles_.env), SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    check(SQLSetEnvAttr(handles_.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, handles_.env);
    check(SQLAllocHandle(SQL_HANDLE_DBC, handles_.env, &handles_.dbc), SQL_HANDLE_ENV, handles_.env);
    std::string text = connectionString;
    SQLCHAR completed[1024];
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLDriverConnect(handles_.dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                          completed, sizeof completed, &length, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
      const Diagnostic d = diagnosticOf(SQL_HANDLE_DBC, handles_.dbc);
      // The driver manager finds no data source of that name: IM002 (none
      // defined), IM010 (a name longer than any data source may have),
      // IM012 (a name it cannot read as one, such as a path).
      const bool unresolved = d.state == "IM002" || d.state == "IM010" || d.state == "IM012";
      throw rtl::DatabaseError(unresolved ? kUnresolved : d.message);
    }
    handles_.connected = true;
  }

  std::unique_ptr<DriverCursor> prepare(const std::string& sql) override {
    return std::make_unique<OdbcCursor>(handles_.dbc, sql);
  }

 private:
  Handles handles_;
};

}  // namespace

std::unique_ptr<DriverSession> makeOdbcSession(const std::string& connectionString) {
  return std::make_unique<OdbcSession>(connectionString);
}

std::string odbcConnectionString(const ParamList& params) {
  std::string text = params.value("ODBC");
  if (text.empty()) text = "DSN=" + attributeValue(params.value("Database"));
  if (!text.empty() && text.back() != ';') text += ';';
  if (!namesAttribute(text, "UID")) text += "UID=" + attributeValue(params.value("User_Name")) + ";";
  if (!namesAttribute(text, "PWD")) text += "PWD=" + attributeValue(params.value("Password")) + ";";
  return text;
}

ColumnDescription describeOdbcColumn(const std::string& name, int sqlType, unsigned long columnSize,
                                     int decimalDigits) {
  const std::string size = std::to_string(columnSize);
  switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      if (columnSize == 0 || columnSize > 38) return describeOracleColumn(name, "NUMBER");
      return describeOracleColumn(name, "NUMBER(" + size + "," + std::to_string(decimalDigits) + ")");
    case SQL_DOUBLE:
    case SQL_FLOAT: return describeOracleColumn(name, "NUMBER");
    case SQL_REAL: return describeOracleColumn(name, "BINARY_FLOAT");
    case SQL_TINYINT: return describeOracleColumn(name, "NUMBER(3)");
    case SQL_SMALLINT: return describeOracleColumn(name, "NUMBER(5)");
    case SQL_INTEGER: return describeOracleColumn(name, "NUMBER(10)");
    case SQL_BIGINT: return describeOracleColumn(name, "NUMBER(19)");
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP: return describeOracleColumn(name, "DATE");
    case SQL_CHAR:
    case SQL_WCHAR: return describeOracleColumn(name, "CHAR(" + size + ")");
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return describeOracleColumn(name, "VARCHAR2(" + size + ")");
    default: return describeOracleColumn(name, "");
  }
}

}  // namespace data
