#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/oradb/core.h"

#include "platform/oradb/errors.h"
#include "platform/oradb/routines.h"
#include "platform/oradb/sqlite_query.h"
#include "platform/oradb/statements.h"
#include "platform/oradb/text.h"

namespace oradb {

using detail::fail;
using detail::oraError;

namespace {

// The schema of unqualified names in the owner's session.
const char* const kOwnerSchema = "SYSTEM";

// The name of the unique constraint or index on `table` over `columns`.
std::string uniqueConstraintName(sqlite3* db, const std::string& table, const std::vector<std::string>& columns) {
  try {
    Query indexes(db, "SELECT name, origin FROM pragma_index_list(?1) WHERE \"unique\" = 1");
    indexes.bind(1, table);
    while (indexes.step()) {
      Query info(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
      info.bind(1, indexes.text(0));
      std::vector<std::string> indexColumns;
      while (info.step()) indexColumns.push_back(info.text(0));
      if (indexColumns != columns) continue;
      if (indexes.text(1) != "pk") return indexes.text(0);
      Query pk(db, "SELECT name FROM oradb_constraint WHERE table_name = ?1");
      pk.bind(1, table);
      if (pk.step()) return pk.text(0);
    }
  } catch (const OraError&) {
    // Fall through to the table's name.
  }
  return table;
}

}  // namespace

const char* const kConstraintCatalog =
    "CREATE TABLE IF NOT EXISTS oradb_table_constraint (name TEXT PRIMARY KEY, table_name TEXT NOT NULL, "
    "kind TEXT NOT NULL, columns TEXT NOT NULL, parent TEXT)";

OraError foreignKeyViolation(sqlite3* db, const Effect& effect) {
  Query broken(db, "SELECT \"table\", fkid FROM pragma_foreign_key_check LIMIT 1");
  if (!broken.step()) return oraError(600, "internal error code, arguments: [foreign key], [no broken row found]");
  const std::string table = broken.text(0);
  std::vector<std::string> columns;
  Query key(db, "SELECT \"from\" FROM pragma_foreign_key_list(?1) WHERE id = ?2 ORDER BY seq");
  key.bind(1, table).bind(2, static_cast<long long>(broken.integer(1)));
  while (key.step()) columns.push_back(key.text(0));
  Query named(db, "SELECT name FROM oradb_table_constraint WHERE table_name = ?1 AND kind = 'R' AND columns = ?2");
  named.bind(1, table).bind(2, detail::join(columns, ","));
  const std::string name = named.step() ? named.text(0) : table;
  bool childWritten = effect.kind == Effect::Kind::Insert;
  if (effect.kind == Effect::Kind::Update && effect.table == table) {
    for (const std::string& c : columns) {
      childWritten = childWritten || std::find(effect.updatedColumns.begin(), effect.updatedColumns.end(), c) !=
                                         effect.updatedColumns.end();
    }
  }
  if (childWritten) return oraError(2291, "integrity constraint (" + name + ") violated - parent key not found");
  return oraError(2292, "integrity constraint (" + name + ") violated - child record found");
}

OraError unusableFile(const std::string& path, bool damaged) {
  return OraError(1122, "ORA-01122: database file 1 failed verification check\nORA-01110: data file 1: '" + path +
                            "'\n" +
                            (damaged ? "ORA-01210: data file header is media corrupt"
                                     : "ORA-01206: file is not part of this database - wrong database id"));
}

OraError unwritableFile(const std::string& path, const std::string& folder, int error) {
  const std::string head = "ORA-01157: cannot identify/lock data file 1 - see DBWR trace file\nORA-01110: data file 1: '" +
                           path + "'\n";
  const std::string reason = std::strerror(error);
  if (folder.empty())
    return OraError(1157, head + "ORA-27041: unable to open file: the file cannot be read and written by this user (" +
                              reason + ")");
  return OraError(1157, head + "ORA-27040: file create error, unable to create file: the folder '" + folder +
                            "' cannot be written by this user (" + reason +
                            "); the database keeps its journal files beside its file");
}

OraError sqliteError(sqlite3* db, int rc) {
  const std::string message = sqlite3_errmsg(db);
  const int extended = sqlite3_extended_errcode(db);
  if ((extended & 0xFF) == SQLITE_CORRUPT || (extended & 0xFF) == SQLITE_NOTADB) {
    const char* path = sqlite3_db_filename(db, "main");
    return unusableFile(path != nullptr ? path : "", true);
  }
  if (message.rfind("ORA-", 0) == 0 || message.rfind("PLS-", 0) == 0) {
    return OraError(std::atoi(message.c_str() + 4), message);
  }
  const std::string failed = " constraint failed: ";
  const std::size_t at = message.find(failed);
  if (extended == SQLITE_CONSTRAINT_CHECK && at != std::string::npos) {
    return oraError(2290, "check constraint (" + message.substr(at + failed.size()) + ") violated");
  }
  // A unique key of several columns: "UNIQUE constraint failed: index 'S.NAME'".
  const std::string index = "index '";
  if (extended == SQLITE_CONSTRAINT_UNIQUE && at != std::string::npos &&
      message.compare(at + failed.size(), index.size(), index) == 0) {
    const std::size_t begin = at + failed.size() + index.size();
    return oraError(1, "unique constraint (" + message.substr(begin, message.rfind('\'') - begin) + ") violated");
  }
  if ((extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE) && at != std::string::npos) {
    // "UNIQUE constraint failed: S.T.A, S.T.B"
    std::vector<std::string> columns;
    std::string table;
    std::string list = message.substr(at + failed.size());
    for (std::size_t start = 0; start <= list.size();) {
      std::size_t end = list.find(", ", start);
      if (end == std::string::npos) end = list.size();
      const std::string item = list.substr(start, end - start);
      table = item.substr(0, item.rfind('.'));
      columns.push_back(item.substr(item.rfind('.') + 1));
      start = end + 2;
    }
    return oraError(1, "unique constraint (" + uniqueConstraintName(db, table, columns) + ") violated");
  }
  if (extended == SQLITE_CONSTRAINT_NOTNULL && at != std::string::npos) {
    return oraError(1400, "cannot insert NULL into (" + detail::quotedName(message.substr(at + failed.size())) + ")");
  }
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || (extended & 0xFF) == SQLITE_BUSY) {
    return oraError(54, "resource busy and acquire with NOWAIT specified or timeout expired");
  }
  if (message.find("misuse of aggregate") != std::string::npos ||
      message.find("aggregate functions are not allowed") != std::string::npos) {
    return oraError(934, "group function is not allowed here");
  }
  // SQLite's fixed limits, which its build sets and a connection cannot
  // raise, in Oracle's words and naming the limit.
  if (message.rfind("too many arguments on function", 0) == 0) return oraError(939, "too many arguments for function");
  if (message.rfind("too many columns", 0) == 0) {
    return oraError(1792, "maximum number of columns in a table or view is 1000");
  }
  if (message == "too many terms in compound SELECT") {
    return oraError(3001, "unimplemented feature: a compound query of more than 500 queries");
  }
  if (message.rfind("at most 64 tables in a join", 0) == 0) {
    return oraError(3001, "unimplemented feature: a join of more than 64 tables");
  }
  if (message.rfind("too many references to", 0) == 0) {
    return oraError(3001, "unimplemented feature: a table read more than 65535 times in one statement");
  }
  if ((extended & 0xFF) == SQLITE_NOMEM) return oraError(4030, "out of process memory");
  if ((extended & 0xFF) == SQLITE_TOOBIG) return oraError(1489, "result of string concatenation is too long");
  if (message == "parser stack overflow" || message.rfind("Expression tree is too large", 0) == 0) {
    // The generated SQL nests deeper than SQLite's parser takes.
    return oraError(3001, "unimplemented feature: statement nested deeper than the engine can run");
  }
  return oraError(600, "internal error code, arguments: [sqlite " + std::to_string(extended) + "], [" + message + "]");
}

void configureLibrary() {
  static const bool configured = [] {
    // No memory statistics: SQLite otherwise takes a process-wide lock
    // around every allocation and release to count them, a few percent of
    // the export's time, and the engine reads no statistics.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

void configureConnection(sqlite3* connection) {
  sqlite3_extended_result_codes(connection, 1);
  sqlite3_busy_timeout(connection, 30000);
  // A page cache of 8 MiB: the export's joins revisit the same index pages
  // for every invoice item, and the default cache sends them back to the
  // file system for each visit.
  sqlite3_exec(connection, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
  // Sorts and groupings too large for SQLite's in-memory sorter stay in
  // memory instead of spilling to temporary files: the export's larger
  // periods otherwise write and reread every company's sort through the
  // file system.
  sqlite3_exec(connection, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  // Foreign keys declared in CREATE TABLE, checked at the end of each
  // statement as Oracle checks them.
  sqlite3_exec(connection, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
}

Core::~Core() {
  keptNatives_.clear();  // their statements go back to the caches below
  for (auto& [sql, entry] : statements_) {
    for (sqlite3_stmt* s : entry->idle) sqlite3_finalize(s);
    entry->idle.clear();
  }
  sqlite3_close_v2(writer_);
  sqlite3_close_v2(db);
}

sqlite3* Core::writer() {
  if (writer_ != nullptr) return writer_;
  configureLibrary();
  if (sqlite3_open_v2(path.c_str(), &writer_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    OraError error = sqliteError(writer_, SQLITE_CANTOPEN);
    sqlite3_close_v2(writer_);
    writer_ = nullptr;
    throw error;
  }
  configureConnection(writer_);
  sqlite3_exec(writer_, "PRAGMA synchronous = NORMAL; PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
  registerBuiltinFunctions(*this, writer_);
  for (const std::string& name : createdRoutines_) createRoutineFunction(*this, *findRoutine(name), writer_);
  return writer_;
}

bool Core::mainIsReading() const {
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s != nullptr; s = sqlite3_next_stmt(db, s)) {
    if (sqlite3_stmt_busy(s) != 0 && sqlite3_stmt_readonly(s) != 0) return true;
  }
  return false;
}

void Core::exec(const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  sqlite3_free(error);
  if (rc != SQLITE_OK) throw sqliteError(db, rc);
}

std::shared_ptr<const TableMeta> Core::table(const std::string& qualifiedName) {
  if (auto it = tables_.find(qualifiedName); it != tables_.end()) return it->second;
  auto meta = std::make_shared<TableMeta>();
  meta->name = qualifiedName;
  Query columns(db, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1) ORDER BY cid");
  columns.bind(1, qualifiedName);
  while (columns.step()) {
    ColumnMeta c;
    c.name = columns.text(0);
    describeType(columns.text(1), c);
    c.notNull = columns.text(2) == "1";
    meta->columns.push_back(c);
  }
  if (meta->columns.empty()) {
    Query view(db, "SELECT text FROM oradb_view WHERE name = ?1");
    view.bind(1, qualifiedName);
    if (!view.step()) return nullptr;
    meta->isView = true;
    meta->viewText = view.text(0);
  }
  tables_[qualifiedName] = meta;
  return meta;
}

bool Core::sequenceExists(const std::string& qualifiedName) {
  Query q(db, "SELECT 1 FROM oradb_sequence WHERE name = ?1");
  q.bind(1, qualifiedName);
  return q.step();
}

bool Core::mayAccess(const std::string& qualifiedName, const std::string& privilege) {
  if (isOwner) return true;
  std::vector<std::string> grantees{user, "PUBLIC"};
  grantees.insert(grantees.end(), enabledRoles.begin(), enabledRoles.end());
  Query q(db, "SELECT 1 FROM oradb_privilege WHERE grantee = ?1 AND object = ?2 AND privilege IN (?3, 'ALL')");
  for (const std::string& grantee : grantees) {
    q.bind(1, grantee).bind(2, qualifiedName).bind(3, privilege);
    if (q.step()) return true;
    q.reset();
  }
  return false;
}

const Routine* Core::routine(const std::string& qualifiedName) {
  const Routine* r = findRoutine(qualifiedName);
  if (r != nullptr && !r->isProcedure && createdRoutines_.insert(r->name).second) {
    createRoutineFunction(*this, *r, db);
    if (writer_ != nullptr) createRoutineFunction(*this, *r, writer_);
  }
  return r;
}

std::string Core::currentSchema() { return isOwner ? kOwnerSchema : user; }
std::string Core::userName() { return isOwner ? kOwnerSchema : user; }

Session& Core::session() {
  if (owningSession == nullptr) throw oraError(1012, "not logged on");
  return *owningSession;
}

std::int64_t Core::nextValue(const std::string& sequence) {
  Query q(running != nullptr ? running : db,
          "UPDATE oradb_sequence SET next_value = next_value + increment WHERE name = ?1 "
          "RETURNING next_value - increment, max_value");
  q.bind(1, sequence);
  if (!q.step()) fail(2289, "sequence does not exist");
  const long long value = q.integer(0);
  if (!q.isNull(1) && value > q.integer(1)) {
    fail(8004, "sequence " + sequence.substr(sequence.find('.') + 1) +
                   ".NEXTVAL exceeds MAXVALUE and cannot be instantiated");
  }
  while (q.step()) {
  }
  currentValues[sequence] = value;
  return value;
}

void Core::invalidate() {
  ++generation_;
  for (auto& [sql, entry] : statements_) {
    for (sqlite3_stmt* s : entry->idle) sqlite3_finalize(s);
    entry->idle.clear();
  }
  statements_.clear();
  tables_.clear();
}

std::shared_ptr<CachedStatement> Core::cached(const std::string& sql) {
  auto it = statements_.find(sql);
  return it == statements_.end() ? nullptr : it->second;
}

void Core::remember(const std::string& sql, std::shared_ptr<CachedStatement> entry) {
  // Distinct texts are few in the export, but a lookup dialog makes one per
  // search: keep the cache bounded.
  constexpr std::size_t kMaximumStatements = 256;
  if (statements_.size() >= kMaximumStatements) invalidate();
  entry->generation = generation_;
  statements_[sql] = std::move(entry);
}

sqlite3_stmt* Core::prepareSqlite(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    OraError error = sqliteError(db, rc);
    sqlite3_finalize(stmt);
    throw error;
  }
  return stmt;
}

std::shared_ptr<CachedStatement> Core::native(const std::string& sqliteSql) {
  const std::string key = std::string("\x01native:") + sqliteSql;
  if (auto entry = cached(key)) return entry;
  auto entry = std::make_shared<CachedStatement>();
  sqlite3_stmt* stmt = prepareSqlite(sqliteSql);
  Translation& t = entry->translation;
  t.sql = sqliteSql;
  t.isQuery = sqlite3_column_count(stmt) > 0;
  for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
    const char* n = sqlite3_bind_parameter_name(stmt, i);
    t.parameterNames.push_back(n == nullptr ? std::to_string(i) : n + 1);
  }
  for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
    const char* type = sqlite3_column_decltype(stmt, i);
    ColumnMeta meta;
    describeType(type == nullptr ? "" : type, meta);
    t.columns.push_back({sqlite3_column_name(stmt, i), meta.type, meta.valueType});
  }
  entry->idle.push_back(stmt);
  remember(key, entry);
  return entry;
}

Core::KeptNative& Core::keptNative(std::string_view sqliteSql) {
  for (const std::unique_ptr<KeptNative>& k : keptNatives_) {
    if (k->sql == sqliteSql) return *k;
  }
  auto kept = std::make_unique<KeptNative>();
  kept->sql = sqliteSql;
  kept->statement = nativeStatement(kept->sql);
  keptNatives_.push_back(std::move(kept));
  return *keptNatives_.back();
}

std::unique_ptr<Statement> Core::nativeStatement(const std::string& sqliteSql) {
  const std::shared_ptr<CachedStatement> entry = native(sqliteSql);
  // Not an owner of the core, which outlives every call and lets its kept
  // statements go first when it ends.
  return makeSqlStatement(std::shared_ptr<Core>(std::shared_ptr<Core>(), this), entry, take(*entry), true);
}

sqlite3_stmt* Core::take(CachedStatement& entry) {
  if (entry.idle.empty()) return prepareSqlite(entry.translation.sql);
  sqlite3_stmt* stmt = entry.idle.back();
  entry.idle.pop_back();
  return stmt;
}

RoutineCall::~RoutineCall() {
  for (Core::KeptNative* k : used_) {
    endRows(*k->statement);
    k->inUse = false;
  }
}

Statement& RoutineCall::keptNative(std::string_view sqliteSql) {
  Core::KeptNative& kept = core_.keptNative(sqliteSql);
  for (const Core::KeptNative* k : used_) {
    if (k == &kept) return *kept.statement;  // asked again within the same call
  }
  if (kept.inUse) {
    own_.push_back(core_.nativeStatement(std::string(sqliteSql)));
    return *own_.back();
  }
  kept.inUse = true;
  used_.push_back(&kept);
  return *kept.statement;
}

void Core::release(const std::shared_ptr<CachedStatement>& entry, sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (entry->generation == generation_ && entry->idle.size() < 4) {
    entry->idle.push_back(stmt);
  } else {
    sqlite3_finalize(stmt);
  }
}

}  // namespace oradb
