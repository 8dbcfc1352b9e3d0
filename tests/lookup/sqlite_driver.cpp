#include "tests/lookup/sqlite_driver.h"

#include <sqlite3.h>

#include <mutex>

#include "platform/data/data.h"

namespace testing_support {
namespace {

class SqliteCursor : public data::DriverCursor {
 public:
  SqliteCursor(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
      throw rtl::DatabaseError(sqlite3_errmsg(db));
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt_); ++i)
      if (const char* name = sqlite3_bind_parameter_name(stmt_, i)) names_.emplace_back(name + 1);
    for (int i = 0; i < sqlite3_column_count(stmt_); ++i) columns_.push_back({sqlite3_column_name(stmt_, i)});
  }
  ~SqliteCursor() override { sqlite3_finalize(stmt_); }

  const std::vector<std::string>& parameterNames() const override { return names_; }

  void bind(const std::string& name, const rtl::Value& value) override {
    const int index = sqlite3_bind_parameter_index(stmt_, (":" + name).c_str());
    if (index == 0) return;
    switch (value.kind) {
      case rtl::ValueKind::Null: sqlite3_bind_null(stmt_, index); break;
      case rtl::ValueKind::Int32: sqlite3_bind_int64(stmt_, index, value.integer); break;
      case rtl::ValueKind::Double: sqlite3_bind_double(stmt_, index, value.real); break;
      case rtl::ValueKind::Timestamp: sqlite3_bind_double(stmt_, index, value.date.days); break;
      default: sqlite3_bind_text(stmt_, index, value.text.c_str(), -1, SQLITE_TRANSIENT); break;
    }
  }

  void execute() override {
    sqlite3_reset(stmt_);
    if (!isQuery()) step();
  }

  bool isQuery() const override { return !columns_.empty(); }

  bool next() override { return step(); }

  const std::vector<data::ColumnDescription>& columns() const override { return columns_; }

  void value(int index, data::DriverValue& out) const override {
    out = {};
    switch (sqlite3_column_type(stmt_, index)) {
      case SQLITE_INTEGER:
        out.kind = data::DriverValue::Kind::Integer;
        out.integer = sqlite3_column_int64(stmt_, index);
        break;
      case SQLITE_FLOAT:
        out.kind = data::DriverValue::Kind::Real;
        out.real = sqlite3_column_double(stmt_, index);
        break;
      case SQLITE_NULL: break;
      default:
        out.kind = data::DriverValue::Kind::Text;
        out.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        break;
    }
  }

 private:
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw rtl::DatabaseError(sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<std::string> names_;
  std::vector<data::ColumnDescription> columns_;
};

class SqliteSession : public data::DriverSession {
 public:
  explicit SqliteSession(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw rtl::DatabaseError(sqlite3_errmsg(db_));
    sqlite3_exec(db_, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
  }
  ~SqliteSession() override { sqlite3_close(db_); }

  std::unique_ptr<data::DriverCursor> prepare(const std::string& sql) override {
    return std::make_unique<SqliteCursor>(db_, sql);
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

void registerSqliteDriver() {
  static std::once_flag once;
  std::call_once(once, [] {
    data::registerDriver("TestSQLite", [](const data::ParamList& params) -> std::unique_ptr<data::DriverSession> {
      return std::make_unique<SqliteSession>(params.value("Database"));
    });
  });
}

}  // namespace testing_support
