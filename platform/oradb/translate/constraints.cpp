// CHECK constraints: the condition is translated as any other, on the one
// table being created, whose columns SQLite's CHECK names through the
// table's own name. SQLite, like Oracle, lets a row pass when the
// condition is null.
#include "platform/oradb/translate/scope.h"

#include "platform/oradb/errors.h"

namespace oradb::translate {

using detail::fail;

namespace {

// What Oracle refuses in a CHECK condition.
void checkAllowed(const Expr& e) {
  if (e.select || e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists) fail(2251, "subquery not allowed here");
  if (e.kind == ExprKind::Sysdate || e.kind == ExprKind::User || e.kind == ExprKind::Rownum) {
    fail(2436, "date or system variable wrongly specified in CHECK constraint");
  }
  if (e.kind == ExprKind::Bind) fail(1027, "bind variables not allowed for data definition operations");
  if (isAggregate(e) || e.over) fail(934, "group function is not allowed here");
  for (const ExprPtr& a : e.args) checkAllowed(*a);
}

}  // namespace

std::string Translator::check(const Expr& e, const TableMeta& table) {
  checkAllowed(e);
  const std::string tableName = table.name.substr(table.name.find('.') + 1);
  Scope scope;
  scope.sources.push_back(tableSource(table, tableName, "", table.name));
  scope.sources[0].sqlAlias = table.name;
  scope.sources[0].hasRowid = false;
  return condition(e, scope);
}

}  // namespace oradb::translate
