#include "platform/oradb/parser.h"

#include <charconv>
#include <set>

#include "platform/oradb/engine.h"
#include "platform/oradb/errors.h"
#include "platform/oradb/lexer.h"

namespace oradb {
namespace {

using detail::fail;
using detail::unsupported;

// Oracle's reserved words: never an identifier or alias unless quoted.
const std::set<std::string>& reservedWords() {
  static const std::set<std::string> words = {
      "ALL",      "ALTER",    "AND",     "ANY",       "AS",      "ASC",     "BETWEEN",   "BY",
      "CHAR",     "CHECK",    "CLUSTER", "COLUMN",    "COMMENT", "CONNECT", "CREATE",    "CURRENT",
      "DATE",     "DECIMAL",  "DEFAULT", "DELETE",    "DESC",    "DISTINCT", "DROP",     "ELSE",
      "EXCLUSIVE", "EXISTS",  "FLOAT",   "FOR",       "FROM",    "GRANT",   "GROUP",     "HAVING",
      "IDENTIFIED", "IN",     "INDEX",   "INSERT",    "INTEGER", "INTERSECT", "INTO",    "IS",
      "LIKE",     "LOCK",     "MINUS",   "MODE",      "NOT",     "NOWAIT",  "NULL",      "NUMBER",
      "OF",       "ON",       "OPTION",  "OR",        "ORDER",   "PRIOR",   "PUBLIC",    "RAW",
      "RENAME",   "RESOURCE", "REVOKE",  "ROW",       "ROWID",   "ROWNUM",  "ROWS",      "SELECT",
      "SET",      "SHARE",    "SIZE",    "SMALLINT",  "START",   "SYNONYM", "SYSDATE",   "TABLE",
      "THEN",     "TO",       "TRIGGER", "UNION",     "UNIQUE",  "UPDATE",  "USER",      "VALUES",
      "VARCHAR",  "VARCHAR2", "VIEW",    "WHENEVER",  "WHERE",   "WITH"};
  return words;
}

// Words that end an expression or a table reference and so cannot be an alias.
const std::set<std::string>& clauseWords() {
  static const std::set<std::string> words = {"JOIN", "INNER", "LEFT",  "RIGHT", "FULL",   "CROSS",
                                              "OUTER", "NATURAL", "WHEN", "END",  "NULLS", "ESCAPE",
                                              "FETCH", "OFFSET", "USING", "CASE"};
  return words;
}

class Parser {
 public:
  explicit Parser(const std::string& sql) : sql_(sql), tokens_(tokenize(sql)) {}

  ParsedStatement statement() {
    const Token& t = peek();
    if (t.kind == TokenKind::End) fail(900, "invalid SQL statement");
    if (t.isWord("SELECT") || t.isWord("WITH") || t.isSymbol("(")) return finish(QueryStatement{select()});
    if (t.isWord("INSERT")) {
      if (peek(1).isWord("ALL") || peek(1).isWord("FIRST")) return finish(multiInsert());
      return finish(insert());
    }
    if (t.isWord("MERGE")) return finish(merge());
    if (t.isWord("UPDATE")) return finish(update());
    if (t.isWord("DELETE")) return finish(deleteStatement());
    if (t.isWord("CREATE")) return finish(create());
    if (t.isWord("GRANT")) return finish(grant());
    if (t.isWord("SET")) return finish(setRole());
    if (t.isWord("DROP")) return finish(drop());
    if (t.isWord("BEGIN")) return block();
    if (t.isWord("DECLARE")) unsupported("PL/SQL block with declarations");
    if (t.isWord("COMMIT") || t.isWord("ROLLBACK")) {
      const bool commit = next().text == "COMMIT";
      acceptWord("WORK");
      return finish(TransactionStatement{commit});
    }
    if (t.isWord("ALTER") && peek(1).isWord("SESSION")) return finish(alterSession());
    if (t.isWord("ALTER") || t.isWord("TRUNCATE") || t.isWord("REVOKE") ||
        t.isWord("LOCK") || t.isWord("COMMENT") || t.isWord("RENAME")) {
      unsupported(t.text + " statement");
    }
    fail(900, "invalid SQL statement");
  }

  SelectPtr queryOnly() {
    SelectPtr s = select();
    endOfStatement();
    return s;
  }

 private:
  // --- token access ----------------------------------------------------------

  const Token& peek(std::size_t ahead = 0) const {
    const std::size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  const Token& next() {
    const Token& t = peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  std::size_t lastEnd() const {
    if (pos_ == 0) return 0;
    const Token& t = tokens_[pos_ - 1];
    return t.offset + t.length;
  }
  bool acceptWord(const char* w) {
    if (!peek().isWord(w)) return false;
    next();
    return true;
  }
  bool acceptSymbol(const char* s) {
    if (!peek().isSymbol(s)) return false;
    next();
    return true;
  }
  void expectWord(const char* w) {
    if (!acceptWord(w)) missing(std::string(w));
  }
  void expectSymbol(const char* s) {
    if (acceptSymbol(s)) return;
    if (std::string(s) == ")") fail(907, "missing right parenthesis");
    if (std::string(s) == "(") fail(906, "missing left parenthesis");
    if (std::string(s) == ",") fail(917, "missing comma");
    missing(s);
  }
  [[noreturn]] void missing(const std::string& what) {
    if (what == "FROM") fail(923, "FROM keyword not found where expected");
    if (peek().kind == TokenKind::End) fail(921, "unexpected end of SQL command");
    fail(905, "missing keyword");
  }

  template <typename T>
  ParsedStatement finish(T&& statement) {
    endOfStatement();
    return ParsedStatement(std::forward<T>(statement));
  }

  void endOfStatement() {
    // One closing semicolon is tolerated; anything else after a complete
    // statement is an error, as in Oracle.
    acceptSymbol(";");
    if (peek().kind != TokenKind::End) fail(933, "SQL command not properly ended");
  }

  // An identifier: an unquoted word that is not reserved, or a quoted name.
  bool atIdentifier() const {
    const Token& t = peek();
    return t.kind == TokenKind::Quoted || (t.kind == TokenKind::Word && reservedWords().count(t.text) == 0);
  }
  std::string identifier() {
    if (!atIdentifier()) {
      if (peek().kind == TokenKind::End) fail(921, "unexpected end of SQL command");
      fail(904, "invalid identifier");
    }
    return next().text;
  }
  std::vector<std::string> qualifiedName() {
    std::vector<std::string> names{identifier()};
    while (peek().isSymbol(".") && (peek(1).kind == TokenKind::Word || peek(1).kind == TokenKind::Quoted)) {
      next();
      names.push_back(next().text);
    }
    return names;
  }
  bool atAlias() const {
    const Token& t = peek();
    if (t.kind == TokenKind::Quoted) return true;
    return t.kind == TokenKind::Word && reservedWords().count(t.text) == 0 && clauseWords().count(t.text) == 0;
  }

  // --- queries ---------------------------------------------------------------

  // One level of nesting: a query, a parenthesised expression, a sign or a
  // NOT. Each level costs stack here, in the generator and in SQLite, so the
  // depth is bounded (Oracle nests at most 255 sub-queries).
  class Level {
   public:
    explicit Level(Parser& parser) : parser_(parser) {
      if (++parser_.depth_ > kMaxDepth) {
        --parser_.depth_;
        unsupported("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
      }
    }
    ~Level() { --parser_.depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    Parser& parser_;
  };
  static constexpr int kMaxDepth = 256;

  SelectPtr select() {
    const Level level(*this);
    std::vector<CommonTable> with;
    if (acceptWord("WITH")) {
      if (peek().isWord("FUNCTION") || peek().isWord("PROCEDURE")) unsupported("WITH " + peek().text);
      do with.push_back(commonTable());
      while (acceptSymbol(","));
    }
    auto result = std::make_unique<Select>();
    result->terms.push_back(selectTerm());
    for (;;) {
      SetOperator op;
      if (acceptWord("UNION")) {
        op = acceptWord("ALL") ? SetOperator::UnionAll : SetOperator::Union;
      } else if (acceptWord("INTERSECT")) {
        op = SetOperator::Intersect;
      } else if (acceptWord("MINUS")) {
        op = SetOperator::Minus;
      } else {
        break;
      }
      result->operators.push_back(op);
      result->terms.push_back(selectTerm());
    }
    if (result->terms.size() == 1 && result->terms[0]->block && result->terms[0]->orderBy.empty() &&
        !result->terms[0]->limit) {
      result->block = std::move(result->terms[0]->block);
      result->terms.clear();
    }
    if (acceptWord("ORDER")) {
      const bool siblings = acceptWord("SIBLINGS");
      expectWord("BY");
      std::vector<OrderItem>& items = siblings && result->block ? result->block->siblingsOrder : result->orderBy;
      do items.push_back(orderItem());
      while (acceptSymbol(","));
      // Siblings are ordered only in a hierarchical query block.
      if (siblings && (!result->block || !result->block->connectBy)) {
        fail(30929, "ORDER SIBLINGS BY clause not allowed here");
      }
    }
    if (peek().isWord("OFFSET") || peek().isWord("FETCH")) result->limit = rowLimit();
    if (peek().isWord("FOR")) unsupported("FOR UPDATE");
    result->with = std::move(with);
    return result;
  }

  // [OFFSET n ROW|ROWS] [FETCH FIRST|NEXT [n [PERCENT]] ROW|ROWS ONLY|WITH TIES]
  std::unique_ptr<RowLimit> rowLimit() {
    auto limit = std::make_unique<RowLimit>();
    if (acceptWord("OFFSET")) {
      limit->offset = expression();
      if (!acceptWord("ROWS")) expectWord("ROW");
    }
    if (acceptWord("FETCH")) {
      limit->fetch = true;
      if (!acceptWord("FIRST")) expectWord("NEXT");
      if (!peek().isWord("ROW") && !peek().isWord("ROWS")) {
        limit->count = expression();
        limit->percent = acceptWord("PERCENT");
      }
      if (!acceptWord("ROWS")) expectWord("ROW");
      if (acceptWord("WITH")) {
        expectWord("TIES");
        limit->withTies = true;
      } else {
        expectWord("ONLY");
      }
    }
    return limit;
  }

  CommonTable commonTable() {
    CommonTable table;
    table.name = identifier();
    if (peek().isSymbol("(")) table.columns = columnList();
    expectWord("AS");
    expectSymbol("(");
    table.query = select();
    expectSymbol(")");
    if (peek().isWord("SEARCH") || peek().isWord("CYCLE")) unsupported("recursive WITH clause");
    return table;
  }

  // True when a sub-query starts here (after its opening parenthesis).
  bool atQuery() const { return peek().isWord("SELECT") || peek().isWord("WITH"); }

  SelectPtr selectTerm() {
    if (acceptSymbol("(")) {
      SelectPtr inner = select();
      expectSymbol(")");
      return inner;
    }
    auto term = std::make_unique<Select>();
    term->block = queryBlock();
    return term;
  }

  OrderItem orderItem() {
    OrderItem item;
    item.expr = expression();
    if (acceptWord("DESC")) {
      item.descending = true;
    } else {
      acceptWord("ASC");
    }
    if (acceptWord("NULLS")) {
      if (acceptWord("FIRST")) {
        item.nulls = OrderItem::Nulls::First;
      } else {
        expectWord("LAST");
        item.nulls = OrderItem::Nulls::Last;
      }
    }
    return item;
  }

  std::unique_ptr<QueryBlock> queryBlock() {
    expectWord("SELECT");
    auto block = std::make_unique<QueryBlock>();
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) {
      block->distinct = true;
    } else {
      acceptWord("ALL");
    }
    do block->items.push_back(selectItem());
    while (acceptSymbol(","));
    expectWord("FROM");
    do block->from.push_back(fromItem());
    while (acceptSymbol(","));
    if (acceptWord("WHERE")) block->where = condition();
    hierarchicalClause(*block);
    if (acceptWord("GROUP")) {
      expectWord("BY");
      groupByClause(*block);
    }
    if (acceptWord("HAVING")) block->having = condition();
    return block;
  }

  // GROUP BY's elements, concatenated: each element's grouping sets
  // combined with every set of the elements before it. Only ROLLUP, CUBE,
  // GROUPING SETS and () make the sets explicit; a plain list stays one.
  using GroupingSets = std::vector<std::vector<std::size_t>>;
  static constexpr std::size_t kMostGroupingSets = 4096;

  void groupByClause(QueryBlock& block) {
    GroupingSets sets{{}};
    bool extended = false;
    do {
      const GroupingSets element = groupingElement(block, extended, false);
      GroupingSets combined;
      for (const auto& left : sets) {
        for (const auto& right : element) {
          if (combined.size() == kMostGroupingSets) {
            unsupported("more than " + std::to_string(kMostGroupingSets) + " grouping sets");
          }
          combined.push_back(left);
          combined.back().insert(combined.back().end(), right.begin(), right.end());
        }
      }
      sets = std::move(combined);
    } while (acceptSymbol(","));
    if (extended) block.groupingSets = std::move(sets);
  }

  // One element of GROUP BY (or of GROUPING SETS, `inSets`): ROLLUP (...),
  // CUBE (...), GROUPING SETS (...), () or a list (a, b) of expressions, or
  // an expression.
  GroupingSets groupingElement(QueryBlock& block, bool& extended, bool inSets) {
    const bool rollup = peek().isWord("ROLLUP") && peek(1).isSymbol("(");
    const bool cube = peek().isWord("CUBE") && peek(1).isSymbol("(");
    if (rollup || cube) {
      extended = true;
      next();
      expectSymbol("(");
      std::vector<std::vector<std::size_t>> items;
      do items.push_back(groupingList(block));
      while (acceptSymbol(","));
      expectSymbol(")");
      return rollup ? rollupSets(items) : cubeSets(items);
    }
    if (!inSets && peek().isWord("GROUPING") && peek(1).isWord("SETS")) {
      extended = true;
      next();
      next();
      expectSymbol("(");
      GroupingSets sets;
      do {
        for (auto& set : groupingElement(block, extended, true)) {
          if (sets.size() == kMostGroupingSets) {
            unsupported("more than " + std::to_string(kMostGroupingSets) + " grouping sets");
          }
          sets.push_back(std::move(set));
        }
      } while (acceptSymbol(","));
      expectSymbol(")");
      return sets;
    }
    if (peek().isSymbol("(") && peek(1).isSymbol(")")) extended = true;
    return {groupingList(block)};
  }

  // An expression, or a parenthesised list of them taken together; the
  // positions in block.groupBy of what it adds.
  std::vector<std::size_t> groupingList(QueryBlock& block) {
    std::vector<std::size_t> positions;
    if (peek().isSymbol("(") && !peek(1).isWord("SELECT") && !peek(1).isWord("WITH")) {
      const std::size_t start = pos_;
      next();
      if (acceptSymbol(")")) return positions;  // (): the grand total
      std::vector<ExprPtr> list;
      do list.push_back(expression());
      while (acceptSymbol(","));
      if (list.size() > 1) {
        expectSymbol(")");
        for (ExprPtr& e : list) {
          positions.push_back(block.groupBy.size());
          block.groupBy.push_back(std::move(e));
        }
        return positions;
      }
      pos_ = start;  // one expression in parentheses, perhaps part of a larger one
    }
    positions.push_back(block.groupBy.size());
    block.groupBy.push_back(expression());
    return positions;
  }

  // ROLLUP (a, b, c): (a, b, c), (a, b), (a), ().
  GroupingSets rollupSets(const std::vector<std::vector<std::size_t>>& items) {
    if (items.size() >= kMostGroupingSets) {
      unsupported("more than " + std::to_string(kMostGroupingSets) + " grouping sets");
    }
    GroupingSets sets;
    for (std::size_t n = items.size() + 1; n-- > 0;) {
      std::vector<std::size_t> set;
      for (std::size_t i = 0; i < n; ++i) set.insert(set.end(), items[i].begin(), items[i].end());
      sets.push_back(std::move(set));
    }
    return sets;
  }

  // CUBE (a, b): every combination, (a, b), (a), (b), ().
  GroupingSets cubeSets(const std::vector<std::vector<std::size_t>>& items) {
    if (items.size() > 12) unsupported("more than " + std::to_string(kMostGroupingSets) + " grouping sets");
    GroupingSets sets;
    const std::size_t all = std::size_t{1} << items.size();
    for (std::size_t left = all; left-- > 0;) {
      std::vector<std::size_t> set;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if ((left >> (items.size() - 1 - i) & 1) != 0) set.insert(set.end(), items[i].begin(), items[i].end());
      }
      sets.push_back(std::move(set));
    }
    return sets;
  }

  // [START WITH condition] CONNECT BY [NOCYCLE] condition, in either order.
  void hierarchicalClause(QueryBlock& block) {
    for (;;) {
      if (!block.startWith && acceptWord("START")) {
        expectWord("WITH");
        block.startWith = condition();
      } else if (!block.connectBy && acceptWord("CONNECT")) {
        expectWord("BY");
        block.noCycle = acceptWord("NOCYCLE");
        block.connectBy = condition();
      } else {
        break;
      }
    }
    if (block.startWith && !block.connectBy) fail(1788, "CONNECT BY clause required in this query block");
  }

  SelectItem selectItem() {
    SelectItem item;
    item.begin = peek().offset;
    if (acceptSymbol("*")) {
      item.star = true;
      item.end = lastEnd();
      return item;
    }
    // t.* and s.t.*: names separated by dots and ending in a star.
    std::size_t ahead = 0;
    while ((peek(ahead).kind == TokenKind::Word || peek(ahead).kind == TokenKind::Quoted) &&
           peek(ahead + 1).isSymbol(".")) {
      if (peek(ahead + 2).isSymbol("*")) {
        item.star = true;
        for (std::size_t i = 0; i <= ahead; i += 2) item.starQualifier.push_back(peek(i).text);
        for (std::size_t i = 0; i < ahead + 3; ++i) next();
        item.end = lastEnd();
        return item;
      }
      ahead += 2;
    }
    item.expr = expression();
    item.end = lastEnd();
    if (acceptWord("AS")) {
      if (!atAlias()) fail(923, "FROM keyword not found where expected");
      item.alias = next().text;
    } else if (atAlias()) {
      item.alias = next().text;
    }
    return item;
  }

  FromItem fromItem() {
    FromItem item = tableReference();
    for (;;) {
      JoinKind kind;
      const bool natural = acceptWord("NATURAL");
      if (natural && peek().isWord("CROSS")) fail(905, "missing keyword");
      if (acceptWord("JOIN")) {
        kind = JoinKind::Inner;
      } else if (acceptWord("INNER")) {
        expectWord("JOIN");
        kind = JoinKind::Inner;
      } else if (acceptWord("CROSS")) {
        expectWord("JOIN");
        kind = JoinKind::Cross;
      } else if (peek().isWord("LEFT") || peek().isWord("RIGHT") || peek().isWord("FULL")) {
        const std::string w = next().text;
        acceptWord("OUTER");
        expectWord("JOIN");
        kind = w == "LEFT" ? JoinKind::Left : w == "RIGHT" ? JoinKind::Right : JoinKind::Full;
      } else {
        if (natural) missing("JOIN");
        break;
      }
      FromItem join;
      join.join = kind;
      join.natural = natural;
      join.left = std::make_unique<FromItem>(std::move(item));
      join.right = std::make_unique<FromItem>(tableReference());
      if (kind != JoinKind::Cross && !natural) {
        if (acceptWord("USING")) {
          join.usingColumns = columnList();
        } else {
          expectWord("ON");
          join.on = condition();
        }
      }
      item = std::move(join);
    }
    return item;
  }

  FromItem tableReference() {
    FromItem item;
    if (acceptSymbol("(")) {
      if (!atQuery() && !peek().isSymbol("(")) unsupported("parenthesised join");
      item.subquery = select();
      expectSymbol(")");
    } else {
      if (!atIdentifier()) fail(903, "invalid table name");
      item.names = qualifiedName();
    }
    if (peek().isWord("AS")) fail(933, "SQL command not properly ended");
    if (atAlias()) item.alias = next().text;
    return item;
  }

  // --- expressions -----------------------------------------------------------

  ExprPtr node(ExprKind kind, std::size_t begin) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->begin = begin;
    return e;
  }
  ExprPtr close(ExprPtr e) {
    e->end = lastEnd();
    return e;
  }

  ExprPtr condition() { return orCondition(); }

  ExprPtr orCondition() {
    const std::size_t begin = peek().offset;
    ExprPtr first = andCondition();
    if (!peek().isWord("OR")) return first;
    ExprPtr e = node(ExprKind::Or, begin);
    e->args.push_back(std::move(first));
    while (acceptWord("OR")) e->args.push_back(andCondition());
    return close(std::move(e));
  }

  ExprPtr andCondition() {
    const std::size_t begin = peek().offset;
    ExprPtr first = notCondition();
    if (!peek().isWord("AND")) return first;
    ExprPtr e = node(ExprKind::And, begin);
    e->args.push_back(std::move(first));
    while (acceptWord("AND")) e->args.push_back(notCondition());
    return close(std::move(e));
  }

  ExprPtr notCondition() {
    const std::size_t begin = peek().offset;
    if (acceptWord("NOT")) {
      const Level level(*this);
      ExprPtr e = node(ExprKind::Not, begin);
      e->args.push_back(notCondition());
      return close(std::move(e));
    }
    return predicate();
  }

  ExprPtr predicate() {
    const std::size_t begin = peek().offset;
    if (acceptWord("EXISTS")) {
      ExprPtr e = node(ExprKind::Exists, begin);
      expectSymbol("(");
      e->select = select();
      expectSymbol(")");
      return close(std::move(e));
    }
    ExprPtr left = expression();
    const Token& t = peek();
    if (t.kind == TokenKind::Symbol &&
        (t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "^=" || t.text == "<" ||
         t.text == "<=" || t.text == ">" || t.text == ">=")) {
      std::string op = next().text;
      if (op == "!=" || op == "^=") op = "<>";
      if (peek().isWord("ANY") || peek().isWord("SOME") || peek().isWord("ALL")) {
        return quantified(begin, std::move(left), op);
      }
      ExprPtr e = node(ExprKind::Compare, begin);
      e->text = op;
      e->args.push_back(std::move(left));
      e->args.push_back(expression());
      return close(std::move(e));
    }
    if (acceptWord("IS")) {
      ExprPtr e = node(ExprKind::IsNull, begin);
      e->negated = acceptWord("NOT");
      expectWord("NULL");
      e->args.push_back(std::move(left));
      return close(std::move(e));
    }
    const bool negated = acceptWord("NOT");
    if (acceptWord("LIKE")) {
      ExprPtr e = node(ExprKind::Like, begin);
      e->negated = negated;
      e->args.push_back(std::move(left));
      e->args.push_back(expression());
      if (acceptWord("ESCAPE")) e->args.push_back(expression());
      return close(std::move(e));
    }
    if (acceptWord("BETWEEN")) {
      ExprPtr e = node(ExprKind::Between, begin);
      e->negated = negated;
      e->args.push_back(std::move(left));
      e->args.push_back(expression());
      expectWord("AND");
      e->args.push_back(expression());
      return close(std::move(e));
    }
    if (acceptWord("IN")) {
      expectSymbol("(");
      if (atQuery()) {
        ExprPtr e = node(ExprKind::InSelect, begin);
        e->negated = negated;
        e->args.push_back(std::move(left));
        e->select = select();
        expectSymbol(")");
        return close(std::move(e));
      }
      ExprPtr e = node(ExprKind::InList, begin);
      e->negated = negated;
      e->args.push_back(std::move(left));
      do e->args.push_back(expression());
      while (acceptSymbol(","));
      expectSymbol(")");
      return close(std::move(e));
    }
    if (negated) missing("LIKE, BETWEEN or IN");
    return left;
  }

  // x op ANY (list | query), x op ALL (list | query); SOME is ANY.
  ExprPtr quantified(std::size_t begin, ExprPtr left, const std::string& op) {
    ExprPtr e = node(ExprKind::Quantified, begin);
    e->text = op;
    e->names = {next().text == "ALL" ? "ALL" : "ANY"};
    e->args.push_back(std::move(left));
    expectSymbol("(");
    if (atQuery()) {
      e->select = select();
    } else {
      do e->args.push_back(expression());
      while (acceptSymbol(","));
    }
    expectSymbol(")");
    return close(std::move(e));
  }

  // Oracle gives +, - and || one precedence, left to right.
  ExprPtr expression() {
    const std::size_t begin = peek().offset;
    ExprPtr left = term();
    for (;;) {
      if (peek().isSymbol("||")) {
        ExprPtr e = node(ExprKind::Concat, begin);
        e->args.push_back(std::move(left));
        while (acceptSymbol("||")) e->args.push_back(term());
        left = close(std::move(e));
      } else if (peek().isSymbol("+") || peek().isSymbol("-")) {
        ExprPtr e = node(ExprKind::Arithmetic, begin);
        e->text = next().text;
        e->args.push_back(std::move(left));
        e->args.push_back(term());
        left = close(std::move(e));
      } else {
        return left;
      }
    }
  }

  ExprPtr term() {
    const std::size_t begin = peek().offset;
    ExprPtr left = unary();
    while (peek().isSymbol("*") || peek().isSymbol("/")) {
      ExprPtr e = node(ExprKind::Arithmetic, begin);
      e->text = next().text;
      e->args.push_back(std::move(left));
      e->args.push_back(unary());
      left = close(std::move(e));
    }
    return left;
  }

  ExprPtr unary() {
    const std::size_t begin = peek().offset;
    if (acceptSymbol("-")) {
      const Level level(*this);
      ExprPtr e = node(ExprKind::Negate, begin);
      e->args.push_back(unary());
      return close(std::move(e));
    }
    if (acceptSymbol("+")) {
      const Level level(*this);
      return unary();
    }
    return primary();
  }

  ExprPtr primary() {
    const std::size_t begin = peek().offset;
    const Token& t = peek();
    switch (t.kind) {
      case TokenKind::Number: {
        ExprPtr e = node(ExprKind::Number, begin);
        e->text = next().text;
        return close(std::move(e));
      }
      case TokenKind::String: {
        ExprPtr e = node(ExprKind::String, begin);
        e->text = next().text;
        return close(std::move(e));
      }
      case TokenKind::Bind: {
        ExprPtr e = node(ExprKind::Bind, begin);
        e->text = next().text;
        return close(std::move(e));
      }
      case TokenKind::Symbol:
        if (acceptSymbol("(")) {
          if (atQuery()) {
            ExprPtr e = node(ExprKind::Subquery, begin);
            e->select = select();
            expectSymbol(")");
            return close(std::move(e));
          }
          const Level level(*this);
          ExprPtr inner = condition();
          if (peek().isSymbol(",")) unsupported("expression list");
          expectSymbol(")");
          if ((peek().isWord("DAY") || peek().isWord("YEAR")) && (peek(1).isWord("TO") || peek(1).isSymbol("("))) {
            unsupported("interval expression (...) " + peek().text + " TO ...");
          }
          return inner;
        }
        break;
      case TokenKind::Word:
        return wordExpression(begin);
      case TokenKind::Quoted:
        return nameExpression(begin);
      case TokenKind::End:
        break;
    }
    fail(936, "missing expression");
  }

  ExprPtr wordExpression(std::size_t begin) {
    const std::string word = peek().text;
    if (word == "NULL") {
      next();
      return close(node(ExprKind::Null, begin));
    }
    if (word == "DATE" && peek(1).kind == TokenKind::String) {
      next();
      ExprPtr e = node(ExprKind::Date, begin);
      e->text = next().text;
      return close(std::move(e));
    }
    if (word == "TIMESTAMP" && peek(1).kind == TokenKind::String) {
      next();
      ExprPtr e = node(ExprKind::Timestamp, begin);
      e->text = next().text;
      if (peek().isWord("AT")) unsupported("AT TIME ZONE");
      return close(std::move(e));
    }
    if (word == "INTERVAL" && peek(1).kind == TokenKind::String) return intervalLiteral(begin);
    if (word == "SYSTIMESTAMP" || word == "LOCALTIMESTAMP") {
      next();
      ExprPtr e = node(ExprKind::Function, begin);
      e->names = {word};
      return close(std::move(e));
    }
    if (word == "CURRENT_TIMESTAMP" || word == "CURRENT_DATE" || word == "SESSIONTIMEZONE" || word == "DBTIMEZONE") {
      unsupported(word + " (time zones)");
    }
    if (word == "CASE") return caseExpression(begin);
    if (word == "SYSDATE") {
      next();
      return close(node(ExprKind::Sysdate, begin));
    }
    if (word == "ROWNUM") {
      next();
      return close(node(ExprKind::Rownum, begin));
    }
    if (word == "USER") {
      next();
      return close(node(ExprKind::User, begin));
    }
    if (word == "TRIM" && peek(1).isSymbol("(")) return trimExpression(begin);
    if (word == "PRIOR" || word == "CONNECT_BY_ROOT") {
      // Operators of the precedence of a sign.
      const Level level(*this);
      ExprPtr e = node(ExprKind::Hierarchical, begin);
      e->text = next().text;
      e->args.push_back(unary());
      return close(std::move(e));
    }
    if ((word == "LEVEL" || word == "CONNECT_BY_ISLEAF" || word == "CONNECT_BY_ISCYCLE") &&
        !peek(1).isSymbol(".") && !peek(1).isSymbol("(")) {
      ExprPtr e = node(ExprKind::Hierarchical, begin);
      e->text = next().text;
      return close(std::move(e));
    }
    if (word == "CAST" && peek(1).isSymbol("(")) return castExpression(begin);
    if (word == "EXTRACT" && peek(1).isSymbol("(")) return extractExpression(begin);
    if (word == "ROWID" && !peek(1).isSymbol(".")) {
      next();
      ExprPtr e = node(ExprKind::Column, begin);
      e->names = {"ROWID"};
      return close(std::move(e));
    }
    if (reservedWords().count(word) != 0) fail(936, "missing expression");
    return nameExpression(begin);
  }

  // A column, a sequence value or a routine call: names joined by dots.
  ExprPtr nameExpression(std::size_t begin) {
    std::vector<std::string> names{next().text};
    while (peek().isSymbol(".") && (peek(1).kind == TokenKind::Word || peek(1).kind == TokenKind::Quoted)) {
      next();
      names.push_back(next().text);
    }
    if (peek().isSymbol("(") && peek(1).isSymbol("+") && peek(2).isSymbol(")")) {
      for (int i = 0; i < 3; ++i) next();
      ExprPtr e = node(ExprKind::Column, begin);
      e->names = std::move(names);
      e->outerJoin = true;
      return close(std::move(e));
    }
    if (peek().isSymbol("(")) return functionCall(begin, std::move(names));
    if (names.size() >= 2 && (names.back() == "NEXTVAL" || names.back() == "CURRVAL")) {
      ExprPtr e = node(ExprKind::Sequence, begin);
      e->text = names.back();
      names.pop_back();
      e->names = std::move(names);
      return close(std::move(e));
    }
    ExprPtr e = node(ExprKind::Column, begin);
    e->names = std::move(names);
    return close(std::move(e));
  }

  ExprPtr functionCall(std::size_t begin, std::vector<std::string> names) {
    expectSymbol("(");
    ExprPtr e = node(ExprKind::Function, begin);
    e->names = std::move(names);
    if (acceptSymbol("*")) {
      e->star = true;
    } else if (!peek().isSymbol(")")) {
      if (acceptWord("DISTINCT")) {
        e->distinct = true;
      } else {
        acceptWord("ALL");
      }
      do e->args.push_back(condition());
      while (acceptSymbol(","));
      nullTreatment(*e);  // FIRST_VALUE(x IGNORE NULLS)
    }
    expectSymbol(")");
    if (e->names.size() == 1 && e->names[0] == "NTH_VALUE" && peek().isWord("FROM") &&
        (peek(1).isWord("FIRST") || peek(1).isWord("LAST"))) {
      next();
      e->fromLast = next().text == "LAST";
    }
    nullTreatment(*e);
    if (acceptWord("WITHIN")) {
      expectWord("GROUP");
      expectSymbol("(");
      e->within = std::make_unique<Window>();
      expectWord("ORDER");
      expectWord("BY");
      do e->within->orderBy.push_back(orderItem());
      while (acceptSymbol(","));
      expectSymbol(")");
    }
    if (peek().isWord("KEEP") && peek(1).isSymbol("(")) {
      next();
      next();
      expectWord("DENSE_RANK");
      if (!acceptWord("FIRST")) {
        expectWord("LAST");
        e->keepLast = true;
      }
      e->keep = std::make_unique<Window>();
      expectWord("ORDER");
      expectWord("BY");
      do e->keep->orderBy.push_back(orderItem());
      while (acceptSymbol(","));
      expectSymbol(")");
    }
    if (acceptWord("OVER")) e->over = window();
    return close(std::move(e));
  }

  // RESPECT NULLS or IGNORE NULLS, where an analytic function takes them.
  void nullTreatment(Expr& e) {
    if (!(peek().isWord("RESPECT") || peek().isWord("IGNORE")) || !peek(1).isWord("NULLS")) return;
    e.ignoreNulls = next().text == "IGNORE";
    next();
  }

  // OVER ([PARTITION BY e, ...] [ORDER BY o, ... [ROWS|RANGE frame]])
  std::unique_ptr<Window> window() {
    auto w = std::make_unique<Window>();
    if (!peek().isSymbol("(")) unsupported("named window");
    expectSymbol("(");
    if (acceptWord("PARTITION")) {
      expectWord("BY");
      do w->partitionBy.push_back(expression());
      while (acceptSymbol(","));
    }
    if (acceptWord("ORDER")) {
      expectWord("BY");
      if (acceptWord("SIBLINGS")) fail(30929, "ORDER SIBLINGS BY clause not allowed here");
      do w->orderBy.push_back(orderItem());
      while (acceptSymbol(","));
      if (peek().isWord("ROWS") || peek().isWord("RANGE")) w->frame = frame();
    }
    expectSymbol(")");
    return w;
  }

  // ROWS|RANGE bound, or ROWS|RANGE BETWEEN bound AND bound; an offset is a
  // number literal (SQLite takes nothing else there). A frame that ends
  // before it starts, or starts after the last row, is ORA-30486.
  std::string frame() {
    const bool rows = next().text == "ROWS";
    std::string text = rows ? "ROWS" : "RANGE";
    const bool between = acceptWord("BETWEEN");
    const auto [start, startText] = frameBound(rows);
    text += between ? " BETWEEN " + startText : " " + startText;
    int end = start;
    if (between) {
      expectWord("AND");
      const auto bound = frameBound(rows);
      end = bound.first;
      text += " AND " + bound.second;
    }
    const bool valid = between ? start != kUnboundedFollowing && end != kUnboundedPreceding && start <= end
                               : start <= kCurrentRow;
    if (!valid) fail(30486, "invalid window aggregation group in the window specification");
    return text;
  }

  // Frame bounds in the order of the rows they stand for.
  enum FrameBound { kUnboundedPreceding, kPreceding, kCurrentRow, kFollowing, kUnboundedFollowing };

  std::pair<int, std::string> frameBound(bool rows) {
    if (acceptWord("UNBOUNDED")) {
      if (acceptWord("PRECEDING")) return {kUnboundedPreceding, "UNBOUNDED PRECEDING"};
      expectWord("FOLLOWING");
      return {kUnboundedFollowing, "UNBOUNDED FOLLOWING"};
    }
    if (acceptWord("CURRENT")) {
      expectWord("ROW");
      return {kCurrentRow, "CURRENT ROW"};
    }
    if (peek().kind != TokenKind::Number) unsupported("window offset other than a number");
    std::string n = next().text;
    // A physical offset counts whole rows; one beyond any table's rows
    // reaches the partition's end.
    if (rows) n = wholeRows(n);
    if (acceptWord("PRECEDING")) return {kPreceding, n + " PRECEDING"};
    expectWord("FOLLOWING");
    return {kFollowing, n + " FOLLOWING"};
  }

  static std::string wholeRows(const std::string& literal) {
    double value = 0;
    std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (!(value < 1e15)) return "1000000000000000";
    return std::to_string(static_cast<long long>(value));
  }

  ExprPtr castExpression(std::size_t begin) {
    next();  // CAST
    expectSymbol("(");
    ExprPtr e = node(ExprKind::Cast, begin);
    if (peek().isWord("MULTISET")) unsupported("CAST ... MULTISET");
    e->args.push_back(expression());
    expectWord("AS");
    e->text = dataType();
    expectSymbol(")");
    return close(std::move(e));
  }

  // INTERVAL '...' YEAR|MONTH|DAY|HOUR|MINUTE|SECOND [(p [, s])] [TO field [(s)]]
  ExprPtr intervalLiteral(std::size_t begin) {
    next();  // INTERVAL
    ExprPtr e = node(ExprKind::Interval, begin);
    e->text = next().text;
    static const std::set<std::string> kFields = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
    if (peek().kind != TokenKind::Word || kFields.count(peek().text) == 0) fail(905, "missing keyword");
    const std::string leading = next().text;
    int leadingPrecision = 2;
    int fraction = 6;
    if (acceptSymbol("(")) {
      leadingPrecision = intervalPrecision();
      if (leading == "SECOND" && acceptSymbol(",")) fraction = intervalPrecision();
      expectSymbol(")");
    }
    std::string trailing;
    if (acceptWord("TO")) {
      if (peek().kind != TokenKind::Word || kFields.count(peek().text) == 0) fail(905, "missing keyword");
      trailing = next().text;
      if (trailing == "SECOND" && acceptSymbol("(")) {
        fraction = intervalPrecision();
        expectSymbol(")");
      }
    }
    const bool yearMonth = leading == "YEAR" || leading == "MONTH";
    if (yearMonth != (trailing == "YEAR" || trailing == "MONTH" || (trailing.empty() && yearMonth))) {
      fail(30089, "missing or invalid <datetime field>");
    }
    const std::string p = std::to_string(leadingPrecision);
    e->names = {leading, trailing,
                yearMonth ? "INTERVAL YEAR(" + p + ") TO MONTH"
                          : "INTERVAL DAY(" + p + ") TO SECOND(" + std::to_string(fraction) + ")"};
    return close(std::move(e));
  }

  // A precision of a datetime or interval type: 0 to 9.
  int intervalPrecision() {
    if (peek().kind != TokenKind::Number || peek().text.size() != 1) {
      fail(30088, "datetime/interval precision is out of range");
    }
    return next().text[0] - '0';
  }

  ExprPtr extractExpression(std::size_t begin) {
    next();  // EXTRACT
    expectSymbol("(");
    ExprPtr e = node(ExprKind::Extract, begin);
    if (peek().kind != TokenKind::Word) fail(905, "missing keyword");
    e->text = next().text;
    expectWord("FROM");
    e->args.push_back(expression());
    expectSymbol(")");
    return close(std::move(e));
  }

  ExprPtr trimExpression(std::size_t begin) {
    next();  // TRIM
    expectSymbol("(");
    ExprPtr e = node(ExprKind::Trim, begin);
    e->text = "B";
    bool hasFrom = false;
    if (peek().isWord("LEADING") || peek().isWord("TRAILING") || peek().isWord("BOTH")) {
      const std::string mode = next().text;
      e->text = mode == "LEADING" ? "L" : mode == "TRAILING" ? "T" : "B";
      hasFrom = true;
    }
    ExprPtr set;
    if (hasFrom && acceptWord("FROM")) {
      e->args.push_back(expression());
    } else {
      ExprPtr first = expression();
      if (acceptWord("FROM")) {
        set = std::move(first);
        e->args.push_back(expression());
      } else if (hasFrom) {
        missing("FROM");
      } else {
        e->args.push_back(std::move(first));
      }
    }
    if (set) e->args.push_back(std::move(set));
    expectSymbol(")");
    return close(std::move(e));
  }

  ExprPtr caseExpression(std::size_t begin) {
    next();  // CASE
    ExprPtr e = node(ExprKind::Case, begin);
    if (!peek().isWord("WHEN")) {
      e->hasOperand = true;
      e->args.push_back(expression());
    }
    if (!peek().isWord("WHEN")) missing("WHEN");
    while (acceptWord("WHEN")) {
      e->args.push_back(e->hasOperand ? expression() : condition());
      expectWord("THEN");
      e->args.push_back(expression());
    }
    if (acceptWord("ELSE")) {
      e->hasElse = true;
      e->args.push_back(expression());
    }
    expectWord("END");
    return close(std::move(e));
  }

  // --- DML -------------------------------------------------------------------

  std::vector<std::string> columnList() {
    std::vector<std::string> columns;
    expectSymbol("(");
    do columns.push_back(identifier());
    while (acceptSymbol(","));
    expectSymbol(")");
    return columns;
  }

  InsertStatement insert() {
    next();
    expectWord("INTO");
    InsertStatement s;
    if (!atIdentifier()) fail(903, "invalid table name");
    s.table = qualifiedName();
    if (peek().isSymbol("(") && !peek(1).isWord("SELECT") && !peek(1).isWord("WITH")) s.columns = columnList();
    if (acceptWord("VALUES")) {
      expectSymbol("(");
      do s.values.push_back(expression());
      while (acceptSymbol(","));
      expectSymbol(")");
    } else if (atQuery() || peek().isSymbol("(")) {
      s.select = select();
    } else {
      fail(926, "missing VALUES keyword");
    }
    if (peek().isWord("RETURNING")) unsupported("RETURNING clause");
    return s;
  }

  UpdateStatement update() {
    next();
    UpdateStatement s;
    if (!atIdentifier()) fail(903, "invalid table name");
    s.table = qualifiedName();
    if (atAlias() && !peek().isWord("SET")) s.alias = next().text;
    expectWord("SET");
    s.assignments = assignments();
    if (acceptWord("WHERE")) s.where = condition();
    return s;
  }

  // column = expression, ..., or (column, ...) = (sub-query).
  std::vector<Assignment> assignments() {
    std::vector<Assignment> list;
    do {
      Assignment a;
      if (peek().isSymbol("(")) {
        a.columns = columnList();
        expectSymbol("=");
        const std::size_t begin = peek().offset;
        if (!peek().isSymbol("(") || (!peek(1).isWord("SELECT") && !peek(1).isWord("WITH"))) {
          fail(1767, "UPDATE ... SET expression must be a subquery");
        }
        next();
        a.value = node(ExprKind::Subquery, begin);
        a.value->select = select();
        expectSymbol(")");
        a.value->end = lastEnd();
      } else {
        a.column = qualifiedName().back();
        expectSymbol("=");
        a.value = expression();
      }
      list.push_back(std::move(a));
    } while (acceptSymbol(","));
    return list;
  }

  // INSERT ALL | FIRST [WHEN condition THEN] INTO ... [ELSE INTO ...] sub-query
  MultiInsertStatement multiInsert() {
    next();
    MultiInsertStatement s;
    s.first = next().text == "FIRST";
    auto intoClauses = [&] {
      std::vector<InsertInto> targets;
      do targets.push_back(insertInto());
      while (peek().isWord("INTO"));
      return targets;
    };
    if (peek().isWord("WHEN")) {
      s.conditional = true;
      while (acceptWord("WHEN")) {
        InsertBranch b;
        b.when = condition();
        expectWord("THEN");
        b.targets = intoClauses();
        s.branches.push_back(std::move(b));
      }
      if (acceptWord("ELSE")) {
        InsertBranch b;
        b.targets = intoClauses();
        s.branches.push_back(std::move(b));
        s.hasElse = true;
      }
    } else {
      if (s.first) missing("WHEN");
      InsertBranch b;
      b.targets = intoClauses();
      s.branches.push_back(std::move(b));
    }
    if (!atQuery() && !peek().isSymbol("(")) fail(928, "missing SELECT keyword");
    s.select = select();
    return s;
  }

  InsertInto insertInto() {
    expectWord("INTO");
    InsertInto into;
    if (!atIdentifier()) fail(903, "invalid table name");
    into.table = qualifiedName();
    if (peek().isSymbol("(") && !peek(1).isWord("SELECT") && !peek(1).isWord("WITH")) into.columns = columnList();
    if (acceptWord("VALUES")) {
      expectSymbol("(");
      do into.values.push_back(expression());
      while (acceptSymbol(","));
      expectSymbol(")");
    }
    return into;
  }

  // MERGE INTO table [alias] USING source ON (condition) followed by
  // WHEN MATCHED THEN UPDATE ... and/or WHEN NOT MATCHED THEN INSERT ...
  MergeStatement merge() {
    next();
    expectWord("INTO");
    MergeStatement s;
    if (!atIdentifier()) fail(903, "invalid table name");
    s.table = qualifiedName();
    if (atAlias()) s.alias = next().text;
    expectWord("USING");
    s.source = tableReference();
    expectWord("ON");
    expectSymbol("(");
    s.on = condition();
    expectSymbol(")");
    while (acceptWord("WHEN")) {
      if (acceptWord("NOT")) {
        expectWord("MATCHED");
        expectWord("THEN");
        expectWord("INSERT");
        if (s.inserts) fail(933, "SQL command not properly ended");
        s.inserts = true;
        if (acceptSymbol("(")) {
          // The columns may be qualified with the target's name or alias.
          do s.insertColumns.push_back(qualifiedName().back());
          while (acceptSymbol(","));
          expectSymbol(")");
        }
        expectWord("VALUES");
        expectSymbol("(");
        do s.insertValues.push_back(expression());
        while (acceptSymbol(","));
        expectSymbol(")");
        if (acceptWord("WHERE")) s.insertWhere = condition();
        continue;
      }
      expectWord("MATCHED");
      expectWord("THEN");
      if (peek().isWord("DELETE")) unsupported("MERGE ... WHEN MATCHED THEN DELETE");
      expectWord("UPDATE");
      if (s.updates || s.inserts) fail(933, "SQL command not properly ended");
      s.updates = true;
      expectWord("SET");
      s.assignments = assignments();
      for (const Assignment& a : s.assignments) {
        if (!a.columns.empty()) unsupported("a column list in the SET clause of MERGE");
      }
      if (acceptWord("WHERE")) s.updateWhere = condition();
      if (acceptWord("DELETE")) {
        expectWord("WHERE");
        s.deleteWhere = condition();
      }
    }
    if (!s.updates && !s.inserts) missing("WHEN");
    return s;
  }

  DeleteStatement deleteStatement() {
    next();
    acceptWord("FROM");
    DeleteStatement s;
    if (!atIdentifier()) fail(903, "invalid table name");
    s.table = qualifiedName();
    if (atAlias()) s.alias = next().text;
    if (acceptWord("WHERE")) s.where = condition();
    return s;
  }

  // --- DDL and security ------------------------------------------------------

  ParsedStatement create() {
    next();
    if (acceptWord("OR")) {
      expectWord("REPLACE");
      if (!peek().isWord("VIEW")) unsupported("CREATE OR REPLACE " + peek().text);
      return createView(true);
    }
    if (peek().isWord("TABLE")) return createTable();
    if (peek().isWord("UNIQUE") || peek().isWord("INDEX")) return createIndex();
    if (peek().isWord("SEQUENCE")) return createSequence();
    if (peek().isWord("VIEW")) return createView(false);
    if (acceptWord("USER")) {
      CreateUserStatement s;
      s.user = identifier();
      expectWord("IDENTIFIED");
      expectWord("BY");
      s.password = password();
      return s;
    }
    if (acceptWord("ROLE")) {
      CreateRoleStatement s;
      s.role = identifier();
      if (acceptWord("IDENTIFIED")) {
        expectWord("BY");
        s.password = password();
      } else if (acceptWord("NOT")) {
        expectWord("IDENTIFIED");
      }
      return s;
    }
    if (peek().kind == TokenKind::Word) unsupported("CREATE " + peek().text);
    fail(901, "invalid CREATE command");
  }

  // A password is taken as written, up to the next blank, comma or semicolon.
  std::string password() {
    const Token& t = peek();
    if (t.kind == TokenKind::Quoted) return next().text;
    if (t.kind == TokenKind::End) fail(988, "missing or invalid password(s)");
    std::size_t end = t.offset;
    while (end < sql_.size() && !std::isspace(static_cast<unsigned char>(sql_[end])) && sql_[end] != ',' &&
           sql_[end] != ';') {
      ++end;
    }
    std::string text = sql_.substr(t.offset, end - t.offset);
    while (peek().kind != TokenKind::End && peek().offset < end) next();
    return text;
  }

  std::string dataType() {
    const Token& t = peek();
    if (t.kind != TokenKind::Word) fail(902, "invalid datatype");
    const std::string word = next().text;
    auto size = [&](bool allowUnits) {
      expectSymbol("(");
      if (peek().kind != TokenKind::Number) fail(910, "specified length too long for its datatype");
      std::string n = next().text;
      if (allowUnits && !acceptWord("CHAR")) acceptWord("BYTE");
      expectSymbol(")");
      return n;
    };
    if (word == "NUMBER" || word == "NUMERIC" || word == "DECIMAL") {
      if (!acceptSymbol("(")) return "NUMBER";
      std::string p;
      if (acceptSymbol("*")) {
        p = "38";
      } else if (peek().kind == TokenKind::Number) {
        p = next().text;
      } else {
        fail(1727, "numeric precision specifier is out of range (1 to 38)");
      }
      std::string s;
      if (acceptSymbol(",")) {
        const bool negative = acceptSymbol("-");
        if (peek().kind != TokenKind::Number) fail(1728, "numeric scale specifier is out of range (-84 to 127)");
        s = (negative ? "-" : "") + next().text;
      }
      expectSymbol(")");
      return s.empty() || s == "0" ? "NUMBER(" + p + ")" : "NUMBER(" + p + "," + s + ")";
    }
    if (word == "INTEGER" || word == "INT" || word == "SMALLINT") return "INTEGER";
    if (word == "FLOAT") {
      if (peek().isSymbol("(")) size(false);
      return "FLOAT";
    }
    if (word == "BINARY_DOUBLE" || word == "BINARY_FLOAT") return word;
    if (word == "VARCHAR2" || word == "VARCHAR" || word == "NVARCHAR2") return "VARCHAR2(" + size(true) + ")";
    if (word == "CHAR" || word == "NCHAR") return peek().isSymbol("(") ? "CHAR(" + size(true) + ")" : "CHAR(1)";
    if (word == "DATE") return "DATE";
    if (word == "CLOB" || word == "NCLOB") return "CLOB";
    if (word == "TIMESTAMP") {
      int precision = 6;
      if (acceptSymbol("(")) {
        precision = intervalPrecision();
        expectSymbol(")");
      }
      if (peek().isWord("WITH")) unsupported("TIMESTAMP WITH TIME ZONE");
      return "TIMESTAMP(" + std::to_string(precision) + ")";
    }
    if (word == "INTERVAL") {
      const bool day = acceptWord("DAY");
      if (!day && !acceptWord("YEAR")) fail(905, "missing keyword");
      int leading = 2;
      if (acceptSymbol("(")) {
        leading = intervalPrecision();
        expectSymbol(")");
      }
      expectWord("TO");
      expectWord(day ? "SECOND" : "MONTH");
      if (!day) return "INTERVAL YEAR(" + std::to_string(leading) + ") TO MONTH";
      int fraction = 6;
      if (acceptSymbol("(")) {
        fraction = intervalPrecision();
        expectSymbol(")");
      }
      return "INTERVAL DAY(" + std::to_string(leading) + ") TO SECOND(" + std::to_string(fraction) + ")";
    }
    if (word == "BLOB" || word == "RAW" || word == "LONG" || word == "XMLTYPE") {
      unsupported("datatype " + word);
    }
    fail(902, "invalid datatype");
  }

  ParsedStatement createTable() {
    next();
    CreateTableStatement s;
    s.table = qualifiedName();
    if (peek().isWord("AS")) unsupported("CREATE TABLE ... AS SELECT");
    expectSymbol("(");
    do {
      std::string constraintName;
      if (acceptWord("CONSTRAINT")) constraintName = identifier();
      if (acceptWord("PRIMARY")) {
        expectWord("KEY");
        if (!s.primaryKey.empty()) fail(2260, "table can have only one primary key");
        s.primaryKey = columnList();
        s.primaryKeyName = constraintName;
        continue;
      }
      if (peek().isWord("UNIQUE") || peek().isWord("FOREIGN") || peek().isWord("CHECK")) {
        ConstraintDefinition c;
        c.name = constraintName;
        if (acceptWord("UNIQUE")) {
          c.columns = columnList();
        } else if (acceptWord("FOREIGN")) {
          expectWord("KEY");
          c.kind = ConstraintDefinition::Kind::ForeignKey;
          c.columns = columnList();
          references(c);
        } else {
          checkCondition(c);
        }
        constraintState();
        s.constraints.push_back(std::move(c));
        continue;
      }
      if (!constraintName.empty()) missing("PRIMARY");
      s.columns.push_back(columnDefinition(s));
    } while (acceptSymbol(","));
    expectSymbol(")");
    if (peek().kind == TokenKind::Word) fail(922, "missing or invalid option");
    return s;
  }

  ColumnDefinition columnDefinition(CreateTableStatement& table) {
    ColumnDefinition c;
    c.name = identifier();
    c.type = dataType();
    if (acceptWord("DEFAULT")) c.defaultValue = expression();
    for (;;) {
      std::string constraintName;
      if (acceptWord("CONSTRAINT")) constraintName = identifier();
      if (acceptWord("NOT")) {
        expectWord("NULL");
        c.notNull = true;
      } else if (acceptWord("NULL")) {
        c.notNull = false;
      } else if (acceptWord("PRIMARY")) {
        expectWord("KEY");
        if (!table.primaryKey.empty()) fail(2260, "table can have only one primary key");
        table.primaryKey = {c.name};
        table.primaryKeyName = constraintName;
      } else if (peek().isWord("UNIQUE") || peek().isWord("REFERENCES") || peek().isWord("CHECK")) {
        ConstraintDefinition constraint;
        constraint.name = constraintName;
        if (peek().isWord("CHECK")) {
          checkCondition(constraint);
          namesOnly(*constraint.check, c.name);
        } else {
          constraint.columns = {c.name};
          if (!acceptWord("UNIQUE")) {
            constraint.kind = ConstraintDefinition::Kind::ForeignKey;
            references(constraint);
          }
        }
        constraintState();
        table.constraints.push_back(std::move(constraint));
      } else {
        if (!constraintName.empty()) missing("PRIMARY");
        return c;
      }
    }
  }

  // REFERENCES table [(columns)] [ON DELETE CASCADE | ON DELETE SET NULL]
  void references(ConstraintDefinition& c) {
    expectWord("REFERENCES");
    if (!atIdentifier()) fail(903, "invalid table name");
    c.parent = qualifiedName();
    if (peek().isSymbol("(")) c.parentColumns = columnList();
    if (acceptWord("ON")) {
      expectWord("DELETE");
      if (acceptWord("CASCADE")) {
        c.onDelete = ConstraintDefinition::OnDelete::Cascade;
      } else {
        expectWord("SET");
        expectWord("NULL");
        c.onDelete = ConstraintDefinition::OnDelete::SetNull;
      }
    }
  }

  void checkCondition(ConstraintDefinition& c) {
    expectWord("CHECK");
    c.kind = ConstraintDefinition::Kind::Check;
    expectSymbol("(");
    c.check = condition();
    expectSymbol(")");
  }

  // A column's own CHECK names no other column (ORA-02438).
  static void namesOnly(const Expr& e, const std::string& column) {
    if (e.kind == ExprKind::Column && e.names.back() != column) {
      fail(2438, "Column check constraint cannot reference other columns");
    }
    for (const ExprPtr& a : e.args) {
      if (a) namesOnly(*a, column);
    }
  }

  // Constraint states other than the default (enabled, validated,
  // checked at once) are not taken.
  void constraintState() {
    for (const char* word : {"DEFERRABLE", "INITIALLY", "DISABLE", "ENABLE", "NOVALIDATE", "VALIDATE", "RELY"}) {
      if (peek().isWord(word)) unsupported("constraint state " + peek().text);
    }
  }

  ParsedStatement createIndex() {
    CreateIndexStatement s;
    s.unique = acceptWord("UNIQUE");
    expectWord("INDEX");
    s.index = qualifiedName();
    expectWord("ON");
    s.table = qualifiedName();
    expectSymbol("(");
    do {
      if (!atIdentifier()) unsupported("function-based index");
      std::string column = identifier();
      if (acceptWord("DESC")) {
        column += " DESC";
      } else {
        acceptWord("ASC");
      }
      s.columns.push_back(column);
    } while (acceptSymbol(","));
    expectSymbol(")");
    if (peek().kind == TokenKind::Word) fail(922, "missing or invalid option");
    return s;
  }

  long long signedInteger() {
    const bool negative = acceptSymbol("-");
    if (peek().kind != TokenKind::Number) fail(2283, "cannot alter starting sequence number");
    const long long v = std::stoll(next().text);
    return negative ? -v : v;
  }

  ParsedStatement createSequence() {
    next();
    CreateSequenceStatement s;
    s.sequence = qualifiedName();
    for (;;) {
      if (acceptWord("START")) {
        expectWord("WITH");
        s.start = signedInteger();
      } else if (acceptWord("INCREMENT")) {
        expectWord("BY");
        s.increment = signedInteger();
        if (s.increment == 0) fail(4002, "INCREMENT must be a non-zero integer");
      } else if (acceptWord("MAXVALUE")) {
        s.hasMaximum = true;
        s.maximum = signedInteger();
      } else if (acceptWord("MINVALUE")) {
        signedInteger();
      } else if (acceptWord("CACHE")) {
        signedInteger();
      } else if (acceptWord("NOMAXVALUE") || acceptWord("NOMINVALUE") || acceptWord("NOCACHE") ||
                 acceptWord("NOCYCLE") || acceptWord("ORDER") || acceptWord("NOORDER")) {
      } else if (peek().isWord("CYCLE")) {
        unsupported("CYCLE sequence");
      } else {
        break;
      }
    }
    return s;
  }

  ParsedStatement createView(bool orReplace) {
    next();  // VIEW
    CreateViewStatement s;
    s.orReplace = orReplace;
    s.view = qualifiedName();
    expectWord("AS");
    const std::size_t start = peek().offset;
    select();
    s.text = sql_.substr(start, lastEnd() - start);
    return s;
  }

  ParsedStatement grant() {
    next();
    GrantStatement s;
    do {
      std::string name = next().text;
      if (name == "ALL") acceptWord("PRIVILEGES");
      s.privileges.push_back(name);
    } while (acceptSymbol(","));
    if (acceptWord("ON")) s.object = qualifiedName();
    expectWord("TO");
    do s.grantees.push_back(identifier());
    while (acceptSymbol(","));
    if (peek().isWord("WITH")) unsupported("WITH GRANT OPTION");
    return s;
  }

  ParsedStatement setRole() {
    next();
    if (!acceptWord("ROLE")) unsupported("SET " + peek().text);
    SetRoleStatement s;
    if (acceptWord("NONE")) return s;
    if (peek().isWord("ALL")) unsupported("SET ROLE ALL");
    do {
      RoleSetting r;
      r.role = identifier();
      if (acceptWord("IDENTIFIED")) {
        expectWord("BY");
        r.hasPassword = true;
        r.password = password();
      }
      s.roles.push_back(std::move(r));
    } while (acceptSymbol(","));
    return s;
  }

  ParsedStatement drop() {
    next();
    DropStatement s;
    if (peek().kind != TokenKind::Word) fail(950, "invalid DROP option");
    s.objectKind = next().text;
    if (s.objectKind != "TABLE" && s.objectKind != "VIEW" && s.objectKind != "SEQUENCE" &&
        s.objectKind != "INDEX" && s.objectKind != "USER" && s.objectKind != "ROLE") {
      fail(950, "invalid DROP option");
    }
    s.names = qualifiedName();
    if (peek().isWord("CASCADE") || peek().isWord("PURGE")) next();
    return s;
  }

  // ALTER SESSION SET parameter = value [parameter = value ...]; one
  // parameter per statement here.
  ParsedStatement alterSession() {
    next();  // ALTER
    next();  // SESSION
    expectWord("SET");
    AlterSessionStatement s;
    if (peek().kind != TokenKind::Word) fail(922, "missing or invalid option");
    s.parameter = next().text;
    expectSymbol("=");
    const Token& value = peek();
    if (value.kind != TokenKind::String && value.kind != TokenKind::Word && value.kind != TokenKind::Quoted) {
      fail(922, "missing or invalid option");
    }
    s.value = next().text;
    if (peek().kind == TokenKind::Word) unsupported("ALTER SESSION with several parameters");
    return s;
  }

  // BEGIN call; call; END;
  ParsedStatement block() {
    next();  // BEGIN
    BlockStatement s;
    int statements = 0;
    while (!peek().isWord("END")) {
      ++statements;
      if (peek().kind == TokenKind::End) plsError("END");
      const std::size_t offset = peek().offset;
      if (acceptWord("NULL")) {
        if (!acceptSymbol(";")) plsError(";");
        continue;
      }
      if (peek().kind != TokenKind::Word && peek().kind != TokenKind::Quoted) plsError("an identifier");
      ProcedureCall call;
      call.offset = offset;
      call.names = {next().text};
      while (acceptSymbol(".")) {
        if (peek().kind != TokenKind::Word && peek().kind != TokenKind::Quoted) plsError("an identifier");
        call.names.push_back(next().text);
      }
      if (peek().isSymbol("=")) {
        unsupported("PL/SQL assignment");
      }
      if (acceptSymbol("(")) {
        if (!acceptSymbol(")")) {
          do call.args.push_back(condition());
          while (acceptSymbol(","));
          expectSymbol(")");
        }
      }
      if (!acceptSymbol(";")) plsError(";");
      s.calls.push_back(std::move(call));
    }
    next();  // END
    if (peek().kind == TokenKind::Word) next();  // END label
    acceptSymbol(";");
    if (peek().kind != TokenKind::End) plsError("end-of-file");
    if (statements == 0) plsError("begin case declare exit for goto if loop null");
    return s;
  }

  [[noreturn]] void plsError(const std::string& expected) {
    int line = 0;
    int column = 0;
    lineAndColumn(sql_, peek().offset, line, column);
    const std::string found = peek().kind == TokenKind::End ? "end-of-file" : "\"" + peek().text + "\"";
    throw OraError(6550, "ORA-06550: line " + std::to_string(line) + ", column " + std::to_string(column) +
                             ":\nPLS-00103: Encountered the symbol " + found +
                             " when expecting one of the following:\n   " + expected);
  }

  const std::string& sql_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

ParsedStatement parseStatement(const std::string& sql) { return Parser(sql).statement(); }

SelectPtr parseQuery(const std::string& sql) { return Parser(sql).queryOnly(); }

}  // namespace oradb
