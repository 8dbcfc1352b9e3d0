// The state behind one session: its SQLite connection, who is logged on,
// its enabled roles, national-language settings, sequence values and the
// caches of table descriptions and prepared statements. Statements keep the
// core alive, so a statement may outlive the Session object that made it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/oradb/catalog.h"
#include "platform/oradb/engine.h"
#include "platform/oradb/translator.h"

namespace oradb {

namespace dates {
struct Language;
}

// A translated statement and its idle prepared SQLite statements.
struct CachedStatement {
  Translation translation;
  std::vector<sqlite3_stmt*> idle;
  std::uint64_t generation = 0;
};

class Core : public Catalog {
 public:
  Core() = default;
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  ~Core() override;

  sqlite3* db = nullptr;
  std::string path;
  // The connection a statement that writes runs on while a query of the
  // main connection is still open: the open query holds a snapshot of the
  // file, and SQLite cannot write from a snapshot that another process has
  // since overtaken. Opened when first needed.
  sqlite3* writer();
  // The connection whose statement is running (for NEXTVAL inside it).
  sqlite3* running = nullptr;
  // True when a query of the main connection has not been read to its end.
  bool mainIsReading() const;
  Session* owningSession = nullptr;  // null once the Session object is gone
  std::string user;                  // upper case; empty for the owner
  bool isOwner = false;
  std::set<std::string> enabledRoles;
  bool explicitTransaction = false;
  NlsSettings nls;
  std::map<std::string, Value> contextValues;
  // Counts the changes a deterministic routine's result may depend on
  // besides its arguments: the NLS settings (each time they are handed out
  // for change) and the context values. A remembered result is given again
  // only while this stays the same.
  std::uint64_t stateChanges = 0;
  // The language of nls.dateLanguage, as found at stateChanges
  // dateLanguageAt; looked up again after a change.
  const dates::Language* dateLanguage = nullptr;
  std::uint64_t dateLanguageAt = 0;
  std::map<std::string, std::int64_t> currentValues;  // CURRVAL per sequence

  // Catalog
  std::shared_ptr<const TableMeta> table(const std::string& qualifiedName) override;
  bool sequenceExists(const std::string& qualifiedName) override;
  bool mayAccess(const std::string& qualifiedName, const std::string& privilege) override;
  const Routine* routine(const std::string& qualifiedName) override;
  std::string currentSchema() override;
  std::string userName() override;

  // The session that owns the core; ORA-01012 once it is gone.
  Session& session();

  // Runs SQL without results; throws OraError.
  void exec(const std::string& sql);
  // Next value of a sequence, on this connection's current transaction.
  std::int64_t nextValue(const std::string& sequence);
  // Forgets table descriptions and translations after a change of schema or
  // of privileges.
  void invalidate();

  // Prepared statements: a cached translation with an idle SQLite statement,
  // or a new one.
  std::shared_ptr<CachedStatement> cached(const std::string& sql);
  void remember(const std::string& sql, std::shared_ptr<CachedStatement> entry);
  sqlite3_stmt* prepareSqlite(const std::string& sql);
  void release(const std::shared_ptr<CachedStatement>& entry, sqlite3_stmt* stmt);
  // One of the entry's idle SQLite statements, or a new one.
  sqlite3_stmt* take(CachedStatement& entry);
  // The cached statement of native SQL, described from SQLite's own
  // statement (parameters by name, columns by declared type).
  std::shared_ptr<CachedStatement> native(const std::string& sqliteSql);

  // The native statements routines keep (RoutineContext::keptNative).
  struct KeptNative {
    std::string sql;
    std::unique_ptr<Statement> statement;
    bool inUse = false;  // by a call that has not returned
  };
  KeptNative& keptNative(std::string_view sqliteSql);
  // A native statement for a routine's call, which the core outlives.
  std::unique_ptr<Statement> nativeStatement(const std::string& sqliteSql);

 private:
  std::map<std::string, std::shared_ptr<const TableMeta>> tables_;
  std::map<std::string, std::shared_ptr<CachedStatement>> statements_;
  std::set<std::string> createdRoutines_;
  // Their statements point at the core without keeping it alive: the core
  // lets them go first when it ends.
  std::vector<std::unique_ptr<KeptNative>> keptNatives_;
  sqlite3* writer_ = nullptr;
  std::uint64_t generation_ = 1;
};

// The context of one call of a registered routine or procedure: the
// session, and the kept native statements the call uses, whose rows end
// when it returns (so that no read of the file stays open).
class RoutineCall final : public RoutineContext {
 public:
  explicit RoutineCall(Core& core) : core_(core) {}
  RoutineCall(const RoutineCall&) = delete;
  RoutineCall& operator=(const RoutineCall&) = delete;
  ~RoutineCall() override;

  Session& session() override { return core_.session(); }
  Statement& keptNative(std::string_view sqliteSql) override;

 private:
  Core& core_;
  std::vector<Core::KeptNative*> used_;
  std::vector<std::unique_ptr<Statement>> own_;  // the kept one being in use by an enclosing call
};

// A database file that is damaged (not readable as a database, or cut
// short) or that is a database of another kind: Oracle's verification
// failure naming the file.
OraError unusableFile(const std::string& path, bool damaged);
// ORA-01157 for a database file that this user cannot read and write
// (`folder` empty) or whose folder it cannot write (named by `folder`), with
// the system's reason for `error`.
OraError unwritableFile(const std::string& path, const std::string& folder, int error);

// The error SQLite reported for `rc` on `db`, in Oracle's words; a damaged
// file is unusableFile.
OraError sqliteError(sqlite3* db, int rc);

// The engine's record of UNIQUE, CHECK and FOREIGN KEY constraints by name
// (primary keys are in oradb_constraint): kind U, C or R, the columns
// joined by ",", and a foreign key's parent table.
extern const char* const kConstraintCatalog;

// After a statement broke a foreign key (its checks deferred, the
// statement not yet undone): the key named, ORA-02291 where the statement
// wrote a child row without parent, ORA-02292 where it removed or changed a
// parent key that child rows still use.
OraError foreignKeyViolation(sqlite3* db, const Effect& effect);

// Process-wide SQLite settings, made once before the engine opens its first
// connection; call it before every open. Without effect when something else
// in the process has started SQLite already.
void configureLibrary();

// Busy timeout and extended error codes for a new connection.
void configureConnection(sqlite3* connection);

// Oracle's functions and operators for SQLite (ora_substr, ora_concat, ...)
// on one of the core's connections.
void registerBuiltinFunctions(Core& core, sqlite3* connection);
// Makes a registered C++ routine callable on one of the core's connections.
void createRoutineFunction(Core& core, const Routine& routine, sqlite3* connection);

}  // namespace oradb
