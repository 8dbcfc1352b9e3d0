// The embedded database engine that speaks the Oracle SQL dialect. SQLite
// stores the data and executes the statements; a front end (tokenizer,
// parser, generator) turns each Oracle statement into SQLite SQL, and the
// engine adds what Oracle has and SQLite lacks: sessions with users, roles
// and privileges, national-language settings, sequences, PL/SQL blocks of
// procedure calls, Oracle's functions and Oracle-worded errors.
//
// This is the public interface; everything else in this folder is inside.
//
// The engine never depends on the process locale: numbers become text and
// text numbers only through rtl/numtext.h or std::to_chars/from_chars, never
// strtod, atof, printf's %f/%g/%e or std::to_string of a floating value. Its
// decimal character is the session's NLS setting alone.
//
// Where the engine knowingly differs from Oracle:
// - VARCHAR2(n) and CHAR(n) count characters, not bytes.
// - Numbers are doubles holding 15 significant digits; Oracle carries 38.
//   Integers keep every digit within 64 bits as literals, in columns and
//   through +, -, * and SUM of integers. Any other number of more than 15
//   significant digits (a literal, a text converted, a computed result
//   whose integer part needs them) fails with ORA-03001 instead of
//   changing; a computed result's fraction is rounded to 15 significant
//   digits (1/3 is .333333333333333).
// - The number format elements C, U and RN fail with ORA-03001; L prints
//   "$", the session having no currency setting.
// - Days before 15 October 1582 follow the Gregorian calendar backwards
//   (Oracle counts them in the Julian calendar).
// - Rows a session writes while one of its queries is open may appear in
//   that query (other sessions' writes do not: a query reads the file as it
//   was when the query started).
// - Unqualified names of the owner's session are in schema SYSTEM, those of
//   a user in the user's own schema; there are no synonyms besides DUAL.
// - Limits: a statement nests at most 256 levels (each query, parenthesis,
//   sign and NOT is one), and sub-queries only as deep as SQLite's parser
//   takes the generated SQL (about 19 scalar sub-queries of DUAL, fewer of
//   larger queries; Oracle allows 255); deeper statements fail with
//   ORA-03001. Texts the engine builds hold at most 4000 characters: LPAD
//   and RPAD cut there, as Oracle does, || and REPLACE fail with ORA-01489.
//   Dates run from 1 January 4712 BC to 31 December 9999 (ORA-01841
//   beyond). Numbers stay below 1E126 in magnitude (ORA-01426 beyond);
//   results below 1E-130 are 0. SQLite's fixed limits: a function takes at
//   most 127 arguments (GREATEST, LEAST, DECODE, COALESCE, and LISTAGG
//   counting two per ORDER BY key; ORA-00939 beyond), a compound query at
//   most 500 queries, a join at most 64 tables, a statement reads one table
//   at most 65535 times, and WITH queries are read at most 4096 times in
//   all, the queries a WITH query reads counted at each reading (each ORA-03001
//   naming the limit). A select list holds at most 1000 columns
//   (ORA-01792), as Oracle's. A correlated sub-query reading more than 126
//   outer columns runs for every row instead of keeping its values.
//   A regular-expression match backtracks at most 100,000,000 times
//   (ORA-03001 naming the limit), where Oracle runs on.
// - A difference of two dates keeps its seconds exactly (beyond 15 digits),
//   so that hours, minutes and seconds multiply back whole; arithmetic on
//   it is on doubles, rounded to 15 digits at the end.
// - Regular expressions are read in Oracle's syntax and run on PCRE2: an
//   alternation takes its first branch that matches where POSIX takes the
//   longest. Inside brackets a backslash stands for itself; a quantifier
//   with nothing before it (a leading +, or ( followed by ? or *) and a
//   backslash at the end stand for themselves.
// - The week of TRUNC and ROUND with D, DY and DAY starts on Sunday (the
//   AMERICA territory); ROUND to the ISO year (IYYY) fails with ORA-03001.
// - TIMESTAMP and INTERVAL values have no time zone: TIMESTAMP WITH [LOCAL]
//   TIME ZONE, AT TIME ZONE, CURRENT_TIMESTAMP, CURRENT_DATE, SESSIONTIMEZONE,
//   DBTIMEZONE and the TZ format elements fail with ORA-03001 (ORA-01821 in
//   a mask), as do interval expressions "(a - b) DAY TO SECOND".
//   SYSTIMESTAMP is the local time as a TIMESTAMP(6) (Oracle's carries the
//   zone). An INTERVAL DAY TO SECOND holds at most 106,750 days (ORA-03001
//   beyond; Oracle's leading field takes 9 digits). A TIMESTAMP becomes a
//   DATE (CAST, or with a number of days) with its fraction rounded to the
//   second. X in a mask is always ".", and SCC and SYEAR print a blank
//   before a year AD unless FM is on.
// - ALTER SESSION sets one parameter per statement: NLS_DATE_FORMAT,
//   NLS_TIMESTAMP_FORMAT, NLS_NUMERIC_CHARACTERS and NLS_DATE_LANGUAGE; the
//   date languages are AMERICAN, ENGLISH and BRAZILIAN PORTUGUESE (others
//   fail with ORA-03001),
//   and SP spells numbers in English in every language, as Oracle does.
//   The NLS parameter text of TO_CHAR, TO_DATE and TO_NUMBER takes
//   NLS_DATE_LANGUAGE and NLS_NUMERIC_CHARACTERS; NLS_CURRENCY and
//   NLS_ISO_CURRENCY fail with ORA-03001.
// - Not translated (ORA-03001): recursive WITH, (+) on every table of a
//   FROM clause, analytic functions other than ROW_NUMBER, RANK,
//   DENSE_RANK, LAG, LEAD, FIRST_VALUE, LAST_VALUE, NTH_VALUE, NTILE,
//   RATIO_TO_REPORT, SUM, COUNT, AVG, MIN and MAX, IGNORE NULLS other than
//   in FIRST_VALUE, LAST_VALUE and NTH_VALUE, KEEP (DENSE_RANK ...) with
//   other aggregates than MIN, MAX, SUM, AVG and COUNT or with DISTINCT,
//   window offsets other than number literals, LISTAGG with ON OVERFLOW or
//   OVER, more than 4096 grouping sets or more than 62 distinct
//   expressions in ROLLUP, CUBE and GROUPING SETS, ORDER BY with
//   aggregates of aggregates, TH and SP in TO_DATE, ROWNUM filters other
//   than =, <, <=, > and >=, ROWNUM in a hierarchical query block with
//   GROUP BY or aggregates, ROWNUM in the WHERE clause of UPDATE and
//   DELETE, and ORDER SIBLINGS BY a select list position.
// - LISTAGG orders text by its bytes (Oracle's BINARY sort), and so do the
//   KEEP (DENSE_RANK ...) aggregates their keys and MIN and MAX KEEP their
//   values.
// - NTH_VALUE reads n on each row that enters or leaves the window and
//   uses the last one read; n and NTILE's number of buckets below 1 (or
//   null) fail with ORA-01428.
// - PRIMARY KEY and UNIQUE constraints are checked row by row, so an UPDATE
//   that moves keys through each other's values (SET k = k + 1) can fail
//   where Oracle's succeeds; FOREIGN KEY and CHECK constraints are checked
//   at the end of the statement, as Oracle checks them. A constraint
//   created without a name is named SYS_C and seven digits, counted per
//   database file. Not translated (ORA-03001): constraint states
//   (DEFERRABLE, DISABLE, NOVALIDATE, ...), a foreign key referencing a
//   unique key of several columns, ALTER TABLE; MERGE's WHEN MATCHED THEN
//   DELETE without UPDATE and a column list in MERGE's SET clause.
// - A hierarchy (CONNECT BY) holds at most 1,000,000 rows (ORA-30009
//   beyond). A loop is a child row whose values of the CONNECT BY
//   condition's PRIOR operands equal those of one of its ancestors; a
//   condition without PRIOR finds no loop. CONNECT_BY_ISLEAF counts a child
//   NOCYCLE leaves out (the loop's) as no child. Join conditions, which
//   Oracle applies before it builds the hierarchy, are the WHERE conditions
//   that name two FROM items or more; the others filter the built rows.
// - Constructs Oracle has and the engine does not translate fail with
//   ORA-03001 naming the construct; none runs with other semantics.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace oradb {

// An error as Oracle words it: message() is the full text, e.g.
// "ORA-00942: table or view does not exist"; code() is 942.
class OraError : public rtl::DatabaseError {
 public:
  OraError(int code, const std::string& message) : rtl::DatabaseError(message), code_(code) {}
  int code() const { return code_; }
  const char* kind() const override { return "EOraError"; }

 private:
  int code_;
};

// A value crossing the engine's boundary. Dates are chronological Julian
// day numbers (integer part: the day; fraction: the time of day). A
// Timestamp is a Date to the second in `real` and the nanoseconds of its
// second in `integer`. Intervals cross as text, as Oracle writes them
// ("+01 02:03:04.500000", "+01-02").
struct Value {
  enum class Kind { Null, Integer, Real, Text, Date, Timestamp };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0.0;  // Real, and Date as a Julian day
  std::string text;

  static Value null() { return {}; }
  static Value ofInteger(std::int64_t v) { return {Kind::Integer, v, 0.0, {}}; }
  static Value ofReal(double v) { return {Kind::Real, 0, v, {}}; }
  static Value ofText(std::string v) { return {Kind::Text, 0, 0.0, std::move(v)}; }
  static Value ofDate(double julianDay) { return {Kind::Date, 0, julianDay, {}}; }
  static Value ofTimestamp(double julianDay, std::int64_t nanoseconds) {
    return {Kind::Timestamp, nanoseconds, julianDay, {}};
  }
  bool isNull() const { return kind == Kind::Null; }
};

// A value of the current row read in place: Text points into the
// statement's own storage and stays valid until the statement moves to
// another row or the same column is read again.
struct ValueView {
  Value::Kind kind = Value::Kind::Null;
  std::int64_t integer = 0;  // as in Value
  double real = 0.0;         // as in Value
  std::string_view text;
};

// A result column as Oracle describes it.
struct ColumnInfo {
  std::string name;          // unquoted aliases and names upper case, quoted ones as written,
                             // an expression without alias named by its text
  std::string declaredType;  // the Oracle type as declared ("NUMBER(12,2)", "VARCHAR2(100)",
                             // "CHAR(2)", "DATE", "NUMBER", "TIMESTAMP(6)",
                             // "INTERVAL DAY(2) TO SECOND(6)", "INTERVAL YEAR(2) TO MONTH");
                             // empty when the engine cannot tell
};

class Session;

// One prepared statement of a session. Bind variables (":name") are matched
// without regard to case; one value serves every occurrence of a name.
class Statement {
 public:
  virtual ~Statement() = default;
  // Distinct bind variable names in order of first occurrence, as written.
  virtual const std::vector<std::string>& parameterNames() const = 0;
  // ORA-01036 for a name the statement does not have. The empty text binds
  // null; a Date binds its Julian day.
  virtual void bind(const std::string& name, const Value& value) = 0;
  // Runs the statement (committed on its own unless the session is inside an
  // explicit transaction); ORA-01008 when a bind variable has no value. A
  // query is then positioned before its first row; its errors at opening
  // are raised here, later ones by next(). Values come back as the column's
  // type says: NUMBER as Integer or Real, DATE as Date, TIMESTAMP as
  // Timestamp, text and intervals as Text (CHAR blank-padded as stored).
  virtual void execute() = 0;
  virtual bool isQuery() const = 0;
  // Moves to the next row; false past the last one.
  virtual bool next() = 0;
  virtual int columnCount() const = 0;
  virtual const ColumnInfo& column(int index) const = 0;
  virtual Value value(int index) const = 0;
  // The same value without a copy of its text (see ValueView).
  virtual ValueView view(int index) const = 0;
  // The current row's values so, one per column: every text stays valid
  // until the statement moves to another row.
  virtual void viewRow(std::vector<ValueView>& out) const = 0;
  // Rows changed by the last DML execution.
  virtual std::int64_t rowsAffected() const = 0;
};

// Session state that routines and procedures may read or change.
struct NlsSettings {
  char decimalCharacter = '.';
  char groupCharacter = ',';
  std::string dateFormat = "DD-MON-RR";
  std::string timestampFormat = "DD-MON-RR HH.MI.SSXFF AM";
  // The language of month and day names: AMERICAN, ENGLISH or BRAZILIAN
  // PORTUGUESE.
  std::string dateLanguage = "AMERICAN";
};

// What a registered routine receives besides its arguments.
class RoutineContext {
 public:
  virtual ~RoutineContext() = default;
  virtual Session& session() = 0;
  // A native statement (as Session::prepareNative makes it) that the session
  // keeps for this text from call to call: prepared at the first call, then
  // the same statement, to bind and execute again. Its rows end when the
  // call returns. A call made inside another that holds it gets a statement
  // of its own.
  virtual Statement& keptNative(std::string_view sqliteSql) = 0;
};

using FunctionBody = std::function<Value(RoutineContext&, const std::vector<Value>&)>;
using ProcedureBody = std::function<void(RoutineContext&, const std::vector<Value>&)>;

// Routines and procedures written in C++ and offered by the engine under a
// qualified name ("VARKO.SO_NUMERO", "VARKO.PKG_VARKO.SET_EMPRESA"), matched
// without regard to case. Register them once per process, before a GRANT
// names them; a database grants EXECUTE on them (or on their package,
// "VARKO.PKG_VARKO") like on any other object. Arguments arrive as Null,
// Integer, Real or Text; a date argument arrives as its Julian day number
// (Integer or Real). A function may return any kind; an empty text counts as
// null. `returnType` ("NUMBER", "VARCHAR2", "DATE") is reported as the
// declared type of a result column holding the call; a "DATE" function's
// numeric results are delivered as dates. Errors thrown by a body fail the
// statement with the error's message (an OraError keeps its code, any other
// rtl::Exception becomes ORA-20000). A `deterministic` function's result
// depends on its arguments alone (and on the session's NLS settings and
// context values): SQLite computes a call with constant arguments once per
// statement, and a call with the same arguments as the one before gives
// that call's result again without running the body.
void registerFunction(const std::string& qualifiedName, int argumentCount, FunctionBody body,
                      bool deterministic = false, const std::string& returnType = "");
void registerProcedure(const std::string& qualifiedName, int argumentCount, ProcedureBody body);

class Session {
 public:
  virtual ~Session() = default;

  // Creates a new, empty database file with the schema owner as its only
  // user. Fails (rtl::DatabaseError) when the file exists.
  static void createDatabase(const std::string& path);
  // Opens a session as the schema owner, who may do everything (DDL, GRANT,
  // CREATE USER/ROLE); unqualified names are in schema SYSTEM.
  static std::unique_ptr<Session> openAsOwner(const std::string& path);
  // Opens a session as `user` (matched without regard to case; the password
  // with regard to case): ORA-01017 for a wrong user or password, ORA-12154
  // when no such file exists, ORA-01122 naming the file when it is damaged or
  // not an engine database (an empty file included), ORA-01157 naming the
  // file and the system's reason when this process cannot read and write
  // the file or write its folder (where the journal files go). Roles granted
  // to the user are enabled only by SET ROLE.
  static std::unique_ptr<Session> logon(const std::string& path, const std::string& user,
                                        const std::string& password);

  // Prepares one statement (a query, DML, DDL, SET ROLE, or a PL/SQL block
  // of procedure calls). Errors are OraError. Queries and DML are translated
  // and prepared once per distinct text and session, then reused. A
  // statement may outlive its session; a routine it calls then cannot reach
  // the session (ORA-01012).
  virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
  // Prepares and executes a statement without bind variables.
  virtual void execute(const std::string& sql) = 0;
  // The SQLite SQL a query or DML statement runs as, for tests and query
  // plans (EXPLAIN QUERY PLAN through prepareNative). Errors are OraError.
  virtual std::string translate(const std::string& sql) = 0;

  // Explicit transaction for bulk loads (the administration tool only);
  // outside one, every statement commits on its own.
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;

  virtual NlsSettings& nls() = 0;
  // Free-form session values routines may keep ("company" and the like).
  virtual void setContext(const std::string& key, const Value& value) = 0;
  virtual Value context(const std::string& key) const = 0;
  // Runs native SQLite SQL on this session's connection, bypassing the
  // Oracle front end and the privilege checks; for the engine's own
  // registered routines (also from inside a routine call). The statement is
  // cached by its text, so preparing it again is cheap. In native SQL a
  // table is one quoted name "SCHEMA.TABLE" with upper-case column names,
  // and dates are Julian day numbers: SELECT "QUANTIDADE" FROM
  // "VARKO_MAT.SALDO_ALMOXARIFADO" WHERE "CODIGO_MATERIAL" = :m. Columns of
  // DATE type come back as Value::Date. Parameters bind by name without the
  // prefix character, matched without regard to case.
  virtual std::unique_ptr<Statement> prepareNative(const std::string& sqliteSql) = 0;
};

}  // namespace oradb
