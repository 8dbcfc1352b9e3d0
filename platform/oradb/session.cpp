#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/oradb/core.h"
#include "platform/oradb/errors.h"
#include "platform/oradb/lexer.h"
#include "platform/oradb/nls.h"
#include "platform/oradb/parser.h"
#include "platform/oradb/routines.h"
#include "platform/oradb/sqlite_query.h"
#include "platform/oradb/statements.h"
#include "platform/oradb/text.h"

namespace oradb {

using detail::fail;
using detail::join;
using detail::oraError;
using detail::unsupported;
using detail::upperAscii;

namespace {

// The engine's own tables in every database file, and DUAL.
const char* const kCatalog = R"(
CREATE TABLE oradb_user (name TEXT PRIMARY KEY, password TEXT NOT NULL);
CREATE TABLE oradb_role (name TEXT PRIMARY KEY, password TEXT);
CREATE TABLE oradb_role_grant (role TEXT NOT NULL, grantee TEXT NOT NULL, PRIMARY KEY (role, grantee));
CREATE TABLE oradb_privilege (grantee TEXT NOT NULL, object TEXT NOT NULL, privilege TEXT NOT NULL,
                              PRIMARY KEY (grantee, object, privilege));
CREATE TABLE oradb_sequence (name TEXT PRIMARY KEY, next_value INTEGER NOT NULL, increment INTEGER NOT NULL,
                             max_value INTEGER);
CREATE TABLE oradb_view (name TEXT PRIMARY KEY, text TEXT NOT NULL);
CREATE TABLE oradb_constraint (table_name TEXT PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE "SYS.DUAL" ("DUMMY" VARCHAR2(1));
INSERT INTO "SYS.DUAL" VALUES ('X');
)";

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// What the session does itself: DDL, security statements, transaction
// statements and PL/SQL blocks. A command holds the session's core, so a
// statement made of it stays valid after the Session object is gone.
class Commands {
 public:
  explicit Commands(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  void requireOwner() {
    if (!core_->isOwner) fail(1031, "insufficient privileges");
  }

  // Runs DDL and security changes as one transaction (unless one is open).
  template <typename Body>
  void changeCatalog(Body&& body) {
    requireOwner();
    const bool own = !core_->explicitTransaction;
    if (own) core_->exec("BEGIN IMMEDIATE");
    try {
      body();
    } catch (...) {
      if (own) sqlite3_exec(core_->db, "ROLLBACK", nullptr, nullptr, nullptr);
      core_->invalidate();
      throw;
    }
    if (own) core_->exec("COMMIT");
    core_->invalidate();
  }

  bool nameInUse(const std::string& name) {
    return core_->table(name) != nullptr || core_->sequenceExists(name);
  }

  bool isUser(const std::string& name) {
    Query q(core_->db, "SELECT 1 FROM oradb_user WHERE name = ?1");
    q.bind(1, name);
    return q.step();
  }
  bool isRole(const std::string& name) {
    Query q(core_->db, "SELECT 1 FROM oradb_role WHERE name = ?1");
    q.bind(1, name);
    return q.step();
  }

  void run(const CreateTableStatement& s) {
    changeCatalog([&] {
      const std::string name = qualify(s.table, *core_);
      if (nameInUse(name)) fail(955, "name is already used by an existing object");
      std::vector<std::string> parts;
      std::set<std::string> seen;
      for (const ColumnDefinition& c : s.columns) {
        if (!seen.insert(c.name).second) fail(957, "duplicate column name");
        const bool key = std::find(s.primaryKey.begin(), s.primaryKey.end(), c.name) != s.primaryKey.end();
        std::string part = quoteIdentifier(c.name) + " " + storedType(c.type);
        // Blank-padded comparison of CHAR(n) values.
        if (c.type.rfind("CHAR(", 0) == 0) part += " COLLATE RTRIM";
        if (c.notNull || key) part += " NOT NULL";
        if (c.defaultValue) part += " DEFAULT " + defaultValue(*c.defaultValue, c.type);
        parts.push_back(part);
      }
      if (!s.primaryKey.empty()) {
        std::vector<std::string> keys;
        for (const std::string& k : s.primaryKey) {
          if (seen.count(k) == 0) fail(904, detail::quotedName(k) + ": invalid identifier");
          keys.push_back(quoteIdentifier(k));
        }
        parts.push_back("PRIMARY KEY (" + join(keys, ", ") + ")");
      }
      const std::string schema = name.substr(0, name.find('.'));
      if (!s.primaryKey.empty()) {
        const std::string key = s.primaryKeyName.empty() ? name.substr(name.find('.') + 1) + "_PK" : s.primaryKeyName;
        if (!s.primaryKeyName.empty()) checkConstraintName(schema + "." + key);
        Query q(core_->db, "INSERT INTO oradb_constraint (table_name, name) VALUES (?1, ?2)");
        q.bind(1, name).bind(2, schema + "." + key).step();
      }
      std::vector<std::string> indexes;
      if (!s.constraints.empty()) core_->exec(kConstraintCatalog);
      for (const ConstraintDefinition& c : s.constraints) {
        const std::string constraint = c.name.empty() ? generatedConstraintName(schema) : schema + "." + c.name;
        checkConstraintName(constraint);
        for (const std::string& column : c.columns) {
          if (seen.count(column) == 0) fail(904, detail::quotedName(column) + ": invalid identifier");
        }
        std::string parent;
        switch (c.kind) {
          case ConstraintDefinition::Kind::Unique: indexes.push_back(uniqueIndex(s, name, constraint, c.columns)); break;
          case ConstraintDefinition::Kind::Check: parts.push_back(checkClause(s, name, constraint, *c.check)); break;
          case ConstraintDefinition::Kind::ForeignKey:
            parent = qualify(c.parent, *core_);
            parts.push_back(foreignKeyClause(s, name, constraint, c, parent));
            break;
        }
        static const char* const kKinds[] = {"U", "C", "R"};
        Query q(core_->db,
                "INSERT INTO oradb_table_constraint (name, table_name, kind, columns, parent) VALUES (?1, ?2, ?3, ?4, ?5)");
        q.bind(1, constraint).bind(2, name).bind(3, kKinds[static_cast<int>(c.kind)]).bind(4, join(c.columns, ","));
        if (!parent.empty()) q.bind(5, parent);
        q.step();
      }
      core_->exec("CREATE TABLE " + quoteIdentifier(name) + " (\n  " + join(parts, ",\n  ") + "\n)");
      for (const std::string& index : indexes) core_->exec(index);
    });
  }

  // ORA-02264 for a constraint name (SCHEMA.NAME) in use; ORA-00955 when an
  // index has it (a unique key's index takes its constraint's name).
  void checkConstraintName(const std::string& constraint) {
    Query used(core_->db, "SELECT 1 FROM oradb_constraint WHERE name = ?1");
    used.bind(1, constraint);
    bool taken = used.step();
    Query known(core_->db, "SELECT 1 FROM sqlite_master WHERE name = 'oradb_table_constraint'");
    if (!taken && known.step()) {
      Query other(core_->db, "SELECT 1 FROM oradb_table_constraint WHERE name = ?1");
      other.bind(1, constraint);
      taken = other.step();
    }
    if (taken) fail(2264, "name already used by an existing constraint");
    Query index(core_->db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1");
    index.bind(1, constraint);
    if (index.step()) fail(955, "name is already used by an existing object");
  }

  // Oracle's name of a constraint created without one: SYS_C and a number
  // no other constraint of the database has.
  std::string generatedConstraintName(const std::string& schema) {
    Query last(core_->db,
               "SELECT coalesce(max(CAST(substr(name, instr(name, '.SYS_C') + 6) AS INTEGER)), 0) "
               "FROM oradb_table_constraint WHERE name GLOB '*.SYS_C[0-9]*'");
    last.step();
    const std::string number = std::to_string(last.integer(0) + 1);
    return schema + ".SYS_C" + std::string(number.size() < 7 ? 7 - number.size() : 0, '0') + number;
  }

  // A unique key's index. Oracle lets rows with nulls in every key column
  // pass, but two rows with nulls in some key columns collide when the
  // others are equal: SQLite's unique index lets any row with a null pass,
  // so a key of several columns indexes each column with null as a value
  // of its own, over the rows with some column not null.
  std::string uniqueIndex(const CreateTableStatement& s, const std::string& table, const std::string& constraint,
                          const std::vector<std::string>& columns) {
    auto sameColumns = [&](std::vector<std::string> a, std::vector<std::string> b) {
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      return a == b;
    };
    bool repeated = sameColumns(columns, s.primaryKey);
    for (const ConstraintDefinition& other : s.constraints) {
      if (&other.columns == &columns) break;
      repeated = repeated || (other.kind == ConstraintDefinition::Kind::Unique && sameColumns(other.columns, columns));
    }
    if (repeated) fail(2261, "such unique or primary key already exists in the table");
    const std::string head = "CREATE UNIQUE INDEX " + quoteIdentifier(constraint) + " ON " + quoteIdentifier(table);
    if (columns.size() == 1) return head + " (" + quoteIdentifier(columns[0]) + ")";
    std::vector<std::string> values;
    std::vector<std::string> present;
    for (const std::string& c : columns) {
      values.push_back("ifnull(" + quoteIdentifier(c) + ", x'')");
      present.push_back(quoteIdentifier(c) + " IS NOT NULL");
    }
    return head + " (" + join(values, ", ") + ") WHERE " + join(present, " OR ");
  }

  std::string checkClause(const CreateTableStatement& s, const std::string& table, const std::string& constraint,
                          const Expr& condition) {
    TableMeta meta;
    meta.name = table;
    for (const ColumnDefinition& c : s.columns) {
      ColumnMeta column;
      column.name = c.name;
      describeType(c.type, column);
      meta.columns.push_back(column);
    }
    const std::string text;
    return "CONSTRAINT " + quoteIdentifier(constraint) + " CHECK (" + translateCheck(condition, meta, text, *core_) +
           ")";
  }

  // The parent key must be the parent's primary key or one of its unique
  // keys of one column (ORA-02270).
  std::string foreignKeyClause(const CreateTableStatement& s, const std::string& table, const std::string& constraint,
                               const ConstraintDefinition& c, const std::string& parent) {
    std::vector<std::string> primaryKey;
    std::vector<std::vector<std::string>> uniqueKeys;
    if (parent == table) {
      primaryKey = s.primaryKey;
      for (const ConstraintDefinition& other : s.constraints) {
        if (other.kind == ConstraintDefinition::Kind::Unique) uniqueKeys.push_back(other.columns);
      }
    } else {
      auto meta = core_->table(parent);
      if (!meta || meta->isView) fail(942, "table or view does not exist");
      Query key(core_->db, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
      key.bind(1, parent);
      while (key.step()) primaryKey.push_back(key.text(0));
      Query unique(core_->db, "SELECT columns FROM oradb_table_constraint WHERE table_name = ?1 AND kind = 'U'");
      unique.bind(1, parent);
      while (unique.step()) uniqueKeys.push_back(detail::split(unique.text(0), ','));
    }
    if (c.parentColumns.empty() && primaryKey.empty()) fail(2268, "referenced table does not have a primary key");
    const std::vector<std::string> parentColumns = c.parentColumns.empty() ? primaryKey : c.parentColumns;
    if (parentColumns.size() != c.columns.size()) fail(2256, "number of referencing columns must match referenced columns");
    auto sorted = [](std::vector<std::string> v) {
      std::sort(v.begin(), v.end());
      return v;
    };
    bool matches = !parentColumns.empty() && sorted(parentColumns) == sorted(primaryKey);
    for (const auto& key : uniqueKeys) {
      if (sorted(key) != sorted(parentColumns)) continue;
      if (key.size() > 1) detail::unsupported("a foreign key referencing a unique key of several columns");
      matches = true;
    }
    if (!matches) fail(2270, "no matching unique or primary key for this column-list");
    std::vector<std::string> from;
    std::vector<std::string> to;
    for (const std::string& column : c.columns) from.push_back(quoteIdentifier(column));
    for (const std::string& column : parentColumns) to.push_back(quoteIdentifier(column));
    std::string clause = "CONSTRAINT " + quoteIdentifier(constraint) + " FOREIGN KEY (" + join(from, ", ") +
                         ") REFERENCES " + quoteIdentifier(parent) + " (" + join(to, ", ") + ")";
    if (c.onDelete == ConstraintDefinition::OnDelete::Cascade) clause += " ON DELETE CASCADE";
    if (c.onDelete == ConstraintDefinition::OnDelete::SetNull) clause += " ON DELETE SET NULL";
    return clause;
  }

  // A literal default as the column stores it: CHAR(n) padded to n characters.
  static std::string defaultValue(const Expr& e, const std::string& type) {
    switch (e.kind) {
      case ExprKind::Number: return e.text;
      case ExprKind::String: {
        if (e.text.empty()) return "NULL";
        if (type.rfind("CHAR(", 0) != 0) return quoteText(e.text);
        const long long size = std::atoll(type.c_str() + 5);
        long long characters = 0;
        for (char ch : e.text) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
        if (characters > size) fail(12899, "value too large for column (actual: " + std::to_string(characters) +
                                               ", maximum: " + std::to_string(size) + ")");
        return quoteText(e.text + std::string(static_cast<std::size_t>(size - characters), ' '));
      }
      case ExprKind::Null: return "NULL";
      case ExprKind::Negate:
        if (e.args[0]->kind == ExprKind::Number) return "-" + e.args[0]->text;
        break;
      default: break;
    }
    detail::unsupported("DEFAULT other than a literal");
  }

  void run(const CreateIndexStatement& s) {
    changeCatalog([&] {
      const std::string table = qualify(s.table, *core_);
      auto meta = core_->table(table);
      if (!meta || meta->isView) fail(942, "table or view does not exist");
      const std::string index =
          s.index.size() == 1 ? table.substr(0, table.find('.')) + "." + s.index[0] : qualify(s.index, *core_);
      std::vector<std::string> columns;
      for (const std::string& c : s.columns) {
        const std::string name = c.substr(0, c.find(' '));
        if (meta->column(name) == nullptr) fail(904, detail::quotedName(name) + ": invalid identifier");
        columns.push_back(quoteIdentifier(name) + (c.size() > name.size() ? " DESC" : ""));
      }
      Query exists(core_->db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1");
      exists.bind(1, index);
      if (exists.step()) fail(955, "name is already used by an existing object");
      core_->exec(std::string("CREATE ") + (s.unique ? "UNIQUE " : "") + "INDEX " + quoteIdentifier(index) + " ON " +
                  quoteIdentifier(table) + " (" + join(columns, ", ") + ")");
    });
  }

  void run(const CreateSequenceStatement& s) {
    changeCatalog([&] {
      const std::string name = qualify(s.sequence, *core_);
      if (nameInUse(name)) fail(955, "name is already used by an existing object");
      Query q(core_->db, "INSERT INTO oradb_sequence (name, next_value, increment, max_value) VALUES (?1, ?2, ?3, ?4)");
      q.bind(1, name).bind(2, s.start).bind(3, s.increment);
      if (s.hasMaximum) q.bind(4, s.maximum);
      q.step();
    });
  }

  void run(const CreateViewStatement& s) {
    changeCatalog([&] {
      const std::string name = qualify(s.view, *core_);
      auto existing = core_->table(name);
      if ((existing && !(existing->isView && s.orReplace)) || core_->sequenceExists(name)) {
        fail(955, "name is already used by an existing object");
      }
      SelectPtr query = parseQuery(s.text);
      translateQuery(*query, s.text, *core_);  // fails for a view that cannot run
      Query q(core_->db, "INSERT OR REPLACE INTO oradb_view (name, text) VALUES (?1, ?2)");
      q.bind(1, name).bind(2, s.text).step();
    });
  }

  void run(const CreateUserStatement& s) {
    changeCatalog([&] {
      if (isUser(s.user) || isRole(s.user)) {
        fail(1920, "user name '" + s.user + "' conflicts with another user or role name");
      }
      Query q(core_->db, "INSERT INTO oradb_user (name, password) VALUES (?1, ?2)");
      q.bind(1, s.user).bind(2, s.password).step();
    });
  }

  void run(const CreateRoleStatement& s) {
    changeCatalog([&] {
      if (isUser(s.role) || isRole(s.role)) {
        fail(1921, "role name '" + s.role + "' conflicts with another user or role name");
      }
      Query q(core_->db, "INSERT INTO oradb_role (name, password) VALUES (?1, ?2)");
      q.bind(1, s.role);
      if (!s.password.empty()) q.bind(2, s.password);
      q.step();
    });
  }

  void run(const GrantStatement& s) {
    changeCatalog([&] {
      for (const std::string& grantee : s.grantees) {
        if (grantee != "PUBLIC" && !isUser(grantee) && !isRole(grantee)) {
          fail(1917, "user or role '" + grantee + "' does not exist");
        }
      }
      if (s.object.empty()) {
        for (const std::string& role : s.privileges) {
          if (!isRole(role)) fail(1919, "role '" + role + "' does not exist");
          for (const std::string& grantee : s.grantees) {
            Query q(core_->db, "INSERT OR IGNORE INTO oradb_role_grant (role, grantee) VALUES (?1, ?2)");
            q.bind(1, role).bind(2, grantee).step();
          }
        }
        return;
      }
      const std::string object = s.object.size() == 1 ? qualify(s.object, *core_) : join(s.object, ".");
      const bool routine = findRoutine(object) != nullptr || isPackage(object);
      if (!routine && !core_->table(object) && !core_->sequenceExists(object)) {
        if (std::find(s.privileges.begin(), s.privileges.end(), "EXECUTE") != s.privileges.end()) {
          fail(4042, "procedure, function, package, or package body does not exist");
        }
        fail(942, "table or view does not exist");
      }
      static const std::set<std::string> kPrivileges = {"SELECT", "INSERT", "UPDATE", "DELETE", "EXECUTE", "ALL"};
      for (const std::string& privilege : s.privileges) {
        if (kPrivileges.count(privilege) == 0) fail(990, "missing or invalid privilege");
        for (const std::string& grantee : s.grantees) {
          Query q(core_->db, "INSERT OR IGNORE INTO oradb_privilege (grantee, object, privilege) VALUES (?1, ?2, ?3)");
          q.bind(1, grantee).bind(2, object).bind(3, privilege).step();
        }
      }
    });
  }

  void run(const SetRoleStatement& s) {
    std::set<std::string> roles;
    for (const RoleSetting& r : s.roles) {
      Query role(core_->db, "SELECT password FROM oradb_role WHERE name = ?1");
      role.bind(1, r.role);
      const bool exists = role.step();
      bool granted = core_->isOwner;
      if (exists && !granted) {
        Query grant(core_->db, "SELECT 1 FROM oradb_role_grant WHERE role = ?1 AND grantee = ?2");
        grant.bind(1, r.role).bind(2, core_->user);
        granted = grant.step();
      }
      if (!exists || !granted) fail(1924, "role '" + r.role + "' not granted or does not exist");
      if (!role.isNull(0) && (!r.hasPassword || r.password != role.text(0))) {
        fail(1979, "missing or invalid password for role '" + r.role + "'");
      }
      roles.insert(r.role);
    }
    // Roles granted to an enabled role are enabled with it.
    std::vector<std::string> pending(roles.begin(), roles.end());
    while (!pending.empty()) {
      Query nested(core_->db, "SELECT role FROM oradb_role_grant WHERE grantee = ?1");
      nested.bind(1, pending.back());
      pending.pop_back();
      while (nested.step()) {
        if (roles.insert(nested.text(0)).second) pending.push_back(nested.text(0));
      }
    }
    core_->enabledRoles = roles;
    core_->invalidate();
  }

  void run(const DropStatement& s) {
    changeCatalog([&] {
      const std::string name = s.objectKind == "USER" || s.objectKind == "ROLE" ? s.names.back() : qualify(s.names, *core_);
      if (s.objectKind == "TABLE" || s.objectKind == "VIEW") {
        auto meta = core_->table(name);
        if (!meta || meta->isView != (s.objectKind == "VIEW")) fail(942, "table or view does not exist");
        if (meta->isView) {
          Query(core_->db, "DELETE FROM oradb_view WHERE name = ?1").bind(1, name).step();
        } else {
          Query known(core_->db, "SELECT 1 FROM sqlite_master WHERE name = 'oradb_table_constraint'");
          const bool constraints = known.step();
          if (constraints) {
            Query children(core_->db,
                           "SELECT 1 FROM oradb_table_constraint WHERE kind = 'R' AND parent = ?1 AND table_name <> ?1");
            children.bind(1, name);
            if (children.step()) fail(2449, "unique/primary keys in table referenced by foreign keys");
          }
          core_->exec("DROP TABLE " + quoteIdentifier(name));
          Query(core_->db, "DELETE FROM oradb_constraint WHERE table_name = ?1").bind(1, name).step();
          if (constraints) Query(core_->db, "DELETE FROM oradb_table_constraint WHERE table_name = ?1").bind(1, name).step();
        }
        Query(core_->db, "DELETE FROM oradb_privilege WHERE object = ?1").bind(1, name).step();
      } else if (s.objectKind == "SEQUENCE") {
        if (!core_->sequenceExists(name)) fail(2289, "sequence does not exist");
        Query(core_->db, "DELETE FROM oradb_sequence WHERE name = ?1").bind(1, name).step();
        Query(core_->db, "DELETE FROM oradb_privilege WHERE object = ?1").bind(1, name).step();
      } else if (s.objectKind == "INDEX") {
        Query exists(core_->db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1");
        exists.bind(1, name);
        if (!exists.step()) fail(1418, "specified index does not exist");
        core_->exec("DROP INDEX " + quoteIdentifier(name));
      } else if (s.objectKind == "USER") {
        if (!isUser(name)) fail(1918, "user '" + name + "' does not exist");
        Query(core_->db, "DELETE FROM oradb_user WHERE name = ?1").bind(1, name).step();
        Query(core_->db, "DELETE FROM oradb_role_grant WHERE grantee = ?1").bind(1, name).step();
        Query(core_->db, "DELETE FROM oradb_privilege WHERE grantee = ?1").bind(1, name).step();
      } else {
        if (!isRole(name)) fail(1919, "role '" + name + "' does not exist");
        Query(core_->db, "DELETE FROM oradb_role WHERE name = ?1").bind(1, name).step();
        Query(core_->db, "DELETE FROM oradb_role_grant WHERE role = ?1 OR grantee = ?1").bind(1, name).step();
        Query(core_->db, "DELETE FROM oradb_privilege WHERE grantee = ?1").bind(1, name).step();
      }
    });
  }

  // ALTER SESSION SET NLS_DATE_FORMAT, NLS_TIMESTAMP_FORMAT,
  // NLS_NUMERIC_CHARACTERS or NLS_DATE_LANGUAGE; a value Oracle refuses
  // leaves the session as it was.
  void run(const AlterSessionStatement& s) {
    ++core_->stateChanges;
    nls::set(core_->nls, s.parameter, s.value);
  }

  void run(const TransactionStatement& s) {
    if (!core_->explicitTransaction) return;
    core_->exec(s.commit ? "COMMIT" : "ROLLBACK");
    core_->explicitTransaction = false;
  }

  // --- PL/SQL blocks -------------------------------------------------------------

  struct PreparedCall {
    ProcedureCall call;
    Translation arguments;
  };

  std::unique_ptr<Statement> block(const std::string& sql, BlockStatement s) {
    auto calls = std::make_shared<std::vector<PreparedCall>>();
    std::vector<std::string> parameters;
    std::set<std::string> seen;
    for (ProcedureCall& c : s.calls) {
      PreparedCall p;
      p.arguments = translateArguments(c.args, sql, *core_);
      for (const std::string& name : p.arguments.parameterNames) {
        if (seen.insert(upperAscii(name)).second) parameters.push_back(name);
      }
      p.call = std::move(c);
      calls->push_back(std::move(p));
    }
    return makeCommandStatement(
        parameters, [self = *this, sql, calls](const std::map<std::string, Value>& binds) {
          for (const PreparedCall& c : *calls) self.runCall(sql, c, binds);
        });
  }

  [[noreturn]] static void plsError(const std::string& sql, std::size_t offset, const std::string& error) {
    int line = 0;
    int column = 0;
    lineAndColumn(sql, offset, line, column);
    const std::string at = "ORA-06550: line " + std::to_string(line) + ", column " + std::to_string(column) + ":\n";
    throw OraError(6550, at + error + "\n" + at + "PL/SQL: Statement ignored");
  }

  void runCall(const std::string& sql, const PreparedCall& c, const std::map<std::string, Value>& binds) const {
    const std::string name = join(c.call.names, ".");
    const Routine* routine = findRoutine(name);
    const std::string package = name.substr(0, name.rfind('.'));
    if (routine == nullptr || (!core_->mayAccess(name, "EXECUTE") && !core_->mayAccess(package, "EXECUTE"))) {
      plsError(sql, c.call.offset, "PLS-00201: identifier '" + name + "' must be declared");
    }
    if (!routine->isProcedure) {
      plsError(sql, c.call.offset, "PLS-00221: '" + c.call.names.back() + "' is not a procedure or is undefined");
    }
    if (routine->argumentCount >= 0 && static_cast<int>(c.call.args.size()) != routine->argumentCount) {
      plsError(sql, c.call.offset,
               "PLS-00306: wrong number or types of arguments in call to '" + c.call.names.back() + "'");
    }
    std::vector<Value> args;
    if (!c.call.args.empty()) {
      sqlite3_stmt* stmt = core_->prepareSqlite(c.arguments.sql);
      std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
      for (const std::string& p : c.arguments.parameterNames) {
        bindValue(stmt, sqlite3_bind_parameter_index(stmt, bindKey(p).c_str()), binds.at(upperAscii(p)));
      }
      const int rc = sqlite3_step(stmt);
      if (rc != SQLITE_ROW) throw sqliteError(core_->db, rc);
      for (std::size_t i = 0; i < c.arguments.columns.size(); ++i) {
        args.push_back(columnValue(stmt, static_cast<int>(i), c.arguments.columns[i], core_->nls.decimalCharacter));
      }
    }
    try {
      RoutineCall call(*core_);
      routine->procedure(call, args);
    } catch (const OraError&) {
      throw;
    } catch (const std::exception& e) {
      if (std::strncmp(e.what(), "ORA-", 4) == 0) throw OraError(std::atoi(e.what() + 4), e.what());
      throw OraError(20000, std::string("ORA-20000: ") + e.what());
    }
  }

 private:
  std::shared_ptr<Core> core_;
};

class SessionImpl : public Session {
 public:
  explicit SessionImpl(std::shared_ptr<Core> core) : core_(std::move(core)) { core_->owningSession = this; }
  ~SessionImpl() override { core_->owningSession = nullptr; }

  std::unique_ptr<Statement> prepare(const std::string& sql) override {
    if (auto entry = core_->cached(sql)) return sqlStatement(entry, false);
    ParsedStatement parsed = parseStatement(sql);
    return std::visit(
        Overloaded{
            [&](QueryStatement& s) { return translated(sql, translateQuery(*s.select, sql, *core_)); },
            [&](InsertStatement& s) { return translated(sql, translateInsert(s, sql, *core_)); },
            [&](MultiInsertStatement& s) { return translated(sql, translateMultiInsert(s, sql, *core_)); },
            [&](MergeStatement& s) { return translated(sql, translateMerge(s, sql, *core_)); },
            [&](UpdateStatement& s) { return translated(sql, translateUpdate(s, sql, *core_)); },
            [&](DeleteStatement& s) { return translated(sql, translateDelete(s, sql, *core_)); },
            [&](BlockStatement& s) { return Commands(core_).block(sql, std::move(s)); },
            [&](auto& s) -> std::unique_ptr<Statement> {
              auto statement = std::make_shared<std::decay_t<decltype(s)>>(std::move(s));
              return makeCommandStatement({}, [commands = Commands(core_), statement](const auto&) mutable {
                commands.run(*statement);
              });
            }},
        parsed);
  }

  void execute(const std::string& sql) override { prepare(sql)->execute(); }

  std::string translate(const std::string& sql) override {
    if (auto entry = core_->cached(sql)) return sqlOf(entry->translation);
    ParsedStatement parsed = parseStatement(sql);
    if (auto* q = std::get_if<QueryStatement>(&parsed)) return translateQuery(*q->select, sql, *core_).sql;
    if (auto* i = std::get_if<InsertStatement>(&parsed)) return translateInsert(*i, sql, *core_).sql;
    if (auto* m = std::get_if<MultiInsertStatement>(&parsed)) return sqlOf(translateMultiInsert(*m, sql, *core_));
    if (auto* m = std::get_if<MergeStatement>(&parsed)) return sqlOf(translateMerge(*m, sql, *core_));
    if (auto* u = std::get_if<UpdateStatement>(&parsed)) return translateUpdate(*u, sql, *core_).sql;
    if (auto* d = std::get_if<DeleteStatement>(&parsed)) return translateDelete(*d, sql, *core_).sql;
    detail::fail(900, "invalid SQL statement");
  }

  void begin() override {
    if (core_->explicitTransaction) throw rtl::DatabaseError("a transaction is already open");
    core_->exec("BEGIN IMMEDIATE");
    core_->explicitTransaction = true;
  }
  void commit() override {
    if (!core_->explicitTransaction) return;
    core_->exec("COMMIT");
    core_->explicitTransaction = false;
  }
  void rollback() override {
    if (!core_->explicitTransaction) return;
    core_->explicitTransaction = false;
    core_->exec("ROLLBACK");
  }

  NlsSettings& nls() override {
    ++core_->stateChanges;  // the caller may change them
    return core_->nls;
  }
  void setContext(const std::string& key, const Value& value) override {
    ++core_->stateChanges;
    core_->contextValues[key] = value;
  }
  Value context(const std::string& key) const override {
    auto it = core_->contextValues.find(key);
    return it == core_->contextValues.end() ? Value::null() : it->second;
  }

  std::unique_ptr<Statement> prepareNative(const std::string& sqliteSql) override {
    return sqlStatement(core_->native(sqliteSql), true);
  }

 private:
  std::unique_ptr<Statement> sqlStatement(const std::shared_ptr<CachedStatement>& entry, bool native) {
    return makeSqlStatement(core_, entry, core_->take(*entry), native);
  }

  // The SQL a translation runs as: its steps one after the other.
  static std::string sqlOf(const Translation& t) {
    if (t.steps.empty()) return t.sql;
    std::vector<std::string> texts;
    for (const Step& step : t.steps) texts.push_back(step.sql);
    return join(texts, ";\n");
  }

  std::unique_ptr<Statement> translated(const std::string& sql, Translation translation) {
    auto entry = std::make_shared<CachedStatement>();
    entry->translation = std::move(translation);
    entry->idle.push_back(core_->prepareSqlite(entry->translation.sql));
    core_->remember(sql, entry);
    return sqlStatement(entry, false);
  }

  std::shared_ptr<Core> core_;
};

std::shared_ptr<Core> openCore(const std::string& path) {
  const auto unresolved = [] { return oraError(12154, "TNS:could not resolve the connect identifier specified"); };
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) throw unresolved();
  // Every session may write (history rows, sequences), and SQLite keeps its
  // journal files beside the database: both are checked before the open, so
  // that a file of another user or a read-only folder is named as such.
  if (::access(path.c_str(), R_OK | W_OK) != 0) throw unwritableFile(path, "", errno);
  const std::string folder = std::filesystem::path(path).parent_path().empty()
                                 ? std::string(".")
                                 : std::filesystem::path(path).parent_path().string();
  if (::access(folder.c_str(), W_OK | X_OK) != 0) throw unwritableFile(path, folder, errno);
  auto core = std::make_shared<Core>();
  configureLibrary();
  if (sqlite3_open_v2(path.c_str(), &core->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    throw unresolved();
  }
  core->path = path;
  configureConnection(core->db);
  try {
    {
      Query check(core->db, "SELECT 1 FROM sqlite_master WHERE name = 'oradb_user'");
      if (!check.step()) throw unusableFile(path, false);
    }
    // No statement may be active here: the LIKE pragma redefines a function.
    core->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA case_sensitive_like = ON");
  } catch (const OraError& e) {
    if (e.code() == 12154 || e.code() == 1122) throw;
    throw unresolved();
  }
  registerBuiltinFunctions(*core, core->db);
  return core;
}

}  // namespace

void Session::createDatabase(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) throw rtl::DatabaseError("database file already exists: " + path);
  sqlite3* db = nullptr;
  configureLibrary();
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close_v2);
  if (rc != SQLITE_OK) {
    throw rtl::DatabaseError("cannot create database file " + path + ": " + sqlite3_errstr(rc));
  }
  char* error = nullptr;
  const std::string script = std::string("PRAGMA journal_mode = WAL; BEGIN;") + kCatalog + "COMMIT;";
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error == nullptr ? "unknown error" : error;
    sqlite3_free(error);
    throw rtl::DatabaseError("cannot create database file " + path + ": " + message);
  }
}

std::unique_ptr<Session> Session::openAsOwner(const std::string& path) {
  auto core = openCore(path);
  core->isOwner = true;
  return std::make_unique<SessionImpl>(core);
}

std::unique_ptr<Session> Session::logon(const std::string& path, const std::string& user, const std::string& password) {
  auto core = openCore(path);
  const std::string name = upperAscii(user);
  Query q(core->db, "SELECT password FROM oradb_user WHERE name = ?1");
  q.bind(1, name);
  if (!q.step() || q.text(0) != password) fail(1017, "invalid username/password; logon denied");
  core->user = name;
  return std::make_unique<SessionImpl>(core);
}

}  // namespace oradb
