#include "platform/odbc/handles.h"

#include <set>

namespace odbc {
namespace {

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

std::set<const void*>& registry() {
  static std::set<const void*> handles;
  return handles;
}

class RowsCursor : public Cursor {
 public:
  RowsCursor(std::vector<ColumnDescription> columns, std::vector<std::vector<oradb::Value>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}
  const std::vector<ColumnDescription>& columns() const override { return columns_; }
  bool next() override {
    if (next_ >= rows_.size()) return false;
    current_ = next_++;
    return true;
  }
  oradb::ValueView view(int index) const override {
    const oradb::Value& v = rows_.at(current_).at(static_cast<std::size_t>(index));
    return {v.kind, v.integer, v.real, v.text};
  }

 private:
  std::vector<ColumnDescription> columns_;
  std::vector<std::vector<oradb::Value>> rows_;
  std::size_t next_ = 0;
  std::size_t current_ = 0;
};

}  // namespace

Handle* findHandle(SQLHANDLE handle, SQLSMALLINT type) {
  std::lock_guard<std::mutex> lock(registryMutex());
  if (handle == nullptr || registry().count(handle) == 0) return nullptr;
  Handle* h = static_cast<Handle*>(handle);
  return h->type == type ? h : nullptr;
}

void registerHandle(Handle* handle) {
  std::lock_guard<std::mutex> lock(registryMutex());
  registry().insert(handle);
}

void unregisterHandle(Handle* handle) {
  std::lock_guard<std::mutex> lock(registryMutex());
  registry().erase(handle);
}

std::unique_ptr<Cursor> rowsCursor(std::vector<ColumnDescription> columns,
                                   std::vector<std::vector<oradb::Value>> rows) {
  return std::make_unique<RowsCursor>(std::move(columns), std::move(rows));
}

// --- Connection ----------------------------------------------------------------

std::string Connection::connect(ConnectAttributes attributes) {
  if (connected()) throw DriverError("08002", "Connection name in use");
  addDataSourceEntries(attributes);
  const std::string database = attributes["DBQ"];
  const std::string user = attributes["UID"];
  session_ = oradb::Session::logon(database, user, attributes["PWD"]);
  dataSource_ = attributes.count("DSN") != 0 ? attributes["DSN"] : std::string();
  database_ = database;
  user_ = user;
  inTransaction_ = false;
  return connectString(attributes);
}

void Connection::disconnect() {
  if (inTransaction_) throw DriverError("25000", "Invalid transaction state: commit or roll back first");
  while (!statements.empty()) {
    Statement* s = statements.back();
    statements.pop_back();
    unregisterHandle(s);
    delete s;
  }
  session_.reset();
}

oradb::Session& Connection::session() {
  if (!session_) throw DriverError("08003", "Connection not open");
  return *session_;
}

void Connection::setAutocommit(bool on) {
  if (on && inTransaction_) endTransaction(true);
  autocommit_ = on;
}

void Connection::beforeExecute(StatementKind kind) {
  const bool writes = kind == StatementKind::Insert || kind == StatementKind::Update || kind == StatementKind::Block;
  if (autocommit_ || inTransaction_ || !writes) return;
  session().begin();
  inTransaction_ = true;
}

void Connection::afterExecute(StatementKind kind) {
  if (kind == StatementKind::Transaction) inTransaction_ = false;
}

void Connection::endTransaction(bool commit) {
  if (!inTransaction_) return;
  if (commit) {
    session().commit();
  } else {
    session().rollback();
  }
  inTransaction_ = false;
}

}  // namespace odbc
