#include "platform/oradb/statements.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/oradb/dates.h"
#include "platform/oradb/errors.h"
#include "platform/oradb/numbers.h"
#include "platform/oradb/text.h"
#include "platform/rtl/numtext.h"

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

namespace {

// A result column's value in place, delivered as its type says: text as
// SQLite holds it, a number or an interval delivered as text written into
// `scratch`. Inlined into the statements' reading of their rows.
[[gnu::always_inline]] inline ValueView columnView(sqlite3_stmt* stmt, int i, const ResultColumn& column, char decimal,
                                                   std::string& scratch) {
  const ValueType type = column.type;
  ValueView v;
  const int storage = sqlite3_column_type(stmt, i);
  if (storage == SQLITE_NULL) return v;
  auto text = [&](std::string_view t) {
    v.kind = Value::Kind::Text;
    v.text = t;
    return v;
  };
  auto stored = [&] {
    const unsigned char* t = sqlite3_column_text(stmt, i);
    return std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
  };
  switch (type) {
    case ValueType::Date:
      if (storage == SQLITE_TEXT) return text(stored());
      v.kind = Value::Kind::Date;
      v.real = sqlite3_column_double(stmt, i);
      return v;
    case ValueType::Text:
      if (storage == SQLITE_INTEGER) {
        scratch.clear();
        rtl::numtext::appendInteger(scratch, sqlite3_column_int64(stmt, i));
        return text(scratch);
      }
      if (storage == SQLITE_FLOAT) {
        scratch = numbers::defaultText(sqlite3_column_double(stmt, i), decimal);
        return text(scratch);
      }
      return text(stored());
    case ValueType::Timestamp: {
      dates::Timestamp t;
      if (storage != SQLITE_TEXT || !dates::decodeTimestamp(stored(), t)) return text(stored());
      const long long seconds = t.nanos / dates::kNanosPerSecond;
      v.kind = Value::Kind::Timestamp;
      v.real = static_cast<double>(t.day) + static_cast<double>(seconds) / 86400.0;
      v.integer = t.nanos % dates::kNanosPerSecond;
      return v;
    }
    case ValueType::IntervalDS:
    case ValueType::IntervalYM: {
      if (storage != SQLITE_INTEGER) return text(stored());
      ColumnMeta meta;
      describeType(column.declaredType, meta);
      const long long n = sqlite3_column_int64(stmt, i);
      if (type == ValueType::IntervalYM) {
        scratch = dates::formatYearMonth(n, meta.valueType == type ? meta.precision : 9);
      } else {
        scratch = meta.valueType == type ? dates::formatDaySecond(n, meta.precision, meta.scale)
                                         : dates::formatDaySecond(n, 9, 9);
      }
      return text(scratch);
    }
    case ValueType::Number:
    case ValueType::Unknown:
      if (storage == SQLITE_INTEGER) {
        v.kind = Value::Kind::Integer;
        v.integer = sqlite3_column_int64(stmt, i);
        return v;
      }
      if (storage == SQLITE_FLOAT) {
        v.kind = Value::Kind::Real;
        v.real = numbers::snap(sqlite3_column_double(stmt, i));
        return v;
      }
      return text(stored());
  }
  return v;
}

}  // namespace

Value columnValue(sqlite3_stmt* stmt, int i, const ResultColumn& column, char decimal) {
  std::string scratch;
  const ValueView v = columnView(stmt, i, column, decimal, scratch);
  return {v.kind, v.integer, v.real, std::string(v.text)};
}

// The name SQLite gives a bind variable written :name in the translation.
std::string bindKey(const std::string& name) {
  std::string key = ":";
  for (char c : upperAscii(name)) key += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' ? c : '_';
  return key;
}


namespace {

// SQLite's report that a statement broke a foreign key, which names
// neither the key nor the side.
struct ForeignKeyFailure {};

// A query or DML statement running on a prepared SQLite statement.
class SqlStatement final : public Statement {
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
        try {
          changes_ = runAsOne(connection, stmt);
        } catch (const ForeignKeyFailure&) {
          throw brokenForeignKey(connection, stmt);
        } catch (const OraError& e) {
          // A DELETE finding a NOT NULL column null: a foreign key's ON
          // DELETE SET NULL updated a child row.
          if (e.code() != 1400 || entry_->translation.effect.kind != Effect::Kind::Delete) throw;
          const std::string message = e.what();
          throw OraError(1407, "ORA-01407: cannot update " + message.substr(message.find('(')) + " to NULL");
        }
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

  // Runs the statement, of one step or several; a statement of several
  // steps leaves nothing behind when one of them fails. Returns the rows
  // affected.
  std::int64_t runAsOne(sqlite3* connection, sqlite3_stmt* stmt) {
    if (entry_->translation.steps.empty()) return run(connection, stmt);
    execOn(connection, "SAVEPOINT oradb_statement");
    std::int64_t changes = 0;
    try {
      changes = run(connection, stmt);
    } catch (...) {
      sqlite3_exec(connection, "ROLLBACK TO oradb_statement; RELEASE oradb_statement", nullptr, nullptr, nullptr);
      throw;
    }
    execOn(connection, "RELEASE oradb_statement");
    return changes;
  }

  std::int64_t run(sqlite3* connection, sqlite3_stmt* stmt) {
    while (step(connection, stmt)) {
    }
    if (entry_->translation.steps.empty()) return sqlite3_changes64(connection);
    std::int64_t changes = 0;
    for (const Step& s : entry_->translation.steps) {
      // Prepared at each run: a step may read a table an earlier one creates.
      sqlite3_stmt* prepared = nullptr;
      const int rc = sqlite3_prepare_v2(connection, s.sql.c_str(), -1, &prepared, nullptr);
      std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(prepared, sqlite3_finalize);
      if (rc != SQLITE_OK) throw sqliteError(connection, rc);
      for (int i = 1; i <= sqlite3_bind_parameter_count(prepared); ++i) {
        const int index = sqlite3_bind_parameter_index(stmt_, sqlite3_bind_parameter_name(prepared, i));
        if (index > 0 && bound_[static_cast<std::size_t>(index)]) bindValue(prepared, i, *bound_[static_cast<std::size_t>(index)]);
      }
      while (step(connection, prepared)) {
      }
      if (s.counted) changes += sqlite3_changes64(connection);
    }
    return changes;
  }

  // A foreign key the statement broke, named: SQLite tells only that one
  // was. The statement runs again with the checks deferred to find the
  // rows that break it, and is undone.
  OraError brokenForeignKey(sqlite3* connection, sqlite3_stmt* stmt) {
    std::optional<OraError> error;
    execOn(connection, "SAVEPOINT oradb_diagnosis");
    try {
      execOn(connection, "PRAGMA defer_foreign_keys = ON");
      run(connection, stmt);
      error = foreignKeyViolation(connection, entry_->translation.effect);
    } catch (const OraError& e) {
      error = e;
    } catch (const ForeignKeyFailure&) {
      error = foreignKeyViolation(connection, entry_->translation.effect);
    }
    sqlite3_exec(connection, "ROLLBACK TO oradb_diagnosis; RELEASE oradb_diagnosis; PRAGMA defer_foreign_keys = OFF",
                 nullptr, nullptr, nullptr);
    return *error;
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

  void viewRow(std::vector<ValueView>& out) const override {
    const std::size_t count = columns_.size();
    out.resize(count);
    if (buffered_ || !onRow_) {
      for (std::size_t i = 0; i < count; ++i) out[i] = view(static_cast<int>(i));
      return;
    }
    // Each column a text of its own for the numbers it delivers as text.
    rowScratch_.resize(count);
    const std::vector<ResultColumn>& columns = entry_->translation.columns;
    const char decimal = core_->nls.decimalCharacter;
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = columnView(stmt_, static_cast<int>(i), columns[i], decimal, rowScratch_[i]);
    }
  }

  ValueView view(int index) const override {
    if (index < 0 || index >= columnCount()) throw oraError(1007, "variable not in select list");
    if (buffered_) {
      if (rowIndex_ < 0 || rowIndex_ >= static_cast<long>(buffer_.size())) return {};
      const Value& v = buffer_[static_cast<std::size_t>(rowIndex_)][static_cast<std::size_t>(index)];
      return {v.kind, v.integer, v.real, v.text};
    }
    if (!onRow_) return {};
    return columnView(stmt_, index, entry_->translation.columns[static_cast<std::size_t>(index)],
                      core_->nls.decimalCharacter, scratch_);
  }

  std::int64_t rowsAffected() const override { return changes_; }

  void endRows() { reset(); }

 private:
  int parameterIndex(const std::string& name) const {
    if (!native_) return sqlite3_bind_parameter_index(stmt_, bindKey(name).c_str());
    // Native SQL names its parameters as it likes: matched without regard
    // to case, past the prefix character (the names as described, one per
    // SQLite parameter in its order).
    const std::vector<std::string>& names = entry_->translation.parameterNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& n = names[i];
      if (n.size() != name.size()) continue;
      std::size_t k = 0;
      while (k < n.size() && upperAsciiChar(n[k]) == upperAsciiChar(name[k])) ++k;
      if (k == n.size()) return static_cast<int>(i) + 1;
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
    const bool foreignKey = sqlite3_extended_errcode(connection) == SQLITE_CONSTRAINT_FOREIGNKEY;
    sqlite3_reset(stmt);
    running_ = false;
    onRow_ = false;
    if (foreignKey) throw ForeignKeyFailure{};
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
  mutable std::string scratch_;  // the text of a number a view delivers as text
  mutable std::vector<std::string> rowScratch_;  // the same per column, for viewRow
};

// A statement the session runs itself: DDL, GRANT, SET ROLE, a PL/SQL block.
class CommandStatement final : public Statement {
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
  ValueView view(int) const override { throw oraError(1007, "variable not in select list"); }
  void viewRow(std::vector<ValueView>& out) const override { out.clear(); }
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

void endRows(Statement& statement) { static_cast<SqlStatement&>(statement).endRows(); }

std::unique_ptr<Statement> makeCommandStatement(std::vector<std::string> parameters, CommandBody body) {
  return std::make_unique<CommandStatement>(std::move(parameters), std::move(body));
}

}  // namespace oradb
