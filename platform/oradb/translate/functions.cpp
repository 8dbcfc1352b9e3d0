// Oracle's built-in functions and calls of the schema's routines.
#include "platform/oradb/translate/scope.h"

#include "platform/oradb/errors.h"
#include "platform/oradb/routines.h"
#include "platform/oradb/text.h"

namespace oradb::translate {

using detail::fail;
using detail::join;
using detail::quotedName;

std::vector<Gen> Translator::arguments(const Expr& e, const Scope& scope) {
  std::vector<Gen> args;
  for (const ExprPtr& a : e.args) args.push_back(expr(*a, scope));
  return args;
}

void Translator::arity(const Expr& e, std::size_t min, std::size_t max) {
  if (e.star) fail(936, "missing expression");
  if (e.args.size() < min || e.args.size() > max) fail(909, "invalid number of arguments");
}

std::string Translator::call(const std::string& name, const std::vector<Gen>& args, bool asText) {
  std::vector<std::string> parts;
  for (const Gen& g : args) parts.push_back(asText ? textual(g).sql : g.sql);
  return name + "(" + join(parts, ", ") + ")";
}

Gen Translator::function(const Expr& e, const Scope& scope) {
  if (e.keep) return keep(e, scope);
  if (e.over) return analytic(e, scope);
  if (e.ignoreNulls) fail(30484, "missing window specification for this function");
  if (e.within || (e.names.size() == 1 && e.names[0] == "LISTAGG")) return listagg(e, scope);
  if (e.names.size() == 1 && e.names[0] == "SYS_CONNECT_BY_PATH") return connectByPath(e, scope);
  if (e.names.size() == 1) {
    Gen g;
    if (builtin(e, scope, g)) return g;
  }
  return routineCall(e, scope);
}

// Oracle's built-in functions. Returns false for a name that is not one.
bool Translator::builtin(const Expr& e, const Scope& scope, Gen& out) {
  const std::string& name = e.names[0];
  if (name == "GROUPING" || name == "GROUPING_ID" || name == "GROUP_ID") {
    out = groupingFunction(e, scope);
    return true;
  }
  if (name == "FIRST_VALUE" || name == "LAST_VALUE" || name == "NTH_VALUE" || name == "NTILE" ||
      name == "RATIO_TO_REPORT") {
    fail(30484, "missing window specification for this function");
  }
  if (e.distinct && !isAggregateName(name)) fail(936, "missing expression");
  if (isAggregateName(name)) {
    out = aggregate(e, scope);
    return true;
  }
  if (datetimeFunction(e, scope, out)) return true;
  static const std::map<std::string, std::pair<std::size_t, std::size_t>> kText = {
      {"SUBSTR", {2, 3}}, {"INSTR", {2, 4}}, {"LENGTH", {1, 1}}, {"REPLACE", {2, 3}}, {"LTRIM", {1, 2}},
      {"RTRIM", {1, 2}},  {"LPAD", {2, 3}},  {"RPAD", {2, 3}},   {"UPPER", {1, 1}},   {"LOWER", {1, 1}},
      {"INITCAP", {1, 1}}, {"CHR", {1, 1}}, {"TRANSLATE", {3, 3}}, {"REGEXP_SUBSTR", {2, 6}},
      {"REGEXP_INSTR", {2, 7}}, {"REGEXP_REPLACE", {2, 6}}, {"REGEXP_COUNT", {2, 4}}};
  static const std::map<std::string, std::pair<std::size_t, std::size_t>> kNumber = {
      {"ABS", {1, 1}}, {"MOD", {2, 2}}, {"SIGN", {1, 1}}, {"CEIL", {1, 1}}, {"FLOOR", {1, 1}},
      {"POWER", {2, 2}}, {"REMAINDER", {2, 2}}, {"SQRT", {1, 1}}, {"TO_NUMBER", {1, 3}}};
  if (auto it = kText.find(name); it != kText.end()) {
    arity(e, it->second.first, it->second.second);
    const bool numeric = name == "INSTR" || name == "LENGTH" || name == "REGEXP_INSTR" || name == "REGEXP_COUNT";
    out = typed(call("ora_" + detail::lowerAscii(name), arguments(e, scope), true),
                numeric ? ValueType::Number : ValueType::Text);
    return true;
  }
  if (auto it = kNumber.find(name); it != kNumber.end()) {
    arity(e, it->second.first, it->second.second);
    out = typed(call("ora_" + detail::lowerAscii(name), arguments(e, scope)), ValueType::Number);
    return true;
  }
  if (name == "NVL" || name == "COALESCE") {
    arity(e, 2, name == "NVL" ? 2 : 1000);
    std::vector<Gen> args = arguments(e, scope);
    // NVL gives the second value the type of the first.
    if (name == "NVL") args[1] = convertTo(args[1], args[0].type);
    out = typed(call("coalesce", args), name == "NVL" ? firstType(args) : commonType(args));
    return true;
  }
  if (name == "NVL2") {
    arity(e, 3, 3);
    const std::vector<Gen> args = arguments(e, scope);
    // The third value takes the type of the second.
    out = typed("CASE WHEN " + operand(args[0]) + " IS NOT NULL THEN " + args[1].sql + " ELSE " +
                    convertTo(args[2], args[1].type).sql + " END",
                firstType({args[1], args[2]}));
    return true;
  }
  if (name == "NULLIF") {
    arity(e, 2, 2);
    const std::vector<Gen> args = arguments(e, scope);
    // Oracle compares the two without conversion: they share one type.
    commonType({args[0], args[1]});
    if (args[0].type == ValueType::Date && args[1].type == ValueType::Text) {
      fail(932, "inconsistent datatypes: expected DATE got VARCHAR2");
    }
    out = typed("nullif(" + operand(args[0]) + collation(args[0], args[1]) + ", " + args[1].sql + ")", args[0].type);
    return true;
  }
  if (name == "DECODE") {
    arity(e, 3, 1000);
    std::vector<Gen> args = arguments(e, scope);
    // The value and every search value compare in the type of the first
    // search value; every result comes back in the type of the first one.
    // A null first result makes the results text.
    const ValueType searchType = args[1].type;
    const ValueType resultType = args[2].sql == "NULL" ? ValueType::Text : args[2].type;
    std::string sql = "CASE";
    std::size_t i = 1;
    for (; i + 1 < args.size(); i += 2) {
      Gen probe = args[0];
      Gen search = args[i];
      if (searchType == ValueType::Unknown) {
        harmonise(probe, search);
      } else {
        probe = convertTo(probe, searchType);
        search = convertTo(search, searchType);
      }
      // DECODE matches NULL with NULL: IS is SQLite's null-safe equality.
      sql += " WHEN " + operand(probe) + collation(probe, search) + " IS " + operand(search) + " THEN " +
             convertTo(args[i + 1], resultType).sql;
    }
    if (i < args.size()) sql += " ELSE " + convertTo(args[i], resultType).sql;
    out = typed(sql + " END", resultType);
    return true;
  }
  if (name == "GREATEST" || name == "LEAST") {
    arity(e, 1, 1000);
    std::vector<Gen> args = arguments(e, scope);
    for (Gen& a : args) a = convertTo(a, args[0].type);
    out = typed(call("ora_" + detail::lowerAscii(name), args), args[0].type);
    return true;
  }
  if (name == "TO_CHAR") {
    arity(e, 1, 3);
    const std::vector<Gen> args = arguments(e, scope);
    const ValueType t = args[0].type;
    if (t == ValueType::Timestamp || isInterval(t)) {
      out = datetimeToChar(args);
    } else if (t == ValueType::Text && args.size() == 1) {
      out = args[0];
      out.declared.clear();
    } else {
      const char* f = t == ValueType::Date     ? "ora_to_char_date"
                      : t == ValueType::Number ? "ora_to_char_number"
                                               : "ora_to_char";
      out = typed(call(f, args), ValueType::Text);
    }
    return true;
  }
  if (name == "TO_DATE") {
    arity(e, 1, 3);
    out = typed(call("ora_to_date", arguments(e, scope)), ValueType::Date);
    return true;
  }
  if (name == "TRUNC" || name == "ROUND") {
    arity(e, 1, 2);
    std::vector<Gen> args = arguments(e, scope);
    args[0] = convertTo(args[0], args[0].type == ValueType::Timestamp ? ValueType::Date : args[0].type);
    const bool date = args[0].type == ValueType::Date ||
                      (args.size() == 2 && args[0].type == ValueType::Unknown && args[1].type == ValueType::Text);
    out = typed(call("ora_" + detail::lowerAscii(name) + (date ? "_date" : ""), args), date ? ValueType::Date : ValueType::Number);
    return true;
  }
  if (name == "CONCAT") {
    arity(e, 2, 2);
    out = typed(call("ora_concat", arguments(e, scope), true), ValueType::Text);
    return true;
  }
  if (name == "REGEXP_LIKE") {
    arity(e, 2, 3);
    out = typed(call("ora_regexp_like", arguments(e, scope), true) + " = 1", ValueType::Unknown, false);
    return true;
  }
  if (name == "MONTHS_BETWEEN") {
    arity(e, 2, 2);
    std::vector<Gen> args = arguments(e, scope);
    for (Gen& a : args) a = convertTo(a, ValueType::Date);
    out = typed(call("ora_months_between", args), ValueType::Number);
    return true;
  }
  if (name == "NEXT_DAY") {
    arity(e, 2, 2);
    std::vector<Gen> args = arguments(e, scope);
    args[0] = convertTo(args[0], ValueType::Date);
    args[1] = textual(args[1]);
    out = typed(call("ora_next_day", args), ValueType::Date);
    return true;
  }
  if (name == "ADD_MONTHS") {
    arity(e, 2, 2);
    std::vector<Gen> args = arguments(e, scope);
    args[0] = convertTo(args[0], ValueType::Date);
    out = typed(call("ora_add_months", args), ValueType::Date);
    return true;
  }
  if (name == "LAST_DAY") {
    arity(e, 1, 1);
    out = typed(call("ora_last_day", {convertTo(arguments(e, scope)[0], ValueType::Date)}), ValueType::Date);
    return true;
  }
  return false;
}

Gen Translator::routineCall(const Expr& e, const Scope& scope) {
  std::string name = join(e.names, ".");
  const Routine* routine = catalog_.routine(name);
  if (routine == nullptr && e.names.size() == 1) {
    name = catalog_.currentSchema() + "." + name;
    routine = catalog_.routine(name);
  }
  const std::string owner = name.substr(0, name.rfind('.'));
  if (routine == nullptr || routine->isProcedure ||
      (!catalog_.mayAccess(name, "EXECUTE") && !catalog_.mayAccess(owner, "EXECUTE"))) {
    fail(904, quotedName(join(e.names, ".")) + ": invalid identifier");
  }
  if (e.star || e.distinct) fail(936, "missing expression");
  if (routine->argumentCount >= 0 && static_cast<int>(e.args.size()) != routine->argumentCount) {
    fail(6553, "PLS-306: wrong number or types of arguments in call to '" + e.names.back() + "'");
  }
  if (!routine->deterministic) noteVolatile();
  Gen g = typed(call(quoteIdentifier(routine->name), arguments(e, scope)), valueTypeOf(routine->returnType));
  g.declared = routine->returnType;
  return g;
}

}  // namespace oradb::translate
