// What the translator knows about the database's objects: tables and views
// with their columns and Oracle types, and the questions it asks the session
// (does a sequence exist, may the session use an object, which routines are
// registered).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace oradb {

struct Routine;

// The kind of value an expression yields, as far as the translator can tell.
// TIMESTAMP values are stored as dates::encodeTimestamp writes them, INTERVAL
// DAY TO SECOND as nanoseconds, INTERVAL YEAR TO MONTH as months.
enum class ValueType { Unknown, Number, Text, Date, Timestamp, IntervalDS, IntervalYM };

// Kind of value of a declared Oracle type ("NUMBER(4)" -> Number, ...).
ValueType valueTypeOf(const std::string& oracleType);

struct ColumnMeta {
  std::string name;
  std::string type;  // the Oracle type as declared: NUMBER(12,2), VARCHAR2(100), CHAR(2), DATE
  ValueType valueType = ValueType::Unknown;
  int precision = -1;  // NUMBER(p,s); -1 when not declared; TIMESTAMP(p): the fraction's digits;
                       // INTERVAL DAY(p) TO SECOND(s), INTERVAL YEAR(p) TO MONTH
  int scale = -1;
  int length = 0;      // VARCHAR2(n) and CHAR(n)
  bool isChar = false;
  bool notNull = false;
};

// Parses a declared Oracle type into `column` (type, valueType, sizes).
// The type may be written as the database schema keeps it (see storedType).
void describeType(const std::string& oracleType, ColumnMeta& column);

// A declared Oracle type as a column of the database schema declares it.
// SQLite's type names take sizes only at their end: the interval types are
// kept as INTERVAL_DAY_TO_SECOND(2,6) and INTERVAL_YEAR_TO_MONTH(2).
std::string storedType(const std::string& oracleType);

struct TableMeta {
  std::string name;  // SCHEMA.TABLE
  std::vector<ColumnMeta> columns;
  bool isView = false;
  std::string viewText;  // a view's query, in the Oracle dialect

  const ColumnMeta* column(const std::string& name) const;
};

class Catalog {
 public:
  virtual ~Catalog() = default;
  // A table or view by its qualified name (SCHEMA.NAME), or null.
  virtual std::shared_ptr<const TableMeta> table(const std::string& qualifiedName) = 0;
  virtual bool sequenceExists(const std::string& qualifiedName) = 0;
  // Whether the session holds `privilege` (SELECT, INSERT, UPDATE, DELETE,
  // EXECUTE) on the object, directly or through an enabled role.
  virtual bool mayAccess(const std::string& qualifiedName, const std::string& privilege) = 0;
  // A registered routine, made callable on the session's connection; null
  // when none has that name.
  virtual const Routine* routine(const std::string& qualifiedName) = 0;
  // Schema of unqualified names, and the session's user name.
  virtual std::string currentSchema() = 0;
  virtual std::string userName() = 0;
};

}  // namespace oradb
