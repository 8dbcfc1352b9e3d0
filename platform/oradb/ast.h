// The syntax tree of the Oracle dialect, as the parser builds it and the
// translator reads it. Names are stored the way Oracle resolves them:
// unquoted ones upper case, quoted ones as written.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace oradb {

struct Select;
using SelectPtr = std::unique_ptr<Select>;

enum class ExprKind {
  Number,      // text: the literal as written
  String,      // text: the literal's value ('' is the null value)
  Null,
  Date,        // DATE 'YYYY-MM-DD'; text: the literal's value
  Timestamp,   // TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.FF]'; text: the literal's value
  Interval,    // INTERVAL '...' leading [(p)] [TO trailing [(s)]]; text: the literal's value;
               // names: leading field, trailing field ("" for none), the type as normalised
  Bind,        // text: the name as written
  Column,      // names: [schema.][table.]column
  Function,    // names: the routine's name parts; args; distinct; star (COUNT(*))
  Trim,        // TRIM([LEADING|TRAILING|BOTH] [set] FROM s): text "B", "L" or "T"; args: s [, set]
  Negate,      // args[0]
  Arithmetic,  // text: + - * /; args: left, right
  Concat,      // args: the operands of a chain of ||
  Compare,     // text: = <> < <= > >=; args: left, right
  And,         // args: the conjuncts
  Or,          // args: the disjuncts
  Not,         // args[0]
  IsNull,      // args[0]; negated for IS NOT NULL
  Like,        // args: value, pattern [, escape]; negated
  Between,     // args: value, low, high; negated
  InList,      // args: value, items...; negated
  InSelect,    // args[0]: value; select; negated
  Exists,      // select
  Subquery,    // select: a scalar sub-query
  Case,        // args: [operand,] when1, then1, ..., [else]; hasOperand, hasElse
  Rownum,
  Sysdate,
  User,
  Sequence,    // names: the sequence's name parts; text: NEXTVAL or CURRVAL
  Quantified,  // x op ANY|ALL (...): text: the operator; names[0]: ANY or ALL;
               // args: x, items... or select
  Cast,        // CAST(args[0] AS text), text the type as normalised by the parser
  Extract,     // EXTRACT(text FROM args[0]); text: YEAR, MONTH, DAY, HOUR, ...
  Hierarchical,  // text: PRIOR or CONNECT_BY_ROOT with args[0], or the pseudocolumn
                 // LEVEL, CONNECT_BY_ISLEAF or CONNECT_BY_ISCYCLE
};

struct Window;

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  ExprKind kind = ExprKind::Null;
  std::string text;
  std::vector<std::string> names;
  std::vector<ExprPtr> args;
  SelectPtr select;
  bool negated = false;
  bool distinct = false;
  bool star = false;
  bool hasOperand = false;
  bool hasElse = false;
  bool outerJoin = false;          // a column marked (+)
  std::unique_ptr<Window> over;    // an analytic function's OVER (...)
  std::unique_ptr<Window> within;  // LISTAGG's WITHIN GROUP (ORDER BY ...)
  std::unique_ptr<Window> keep;    // KEEP (DENSE_RANK FIRST|LAST ORDER BY ...): its ordering
  bool keepLast = false;           // DENSE_RANK LAST
  bool ignoreNulls = false;        // FIRST_VALUE, LAST_VALUE, NTH_VALUE: IGNORE NULLS
  bool fromLast = false;           // NTH_VALUE: FROM LAST
  std::size_t begin = 0;  // source span, for names of unaliased columns
  std::size_t end = 0;
};

struct SelectItem {
  ExprPtr expr;                    // null for a star
  bool star = false;
  std::vector<std::string> starQualifier;  // t.* or s.t.*
  std::string alias;               // empty when none
  std::size_t begin = 0;
  std::size_t end = 0;
};

enum class JoinKind { Inner, Left, Right, Full, Cross };

struct FromItem {
  // A table or view (names), a derived table (subquery), or a join of two items.
  std::vector<std::string> names;
  SelectPtr subquery;
  std::string alias;
  std::unique_ptr<FromItem> left;  // set for a join
  std::unique_ptr<FromItem> right;
  JoinKind join = JoinKind::Inner;
  ExprPtr on;
  std::vector<std::string> usingColumns;  // JOIN ... USING (columns)
  bool natural = false;                   // NATURAL JOIN: USING the columns both sides have
  bool isJoin() const { return left != nullptr; }
};

struct OrderItem {
  ExprPtr expr;
  bool descending = false;
  enum class Nulls { Default, First, Last } nulls = Nulls::Default;
};

struct QueryBlock {
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<FromItem> from;
  ExprPtr where;
  std::vector<ExprPtr> groupBy;
  // GROUP BY with ROLLUP, CUBE, GROUPING SETS or (): the grouping sets,
  // each the positions in groupBy of its expressions (a position may occur
  // twice, the same text may stand at two positions). Empty for a plain
  // GROUP BY.
  std::vector<std::vector<std::size_t>> groupingSets;
  ExprPtr having;
  // The hierarchical query clause: START WITH, CONNECT BY [NOCYCLE], and
  // the order of siblings (ORDER SIBLINGS BY).
  ExprPtr startWith;
  ExprPtr connectBy;
  bool noCycle = false;
  std::vector<OrderItem> siblingsOrder;
};

enum class SetOperator { UnionAll, Union, Intersect, Minus };

// An analytic window: OVER (PARTITION BY ... ORDER BY ... frame), or the
// ordering of WITHIN GROUP.
struct Window {
  std::vector<ExprPtr> partitionBy;
  std::vector<OrderItem> orderBy;
  std::string frame;  // "ROWS BETWEEN ... AND ...", as SQLite writes it; empty for the default
};

// WITH name [(columns)] AS (query)
struct CommonTable {
  std::string name;
  std::vector<std::string> columns;
  SelectPtr query;
};

// OFFSET n ROWS FETCH FIRST|NEXT n [PERCENT] ROWS ONLY|WITH TIES
struct RowLimit {
  ExprPtr offset;  // null: no OFFSET
  ExprPtr count;   // null: no FETCH, or FETCH without a count (one row)
  bool fetch = false;
  bool percent = false;
  bool withTies = false;
};

// A query: one block, or a compound of terms joined by set operators, with
// an optional ORDER BY and row limiting clause.
struct Select {
  std::vector<CommonTable> with;
  std::unique_ptr<QueryBlock> block;
  std::vector<SelectPtr> terms;
  std::vector<SetOperator> operators;  // operators[i] joins terms[i] and terms[i + 1]
  std::vector<OrderItem> orderBy;
  std::unique_ptr<RowLimit> limit;
};

// --- statements --------------------------------------------------------------

struct QueryStatement {
  SelectPtr select;
};

struct InsertStatement {
  std::vector<std::string> table;
  std::vector<std::string> columns;  // empty: every column in table order
  std::vector<ExprPtr> values;       // VALUES (...), or
  SelectPtr select;                  // INSERT ... SELECT
};

struct Assignment {
  std::string column;
  ExprPtr value;
  // SET (a, b) = (sub-query): the columns, and `value` the sub-query.
  std::vector<std::string> columns;
};

struct UpdateStatement {
  std::vector<std::string> table;
  std::string alias;
  std::vector<Assignment> assignments;
  ExprPtr where;
};

// One INTO clause of INSERT ALL / INSERT FIRST.
struct InsertInto {
  std::vector<std::string> table;
  std::vector<std::string> columns;  // empty: every column in table order
  std::vector<ExprPtr> values;       // empty: the source row's columns in order
};

// WHEN condition THEN INTO ...; a null condition stands for the
// unconditional INTO clauses, or for ELSE in a conditional insert.
struct InsertBranch {
  ExprPtr when;
  std::vector<InsertInto> targets;
};

// INSERT ALL / INSERT FIRST ... sub-query: each source row goes into the
// INTO clauses of every branch whose condition it meets (ALL) or of the
// first one (FIRST), or of ELSE when it meets none.
struct MultiInsertStatement {
  bool first = false;
  bool conditional = false;
  std::vector<InsertBranch> branches;  // WHEN branches, then ELSE when there is one
  bool hasElse = false;
  SelectPtr select;
};

// MERGE INTO target USING source ON (condition) WHEN MATCHED THEN UPDATE
// ... WHEN NOT MATCHED THEN INSERT ...
struct MergeStatement {
  std::vector<std::string> table;
  std::string alias;
  FromItem source;
  ExprPtr on;
  bool updates = false;
  std::vector<Assignment> assignments;
  ExprPtr updateWhere;
  ExprPtr deleteWhere;
  bool inserts = false;
  std::vector<std::string> insertColumns;
  std::vector<ExprPtr> insertValues;
  ExprPtr insertWhere;
};

struct DeleteStatement {
  std::vector<std::string> table;
  std::string alias;
  ExprPtr where;
};

struct ColumnDefinition {
  std::string name;
  std::string type;       // the Oracle type as declared, normalised: NUMBER(12,2), VARCHAR2(100)
  ExprPtr defaultValue;
  bool notNull = false;
  bool primaryKey = false;
};

// A UNIQUE, CHECK or FOREIGN KEY constraint, written with its column or
// out of line.
struct ConstraintDefinition {
  enum class Kind { Unique, Check, ForeignKey } kind = Kind::Unique;
  std::string name;                  // empty: the engine names it SYS_Cnnnnnn
  std::vector<std::string> columns;  // UNIQUE and FOREIGN KEY
  ExprPtr check;                     // CHECK (condition)
  std::vector<std::string> parent;   // REFERENCES table
  std::vector<std::string> parentColumns;  // empty: the parent's primary key
  enum class OnDelete { NoAction, Cascade, SetNull } onDelete = OnDelete::NoAction;
};

struct CreateTableStatement {
  std::vector<std::string> table;
  std::vector<ColumnDefinition> columns;
  std::vector<std::string> primaryKey;
  std::string primaryKeyName;
  std::vector<ConstraintDefinition> constraints;
};

struct CreateIndexStatement {
  std::vector<std::string> index;
  std::vector<std::string> table;
  std::vector<std::string> columns;  // each possibly followed by " DESC"
  bool unique = false;
};

struct CreateSequenceStatement {
  std::vector<std::string> sequence;
  long long start = 1;
  long long increment = 1;
  bool hasMaximum = false;
  long long maximum = 0;
};

struct CreateViewStatement {
  std::vector<std::string> view;
  bool orReplace = false;
  std::string text;  // the view's query text as written
};

struct CreateUserStatement {
  std::string user;
  std::string password;
};

struct CreateRoleStatement {
  std::string role;
  std::string password;  // empty: NOT IDENTIFIED
};

struct GrantStatement {
  std::vector<std::string> privileges;  // SELECT, INSERT, ... or role names when object is empty
  std::vector<std::string> object;
  std::vector<std::string> grantees;
};

struct RoleSetting {
  std::string role;
  bool hasPassword = false;
  std::string password;
};

struct SetRoleStatement {
  std::vector<RoleSetting> roles;  // empty: SET ROLE NONE
};

struct ProcedureCall {
  std::vector<std::string> names;
  std::vector<ExprPtr> args;
  std::size_t offset = 0;
};

struct BlockStatement {
  std::vector<ProcedureCall> calls;
};

struct DropStatement {
  std::string objectKind;  // TABLE, VIEW, SEQUENCE, INDEX, USER, ROLE
  std::vector<std::string> names;
};

struct TransactionStatement {
  bool commit = true;
};

// ALTER SESSION SET parameter = value
struct AlterSessionStatement {
  std::string parameter;  // upper case
  std::string value;      // as written
};

using ParsedStatement =
    std::variant<QueryStatement, InsertStatement, MultiInsertStatement, MergeStatement, UpdateStatement,
                 DeleteStatement, CreateTableStatement,
                 CreateIndexStatement, CreateSequenceStatement, CreateViewStatement, CreateUserStatement,
                 CreateRoleStatement, GrantStatement, SetRoleStatement, BlockStatement, DropStatement,
                 TransactionStatement, AlterSessionStatement>;

}  // namespace oradb
