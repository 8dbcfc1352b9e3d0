// A one-off SQLite statement for the engine's own catalog queries.
#pragma once

#include <sqlite3.h>

#include <string>

#include "platform/oradb/core.h"

namespace oradb {

// A one-off SQLite statement, finalized on scope exit; errors are OraError.
class Query {
 public:
  // Prepares at once, so a bad statement throws from the constructor as the error sqliteError
  // builds from the result code.
  Query(sqlite3* db, const std::string& sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) throw sqliteError(db, rc);
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the
    // step.
    sqlite3_bind_text(stmt_, index, text.c_str(), -1, SQLITE_TRANSIENT);
    return *this;
  }
  Query& bind(int index, long long value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  // True while a row is ready for text, integer and isNull; false once the statement is done; any
  // other result throws.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw sqliteError(db_, rc);
  }
  // Rewinds for another run; sqlite3_reset keeps the bound values, so only changed parameters need
  // binding again.
  void reset() { sqlite3_reset(stmt_); }
  std::string text(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    // A NULL column reads as empty text here; isNull tells the two apart.
    return t == nullptr ? std::string() : reinterpret_cast<const char*>(t);
  }
  bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace oradb
