#include "platform/oradb/translator.h"

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"
#include "platform/oradb/translate/scope.h"

namespace oradb {

using detail::fail;
using detail::join;

std::string quoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c == '\0' ? ' ' : c;  // SQLite reads no NUL inside a name: a column named by its text shows a blank
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string quoteText(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\0') {
      // SQLite reads no NUL inside a literal: the text around it is joined
      // to char(0).
      out += "'||char(0)||'";
      continue;
    }
    out += c;
    if (c == '\'') out += '\'';
  }
  out += "'";
  return text.find('\0') == std::string::npos ? out : "(" + out + ")";
}

std::string qualify(const std::vector<std::string>& names, Catalog& catalog) {
  if (names.size() == 1) {
    if (names[0] == "DUAL") return "SYS.DUAL";
    return catalog.currentSchema() + "." + names[0];
  }
  if (names.size() == 2) return names[0] + "." + names[1];
  fail(903, "invalid table name");
}

namespace translate {

Translation Translator::query(const Select& select) {
  topLevel_ = select.block.get();
  keepSubqueryValues_ = true;
  SelectResult r = this->select(select, nullptr);
  Translation t = finish(r.sql);
  t.isQuery = true;
  for (const Column& c : r.columns) {
    t.columns.push_back({c.name, c.declared.empty() ? typeName(c.type) : c.declared, c.type});
  }
  return t;
}

Translation Translator::arguments(const std::vector<ExprPtr>& args) {
  Scope empty;
  std::vector<std::string> values;
  std::vector<ResultColumn> columns;
  for (const ExprPtr& a : args) {
    Gen g = expr(*a, empty);
    values.push_back(g.sql);
    columns.push_back({"", typeName(g.type), g.type});
  }
  Translation t = finish("SELECT " + join(values, ", "));
  t.columns = std::move(columns);
  t.isQuery = true;
  return t;
}

Translation Translator::finish(std::string sql) {
  Translation t;
  t.sql = std::move(sql);
  t.parameterNames = parameters_;
  t.usesSequence = usesSequence_;
  return t;
}

Translation Translator::finishSteps(std::vector<Step> steps) {
  std::string names = "SELECT NULL";
  for (const std::string& p : std::vector<std::string>(parameters_)) names += ", " + bind(p).sql;
  Translation t = finish(names);
  t.steps = std::move(steps);
  return t;
}

}  // namespace translate

Translation translateQuery(const Select& select, const std::string& text, Catalog& catalog) {
  return translate::Translator(text, catalog).query(select);
}

Translation translateInsert(const InsertStatement& insert, const std::string& text, Catalog& catalog) {
  return translate::Translator(text, catalog).insert(insert);
}

Translation translateUpdate(const UpdateStatement& update, const std::string& text, Catalog& catalog) {
  return translate::Translator(text, catalog).update(update);
}

Translation translateMultiInsert(const MultiInsertStatement& insert, const std::string& text, Catalog& catalog) {
  return translate::Translator(text, catalog).multiInsert(insert);
}

Translation translateMerge(const MergeStatement& merge, const std::string& text, Catalog& catalog) {
  return translate::Translator(text, catalog).merge(merge);
}

std::string translateCheck(const Expr& condition, const TableMeta& table, const std::string& text, Catalog& catalog) {
  return translate::Translator(text, catalog).check(condition, table);
}

Translation translateDelete(const DeleteStatement& remove, const std::string& text, Catalog& catalog) {
  return translate::Translator(text, catalog).remove(remove);
}

Translation translateArguments(const std::vector<ExprPtr>& args, const std::string& text, Catalog& catalog) {
  return translate::Translator(text, catalog).arguments(args);
}

}  // namespace oradb
