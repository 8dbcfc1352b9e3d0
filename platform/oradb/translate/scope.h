// The generator's shared ground: the columns and sources a query block
// sees (its scope), the translated expression with its inferred type, and
// the Translator itself. The Translator's work is divided by construct into
// the files of this folder; each section below names its file.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/oradb/ast.h"
#include "platform/oradb/catalog.h"
#include "platform/oradb/engine.h"
#include "platform/oradb/translator.h"

namespace oradb::translate {

// A column as a FROM item offers it.
struct Column {
  std::string name;     // Oracle name
  std::string sqlName;  // name in the generated SQL
  ValueType type = ValueType::Unknown;
  std::string declared;
  std::string expression;  // a joined USING column: its SQL, when not a column of sqlAlias
};

struct Source {
  std::string alias;       // what qualifies its columns: the alias, or the table's own name
  std::string schema;      // for SCHEMA.TABLE.COLUMN, when there is no alias
  bool explicitAlias = false;
  std::string sqlAlias;
  std::vector<Column> columns;
  bool hasRowid = false;
  std::string rowidColumn;  // a table's ROWID carried by a derived relation: its column there
  // USING and NATURAL join columns (true for NATURAL): named only
  // unqualified, through the join.
  std::map<std::string, bool> joinedColumns;
};

// GROUP BY's expressions (grouping.cpp). With grouping sets the block's
// rows are read once per set, joined to a table of the sets; a grouping
// expression outside aggregates reads null in the rows of a set without it.
struct GroupingSets {
  std::vector<const Expr*> expressions;  // distinct by their translation
  std::vector<std::string> sql;          // that translation
  // The table of sets: column1 the set's number, column2 its mask (bit i:
  // expression i left out), column3 how many equal sets come before it.
  // Empty for a plain GROUP BY, or a single set.
  std::string table;
  // While the select list, HAVING and ORDER BY are translated.
  mutable bool active = false;
};
struct Hierarchy;

struct Scope {
  std::vector<Source> sources;
  Hierarchy* hierarchy = nullptr;  // of a hierarchical query block (hierarchies.cpp)
  std::string rownum;  // ROWNUM, when the rows are numbered before the block reads them (row_limiting.cpp)
  const Scope* outer = nullptr;
  // For Oracle's grouping rule: while the select list, HAVING and ORDER BY
  // are translated, columns of this block met outside an aggregate.
  mutable bool recording = false;
  mutable int aggregateDepth = 0;
  mutable std::vector<std::string> ungrouped;
  const GroupingSets* grouping = nullptr;  // of a block with GROUP BY
};

// A translated expression.
struct Gen {
  std::string sql;
  ValueType type = ValueType::Unknown;
  std::string declared;  // declared Oracle type of a bare column, else empty
  bool atomic = true;    // can be an operand without parentheses
  bool textLiteral = false;
};

struct SelectResult {
  std::string sql;
  std::vector<Column> columns;
  bool orderedOrLimited = false;
  bool limited = false;  // a ROWNUM filter limits its rows
  bool singleRow = false;  // at most one row: one group without GROUP BY, or from DUAL alone
  // For a row limiting clause: the query's sort keys, columns of its
  // result (hidden ones named ora_key_n in a query block), with direction.
  std::vector<std::string> orderKeys;
};

// The hierarchy a query block with CONNECT BY builds, and how the names
// of its operators and pseudocolumns are translated at each step.
struct Hierarchy {
  enum class Phase {
    Start,    // the START WITH condition: LEVEL is 1
    Connect,  // the CONNECT BY condition: PRIOR reads `parent`
    Values,   // a value carried from row to row (CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH, PRIOR)
    Rows,     // the rest of the block, reading the built hierarchy
  } phase = Phase::Start;
  bool noCycle = false;
  std::string alias;               // the built hierarchy in the block's FROM
  std::string level;               // LEVEL while the hierarchy is built
  const Scope* parent = nullptr;   // the parent row's columns
  std::vector<std::string> keys;   // PRIOR's operands on the child row: what tells a loop
  std::map<const Expr*, Column> values;  // carried values: their column in the hierarchy
  bool leafWanted = false;
  bool cycleWanted = false;
};

// Type rules (types.cpp).
const char* typeName(ValueType t);
Gen typed(std::string sql, ValueType type, bool atomic = true);
std::string operand(const Gen& g);

// ROWNUM (row_limiting.cpp).
bool containsRownum(const Expr& e);

// TIMESTAMP and INTERVAL values (datetimes.cpp).
bool isDatetime(ValueType t);  // DATE or TIMESTAMP
bool isInterval(ValueType t);
Gen declaredAs(Gen g, std::string declared);

// The derived relations the generator builds (a hierarchy, rows numbered
// before a block reads them) cannot read columns of an enclosing query in
// SQLite, so they are translated without the enclosing scopes: a name not
// found there (ORA-00904) in a sub-query is refused as unimplemented.
[[noreturn]] void rethrowDetached(const OraError& e, const Scope& scope, const std::string& construct);

// Aggregates (grouping.cpp).
bool isAggregateName(const std::string& name);
bool isAggregate(const Expr& e);
// True when an aggregate occurs in the expression (sub-queries aside).
bool containsAggregate(const Expr& e);
// True when a column occurs in the expression outside every aggregate.
bool columnOutsideAggregates(const Expr& e);

class Translator {
 public:
  Translator(const std::string& text, Catalog& catalog) : text_(text), catalog_(catalog) {}

  // Statements (translator.cpp, writing.cpp and merge.cpp).
  Translation query(const Select& select);
  Translation insert(const InsertStatement& s);
  Translation multiInsert(const MultiInsertStatement& s);
  Translation merge(const MergeStatement& s);
  Translation update(const UpdateStatement& s);
  Translation remove(const DeleteStatement& s);
  // Integrity constraints (constraints.cpp).
  std::string check(const Expr& condition, const TableMeta& table);
  Translation arguments(const std::vector<ExprPtr>& args);

 private:
  // A scalar sub-query being translated: the outer columns it reads (the
  // key its value is kept under) and whether its value depends on them
  // alone within one execution.
  struct Correlation {
    const Scope* outer;  // the scope the sub-query sits in
    std::vector<std::string> keys;
    bool keepable = true;
  };

  struct CommonTableResult {
    std::string name;
    std::string sqlName;
    std::vector<Column> columns;
    std::size_t copies = 1;  // of query blocks SQLite makes for one reading (see readCommonTable)
  };

  // SQLite copies a WITH query for each place that reads it, the queries
  // it reads included: a chain of queries each reading the one before twice
  // doubles at each step. The copies a statement makes are counted and
  // bounded.
  static constexpr std::size_t kMostCopies = 4096;

  Translation finish(std::string sql);
  Translation finishSteps(std::vector<Step> steps);

  // --- Writing statements (writing.cpp).

  static void checkCount(std::size_t given, std::size_t wanted);
  std::shared_ptr<const TableMeta> writableTable(const std::string& name, const std::string& privilege);

  // Wraps a value written into a column so that the column's declared size
  // is enforced and the value stored in the column's form.
  std::string fit(const ColumnMeta& c, const std::string& table, const Gen& value);
  Gen sequence(const Expr& e);

  // SET column = value, ... of UPDATE and MERGE: each value fitted to its
  // column; (a, b) = (sub-query) with Oracle's single row (ORA-01427) and
  // nulls when the sub-query finds none.
  std::string assignments(const std::vector<Assignment>& list, const TableMeta& table, const std::string& name,
                          const Scope& scope, std::vector<std::string>& columns);
  std::string rowAssignment(const Assignment& a, const TableMeta& table, const std::string& name, const Scope& scope);
  std::string notNullWhenUpdated(const ColumnMeta& c, const std::string& table, std::string value);

  // The INTO clauses of INSERT ALL / FIRST, reading the source rows kept in
  // `source`: one INSERT step each, for the rows `condition` selects.
  Step insertInto(const InsertInto& into, const Source& source, const Scope& scope, const std::string& condition);

  // The columns named by INSERT's column list (all of them when empty).
  static std::vector<const ColumnMeta*> targetColumns(const TableMeta& table, const std::vector<std::string>& names);

  // INSERT ALL and MERGE keep their source rows in a temporary table, so
  // that each step reads them as they were: the step that keeps them, read
  // from `from` under the source's alias. A sequence an INSERT ALL names
  // gives one value per source row (Oracle's rule for a statement), kept
  // as a column of that table (rowSequences_, while its INTO clauses are
  // translated).
  struct RowSequences {
    std::string alias;  // of the kept source rows
    std::map<std::string, std::pair<std::string, bool>> columns;  // sequence: its column, NEXTVAL named
  };
  Step keptSource(const Source& source, const std::string& from, const RowSequences* sequences);

  // MERGE (merge.cpp): ORA-38104 for a column of the ON condition that the
  // SET list updates.
  void checkOnColumns(const MergeStatement& s, const TableMeta& table, const Source& source);

  // --- Names and correlations (scope.cpp).

  std::string sqlAlias(const std::string& wanted);
  Source tableSource(const TableMeta& table, const std::string& tableName, const std::string& alias,
                     const std::string& qualifiedName);
  Gen columnGen(const Source& s, const Column& c);
  Gen rowid(const Source& s);
  Gen column(const Expr& e, const Scope& scope);

  // A column marked (+) is allowed only in a WHERE condition of its own
  // query block; there the columns it meets are noted to build the join.
  void noteOuterJoinReference(const Expr& e, const Scope& found, const Source& source);

  // A column found in scope `found`: an outer column of every sub-query
  // being translated that sits in that scope or inside it.
  void noteCorrelation(const Scope& found, const std::string& sql);

  // Something whose value may change from call to call (SYSDATE, a
  // sequence, a routine not declared deterministic): the sub-queries being
  // translated are run every time.
  void noteVolatile();

  // A scalar sub-query of a query, translated as `inner`: when it reads
  // outer columns and nothing volatile, its value is kept per execution by
  // those columns' values (subquery_cache.h); otherwise `inner` as it is.
  Gen keptSubquery(const Correlation& c, Gen inner);
  Gen bind(const std::string& name);
  static std::string uniqueName(const std::string& name, std::set<std::string>& used);

  // --- Queries: WITH, compound queries, query blocks, ORDER BY (queries.cpp).

  void readCommonTable(const CommonTableResult& table);

  // WITH: each query named once, in the generated SQL as SQLite's own WITH,
  // visible to the queries after it and to the main query.
  SelectResult select(const Select& s, const Scope* outer);
  const CommonTableResult* commonTable(const std::vector<std::string>& names) const;
  SelectResult selectBody(const Select& s, const Scope* outer);
  static std::string direction(const OrderItem& item);

  // True when a select list's "sql AS name" items hold `sql`.
  static bool selectsSql(const std::vector<std::string>& items, const std::string& sql);

  // 1-based position of an ORDER BY item naming a result column (by number
  // or by name), 0 when it names none.
  static int outputPosition(const Expr& e, const std::vector<Column>& columns);
  SelectResult block(const QueryBlock& b, const Scope* outer, const std::vector<OrderItem>& orderBy);
  SelectResult blockBody(const QueryBlock& b, const Scope* outer, const std::vector<OrderItem>& orderBy);
  void expandStar(const SelectItem& item, const Scope& scope, std::vector<Column>& columns,
                  std::vector<std::string>& items, std::set<std::string>& sqlNames);

  // --- ROWNUM and the row limiting clause (row_limiting.cpp).

  // OFFSET and FETCH: the rows of `r` numbered and ranked in its order,
  // those the clause keeps returned in that order.
  void limitRows(const RowLimit& limit, SelectResult& r);

  // Every column of the FROM items under a name of its own (a table's
  // ROWID too): the select list of a derived relation that carries them.
  // The sources of `scope` then read them from `alias`.
  std::vector<std::string> carryColumns(Scope& scope, const std::string& alias);

  // True when block `b` must number its rows before it reads them: ROWNUM
  // in a block that groups, or a ROWNUM filter of a block that sorts,
  // groups or removes duplicates over a view or sub-query.
  bool numbersFirst(const QueryBlock& b, const std::vector<OrderItem>& orderBy, bool filtered, const Scope& scope);

  // The rows of the FROM list (`fromSql`) the WHERE `conditions` pass,
  // numbered and cut to `limit` (when not empty), as one derived relation
  // that `scope` reads from then on; `fromSql` then names it.
  void numberRows(Scope& scope, std::string& fromSql, std::vector<const Expr*>& conditions, const std::string& limit);

  // UPDATE ... SET c = ROWNUM: the rows `where` passes, numbered, joined to
  // the updated table `table` (read as `scope`'s one source).
  std::string numberedUpdate(const std::string& table, Scope& scope, const Expr* where);

  // Splits ROWNUM filters off a WHERE clause; returns the remaining
  // condition (null when none) and sets `limit`.
  const Expr* rownumLimit(const Expr* where, std::vector<const Expr*>& rest, std::string& limit);

  // What tells the rows of a FROM list apart: the ROWID of each table (-1
  // for a table outer-joined without a match).
  static std::string rowKeys(const Scope& scope);

  // --- Hierarchical queries (hierarchies.cpp).

  // Builds the hierarchy of block `b` from its FROM list (`fromSql`) and
  // its join conditions (taken out of `conditions`); `fromSql` then names
  // the built hierarchy, which `scope` reads from then on.
  void buildHierarchy(const QueryBlock& b, const std::vector<OrderItem>& orderBy, Scope& scope, Hierarchy& h,
                      std::string& fromSql, std::vector<const Expr*>& conditions);
  // PRIOR, CONNECT_BY_ROOT, LEVEL, CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE.
  Gen hierarchical(const Expr& e, const Scope& scope);
  Gen connectByPath(const Expr& e, const Scope& scope);

  // --- FROM items, joins and outer joins (joins.cpp).

  std::string fromItem(const FromItem& item, Scope& scope);

  // The one visible column of that name among sources [begin, end), or null.
  static std::pair<Source*, const Column*> visibleColumn(Scope& scope, std::size_t begin, std::size_t end,
                                                       const std::string& name);

  // NATURAL JOIN's columns: those of the right side the left side has too.
  static std::vector<std::string> commonColumns(Scope& scope, std::size_t leftBegin, std::size_t rightBegin);

  // JOIN ... USING (columns): each column equal on both sides; afterwards
  // the column is named without qualifier and stands for the left side's
  // value (the right side's in a RIGHT JOIN, the one present in a FULL JOIN).
  std::string joinUsing(JoinKind kind, const std::vector<std::string>& columns, bool natural, Scope& scope,
                        std::size_t leftBegin, std::size_t rightBegin);
  Source derivedSource(const SelectResult& r, const std::string& alias);

  // The FROM list with Oracle's outer joins: each WHERE condition with a
  // column marked (+) joins that column's table to the tables the condition
  // names otherwise. The generated SQL lists the other FROM items as they
  // were written and then LEFT JOINs each outer-joined item, once the items
  // its conditions name are all there, ON all its conditions. The
  // conditions used so are taken out of `conditions`.
  std::string outerJoins(const QueryBlock& b, const Scope& scope, const std::vector<std::string>& fromParts,
                         const std::vector<std::size_t>& firstSources, std::vector<const Expr*>& conditions);

  // --- Aggregates and groups (grouping.cpp).

  // Oracle refuses a column outside an aggregate that no GROUP BY
  // expression holds; SQLite would take it from an arbitrary row.
  static void checkGrouping(const std::vector<std::string>& columns, const std::vector<std::string>& groups);

  // The argument of an aggregate over aggregates (MAX(COUNT(*))): computed
  // per group by an inner query, whose column the outer aggregate reads.
  Gen nestedArgument(const Expr& arg, const Scope& scope);

  // LISTAGG([DISTINCT] value [, delimiter]) WITHIN GROUP (ORDER BY ...):
  // an aggregate of our own, SQLite's group_concat taking no order.
  Gen listagg(const Expr& e, const Scope& scope);
  Gen aggregate(const Expr& e, const Scope& scope);
  // Flags of a sort key for the engine's own ordered aggregates: 1
  // descending, 2 nulls first.
  static std::string orderFlags(const OrderItem& item);

  // GROUP BY: its distinct expressions into `sets`; with ROLLUP, CUBE or
  // GROUPING SETS the table of sets to join to the FROM list (returned) and
  // the terms of SQLite's GROUP BY into `groups`.
  std::string groupingSets(const QueryBlock& b, const Scope& scope, GroupingSets& sets,
                           std::vector<std::string>& groups);

  // A grouping expression of an enclosing grouped block, outside its
  // aggregates: null in the rows of the sets without it. False when `e` is
  // none.
  bool groupedValue(const Expr& e, const Scope& scope, Gen& out);

  // GROUPING(x), GROUPING_ID(x, ...) and GROUP_ID().
  Gen groupingFunction(const Expr& e, const Scope& scope);

  // --- Analytic functions (analytics.cpp).

  // An analytic function: SQLite's window functions, with Oracle's order of
  // NULLs in the window's ORDER BY. Oracle computes them after WHERE, GROUP
  // BY and HAVING, so only the select list and ORDER BY may hold them.
  Gen analytic(const Expr& e, const Scope& scope);

  // The window of an analytic function: OVER (PARTITION BY ... ORDER BY ... frame).
  std::string windowClauses(const Window& w, const Scope& scope);

  // MIN, MAX, SUM, AVG and COUNT KEEP (DENSE_RANK FIRST|LAST ORDER BY ...),
  // an aggregate or, with OVER (PARTITION BY ...), an analytic function.
  Gen keep(const Expr& e, const Scope& scope);

  // --- Expressions and conditions (expressions.cpp).

  std::string condition(const Expr& e, const Scope& scope);

  // A WHERE, HAVING or ON clause holds a condition: a value alone (WHERE 1)
  // is ORA-00920.
  static void checkCondition(const Expr& e);
  Gen expr(const Expr& e, const Scope& scope);

  // x op ANY (...) and x op ALL (...) with Oracle's three-valued answer:
  // ANY is true when some comparison is true, else null when some is null,
  // else false (an empty set gives false); ALL is false when some comparison
  // is false, else null when some is null, else true.
  Gen quantified(const Expr& e, const Scope& scope);

  // CAST(x AS type): numbers rounded to the type's scale and refused beyond
  // its precision (ORA-01438); text cut to the length, a number's or date's
  // text refused beyond it (ORA-25137), CHAR padded; a date only from text, a number only from text or numbers.
  Gen cast(const Expr& e, const Scope& scope);

  // EXTRACT(YEAR|MONTH|DAY FROM date); a DATE has no time zone, and Oracle
  // takes hours, minutes and seconds only from a TIMESTAMP.
  Gen extract(const Expr& e, const Scope& scope);
  Gen dateLiteral(const std::string& text);
  Gen arithmetic(const Expr& e, const Scope& scope);
  // + - * / of numbers, and of DATEs with numbers.
  Gen dateArithmetic(char op, const Gen& l, const Gen& r);
  Gen caseExpression(const Expr& e, const Scope& scope);

  // --- TIMESTAMP and INTERVAL values (datetimes.cpp).

  Gen timestampLiteral(const std::string& text);
  Gen intervalLiteral(const Expr& e);
  // The text of a TIMESTAMP in NLS_TIMESTAMP_FORMAT, of an interval as
  // Oracle writes it.
  static Gen datetimeText(const Gen& g);
  // Arithmetic where a TIMESTAMP or an interval takes part, with Oracle's
  // result types: datetime - datetime is an INTERVAL DAY TO SECOND, a
  // TIMESTAMP with a number a DATE, a datetime with an interval keeps its
  // type, intervals add to and scale as intervals.
  Gen datetimeArithmetic(char op, const Gen& l, const Gen& r);
  Gen datetimeExtract(const std::string& field, const Gen& v);
  // CAST to TIMESTAMP or INTERVAL, and of them to DATE.
  static Gen datetimeCast(const Gen& v, const ColumnMeta& target);
  // SYSTIMESTAMP, LOCALTIMESTAMP, TO_TIMESTAMP, NUMTODSINTERVAL and
  // NUMTOYMINTERVAL; false for another name.
  bool datetimeFunction(const Expr& e, const Scope& scope, Gen& out);
  static Gen datetimeToChar(const std::vector<Gen>& args);
  // SUM and AVG of intervals, which are intervals; ORA-00932 for timestamps.
  static Gen intervalTotal(const std::string& name, const Gen& argument, bool distinct);

  // --- Functions (functions.cpp).

  std::vector<Gen> arguments(const Expr& e, const Scope& scope);
  static void arity(const Expr& e, std::size_t min, std::size_t max);
  static std::string call(const std::string& name, const std::vector<Gen>& args, bool asText = false);
  Gen function(const Expr& e, const Scope& scope);

  // Oracle's built-in functions. Returns false for a name that is not one.
  bool builtin(const Expr& e, const Scope& scope, Gen& out);
  Gen routineCall(const Expr& e, const Scope& scope);

  // --- Type rules (types.cpp).

  // Text view of a value for text operations: dates become text in the
  // session's date format (numbers are turned into text by the functions).
  static Gen textual(const Gen& g);
  static bool isCharColumn(const Gen& g);

  // Oracle compares blank-padded only when both sides are CHAR values or
  // text literals, otherwise without padding. A CHAR column carries SQLite's
  // RTRIM collation, which an explicit collation on the left overrides.
  static std::string collation(const Gen& l, const Gen& r);

  // A value converted to `target` as Oracle converts it implicitly.
  static Gen convertTo(const Gen& g, ValueType target);

  // Oracle's implicit conversion of text compared with a number or a date.
  static void harmonise(Gen& a, Gen& b);

  // The type of DECODE, NVL and NVL2: that of the first result whose type
  // is known; Oracle converts the others to it.
  static ValueType firstType(const std::vector<Gen>& values);

  // The type of CASE and COALESCE: Oracle refuses a mix of numbers and text.
  static ValueType commonType(const std::vector<Gen>& values);

  const std::string& text_;
  Catalog& catalog_;
  std::set<std::string> usedAliases_;
  std::vector<std::string> parameters_;
  std::set<std::string> bindKeys_;
  bool usesSequence_ = false;
  bool sequencesAllowed_ = false;
  const QueryBlock* topLevel_ = nullptr;
  std::set<std::string> sequencesUsed_;
  // Values of correlated scalar sub-queries are kept per execution in
  // queries only: a statement that writes may change what they read.
  bool keepSubqueryValues_ = false;
  std::vector<Correlation> correlations_;  // the sub-queries being translated, innermost last
  int subquerySites_ = 0;
  bool aggregates_ = false;
  int definerRights_ = 0;
  // Analytic functions and ROWNUM's numbering may be written here (1), or
  // ROWNUM's numbering alone (2: in an aggregate's argument).
  int windowsAllowed_ = 0;
  bool orderKeysWanted_ = false;  // the next query block's sort keys, for a row limiting clause
  std::vector<CommonTableResult> commonTables_;
  std::size_t copies_ = 0;  // query blocks SQLite copies for the WITH queries read so far
  std::vector<std::string> defining_;  // WITH queries being translated, for a recursive one
  struct NestedAggregates {
    std::string alias;               // the inner query's
    std::vector<std::string> inner;  // its select list: the outer aggregates' arguments
  };
  NestedAggregates* nested_ = nullptr;  // of the select list being translated, when it groups
  bool nestingAggregates_ = false;
  const Scope* outerJoinScope_ = nullptr;  // the block whose (+) conditions are being read
  std::vector<std::pair<std::size_t, bool>> outerJoinReferences_;  // source, marked (+)
  RowSequences* rowSequences_ = nullptr;
};

// The temporary table holding the source rows of MERGE and INSERT ALL.
inline constexpr const char* kKeptSource = "temp.\"oradb_source\"";

}  // namespace oradb::translate
