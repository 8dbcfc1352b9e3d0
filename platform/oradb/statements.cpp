#include "platform/oradb/statements.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/oradb/dates.h"
#include "platform/oradb/errors.h"
#include "platform/oradb/numbers.h"
#include "platform/oradb/text.h"

namespace oradb {

using detail::fail;
using detail::oraError;
using detail::upperAscii;
using detail::upperAsciiChar;

void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: sqlite3_bind_null(stmt, index); break;
    case Value::Kind::Integer: sqlite3_bind_int64(stmt, index, v.integer); break;
    case Value::Kind::Real: sqlite3_bind_double(stmt, index, v.real); break;
    case Value::Kind::Date: sqlite3_bind_double(stmt, index, dates::wholeSeconds(v.real)); break;
    case Value::Kind::Timestamp: {
      const dates::Timestamp day = dates::timestampOfDate(dates::wholeSeconds(v.real));
      const std::string text = dates::encodeTimestamp(dates::moved(day, v.integer % dates::kNanosPerSecond));
      sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
    case Value::Kind::Text:
      // The empty text is null in Oracle.
      if (v.text.empty()) {
        sqlite3_bind_null(stmt, index);
      } else {
        sqlite3_bind_text(stmt, index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      }
      break;
  }
}

Value columnValue(sqlite3_stmt* stmt, int i, const ResultColumn& column, char decimal) {
  const ValueType type = column.type;
  const int storage = sqlite3_column_type(stmt, i);
  if (storage == SQLITE_NULL) return Value::null();
  auto text = [&] {
    const unsigned char* t = sqlite3_column_text(stmt, i);
    return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
  };
  switch (type) {
    case ValueType::Date:
      if (storage != SQLITE_TEXT) return Value::ofDate(sqlite3_column_double(stmt, i));
      return Value::ofText(text());
    case ValueType::Text:
      if (storage == SQLITE_INTEGER) return Value::ofText(std::to_string(sqlite3_column_int64(stmt, i)));
      if (storage == SQLITE_FLOAT) return Value::ofText(numbers::defaultText(sqlite3_column_double(stmt, i), decimal));
      return Value::ofText(text());
    case ValueType::Timestamp: {
      dates::Timestamp t;
      if (storage != SQLITE_TEXT || !dates::decodeTimestamp(text(), t)) return Value::ofText(text());
      const long long seconds = t.nanos / dates::kNanosPerSecond;
      return Value::ofTimestamp(static_cast<double>(t.day) + static_cast<double>(seconds) / 86400.0,
                                t.nanos % dates::kNanosPerSecond);
    }
    case ValueType::IntervalDS:
    case ValueType::IntervalYM: {
      if (storage != SQLITE_INTEGER) return Value::ofText(text());
      ColumnMeta meta;
      describeType(column.declaredType, meta);
      const long long v = sqlite3_column_int64(stmt, i);
      if (type == ValueType::IntervalYM) return Value::ofText(dates::formatYearMonth(v, meta.valueType == type ? meta.precision : 9));
      return Value::ofText(meta.valueType == type ? dates::formatDaySecond(v, meta.precision, meta.scale)
                                                  : dates::formatDaySecond(v, 9, 9));
    }
    case ValueType::Number:
    case ValueType::Unknown:
      if (storage == SQLITE_INTEGER) return Value::ofInteger(sqlite3_column_int64(stmt, i));
      if (storage == SQLITE_FLOAT) return Value::ofReal(numbers::snap(sqlite3_column_double(stmt, i)));
      return Value::ofText(text());
  }
  return Value::null();
}

// The name SQLite gives a bind variable written :name in the translation.
std::string bindKey(const std::string& name) {
  std::string key = ":";
  for (char c : upperAscii(name)) key += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' ? c : '_';
  return key;
}


namespace {

// A query or DML statement running on a prepared SQLite statement.
class SqlStatement : public Statement {
 public:
  SqlStatement(std::shared_ptr<Core> core, std::shared_ptr<CachedStatement> entry, sqlite3_stmt* stmt, bool native)
      : core_(std::move(core)), entry_(std::move(entry)), stmt_(stmt), native_(native),
        bound_(static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt)) + 1) {
    for (const ResultColumn& c : entry_->translation.columns) columns_.push_back({c.name, c.declaredType});
  }
  ~SqlStatement() override { core_->release(entry_, stmt_); }

  const std::vector<std::string>& parameterNames() const override { return entry_->translation.parameterNames; }

  void bind(const std::string& name, const Value& value) override {
    const int index = parameterIndex(name);
    if (index == 0) fail(1036, "illegal variable name/number");
    if (running_) reset();
    bindValue(stmt_, index, value);
    bound_[static_cast<std::size_t>(index)] = value;
  }

  void execute() override {
    if (!native_ && std::any_of(bound_.begin() + 1, bound_.end(), [](const auto& v) { return !v; })) {
      fail(1008, "not all variables bound");
    }
    reset();
    const Translation& t = entry_->translation;
    if (t.isQuery && !t.usesSequence) {
      pending_ = step();
      running_ = pending_;  // a query without rows is done at once
      return;
    }
    // A statement that writes commits on its own, unless the session is
    // inside an explicit transaction. BEGIN IMMEDIATE takes the write lock
    // (waiting for other processes) before anything is read.
    const bool own = !core_->explicitTransaction && !native_;
    if (own && core_->mainIsReading()) {
      // The open query holds a snapshot, and SQLite never waits to turn a
      // reading connection into a writing one: when another process holds
      // the write lock, or has written since the snapshot, the second
      // connection writes instead, and its BEGIN IMMEDIATE waits as long as
      // the busy timeout allows, as Oracle's insert waits for its turn.
      const int begin = sqlite3_exec(core_->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if (begin == SQLITE_OK) return write(core_->db, stmt_, own, true);
      if ((sqlite3_extended_errcode(core_->db) & 0xFF) != SQLITE_BUSY) throw sqliteError(core_->db, begin);
      sqlite3* writer = core_->writer();
      sqlite3_stmt* stmt = nullptr;
      const int rc = sqlite3_prepare_v2(writer, entry_->translation.sql.c_str(), -1, &stmt, nullptr);
      if (rc != SQLITE_OK) throw sqliteError(writer, rc);
      std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
      for (std::size_t index = 1; index < bound_.size(); ++index) {
        if (bound_[index]) bindValue(stmt, static_cast<int>(index), *bound_[index]);
      }
      write(writer, stmt, own, false);
    } else {
      write(core_->db, stmt_, own, false);
    }
  }

  // Runs a statement that writes on `connection`, keeping a query's rows.
  void write(sqlite3* connection, sqlite3_stmt* stmt, bool own, bool begun) {
    if (own && !begun) execOn(connection, "BEGIN IMMEDIATE");
    core_->running = connection;
    try {
      if (entry_->translation.isQuery) {
        while (step(connection, stmt)) {
          std::vector<Value> row;
          for (int i = 0; i < columnCount(); ++i) row.push_back(valueOf(stmt, i));
          buffer_.push_back(std::move(row));
        }
        buffered_ = true;
      } else {
        while (step(connection, stmt)) {
        }
        changes_ = sqlite3_changes64(connection);
      }
      sqlite3_reset(stmt);
    } catch (...) {
      core_->running = nullptr;
      // SQLite has undone the failed statement's changes already; ending the
      // transaction with COMMIT leaves other open queries of the session alone.
      if (own && sqlite3_get_autocommit(connection) == 0) sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
      throw;
    }
    core_->running = nullptr;
    if (own) execOn(connection, "COMMIT");
  }

  static void execOn(sqlite3* connection, const char* sql) {
    const int rc = sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw sqliteError(connection, rc);
  }

  bool isQuery() const override { return entry_->translation.isQuery; }

  bool next() override {
    if (buffered_) {
      if (rowIndex_ + 1 < static_cast<long>(buffer_.size())) {
        ++rowIndex_;
        return true;
      }
      rowIndex_ = static_cast<long>(buffer_.size());
      return false;
    }
    if (!running_) return false;
    if (pending_) {
      pending_ = false;
      onRow_ = true;
      return true;
    }
    onRow_ = step();
    running_ = onRow_;  // past the last row the query stays done: stepping again would start it over
    return onRow_;
  }

  int columnCount() const override { return static_cast<int>(columns_.size()); }
  const ColumnInfo& column(int index) const override { return columns_.at(static_cast<std::size_t>(index)); }

  Value value(int index) const override {
    if (index < 0 || index >= columnCount()) throw oraError(1007, "variable not in select list");
    if (buffered_) {
      if (rowIndex_ < 0 || rowIndex_ >= static_cast<long>(buffer_.size())) return Value::null();
      return buffer_[static_cast<std::size_t>(rowIndex_)][static_cast<std::size_t>(index)];
    }
    if (!onRow_) return Value::null();
    return current(index);
  }

  std::int64_t rowsAffected() const override { return changes_; }

 private:
  int parameterIndex(const std::string& name) const {
    if (!native_) return sqlite3_bind_parameter_index(stmt_, bindKey(name).c_str());
    // Native SQL names its parameters as it likes: matched without regard
    // to case, past the prefix character.
    auto sameName = [&](const char* n) {
      std::size_t i = 0;
      for (; i < name.size() && n[i] != '\0'; ++i) {
        if (upperAsciiChar(n[i]) != upperAsciiChar(name[i])) return false;
      }
      return i == name.size() && n[i] == '\0';
    };
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt_); ++i) {
      const char* n = sqlite3_bind_parameter_name(stmt_, i);
      if (n != nullptr && sameName(n + 1)) return i;
    }
    return 0;
  }

  Value current(int index) const { return valueOf(stmt_, index); }

  Value valueOf(sqlite3_stmt* stmt, int index) const {
    return columnValue(stmt, index, entry_->translation.columns[static_cast<std::size_t>(index)],
                       core_->nls.decimalCharacter);
  }

  bool step() { return step(core_->db, stmt_); }

  // One step; true on a row. Errors come in Oracle's words.
  bool step(sqlite3* connection, sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
      sqlite3_reset(stmt);  // ends the statement's read transaction
      return false;
    }
    OraError error = sqliteError(connection, rc);
    sqlite3_reset(stmt);
    running_ = false;
    onRow_ = false;
    throw error;
  }

  void reset() {
    sqlite3_reset(stmt_);
    running_ = pending_ = onRow_ = buffered_ = false;
    buffer_.clear();
    rowIndex_ = -1;
    changes_ = 0;
  }

  std::shared_ptr<Core> core_;
  std::shared_ptr<CachedStatement> entry_;
  sqlite3_stmt* stmt_;
  bool native_;
  std::vector<ColumnInfo> columns_;
  std::vector<std::optional<Value>> bound_;  // by SQLite's parameter index, from 1
  bool running_ = false;
  bool pending_ = false;
  bool onRow_ = false;
  bool buffered_ = false;
  std::vector<std::vector<Value>> buffer_;
  long rowIndex_ = -1;
  std::int64_t changes_ = 0;
};

// A statement the session runs itself: DDL, GRANT, SET ROLE, a PL/SQL block.
class CommandStatement : public Statement {
 public:
  CommandStatement(std::vector<std::string> parameters, CommandBody body)
      : parameters_(std::move(parameters)), body_(std::move(body)) {}

  const std::vector<std::string>& parameterNames() const override { return parameters_; }
  void bind(const std::string& name, const Value& value) override {
    const std::string key = upperAscii(name);
    bool known = false;
    for (const std::string& p : parameters_) known = known || upperAscii(p) == key;
    if (!known) fail(1036, "illegal variable name/number");
    binds_[key] = value;
  }
  void execute() override {
    if (binds_.size() < parameters_.size()) fail(1008, "not all variables bound");
    body_(binds_);
  }
  bool isQuery() const override { return false; }
  bool next() override { return false; }
  int columnCount() const override { return 0; }
  const ColumnInfo& column(int) const override { throw oraError(1007, "variable not in select list"); }
  Value value(int) const override { throw oraError(1007, "variable not in select list"); }
  std::int64_t rowsAffected() const override { return 0; }

 private:
  std::vector<std::string> parameters_;
  CommandBody body_;
  std::map<std::string, Value> binds_;
};

}  // namespace

std::unique_ptr<Statement> makeSqlStatement(std::shared_ptr<Core> core, std::shared_ptr<CachedStatement> entry,
                                            sqlite3_stmt* stmt, bool native) {
  return std::make_unique<SqlStatement>(std::move(core), std::move(entry), stmt, native);
}

std::unique_ptr<Statement> makeCommandStatement(std::vector<std::string> parameters, CommandBody body) {
  return std::make_unique<CommandStatement>(std::move(parameters), std::move(body));
}

}  // namespace oradb
