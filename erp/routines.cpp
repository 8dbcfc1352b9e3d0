#include "erp/routines.h"

#include <charconv>
#include <mutex>
#include <string>
#include <vector>

#include "platform/oradb/engine.h"

namespace erp {
namespace {

using oradb::OraError;
using oradb::RoutineContext;
using oradb::Value;

constexpr char kSoNumero[] = "VARKO.SO_NUMERO";
constexpr char kEstoqueAtual[] = "VARKO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO";
constexpr char kEmpresaSessao[] = "VARKO.EMPRESA_SESSAO";
constexpr char kSetNlsParameters[] = "VARKO.SET_NLS_PARAMETERS";
constexpr char kSetEmpresa[] = "VARKO.PKG_VARKO.SET_EMPRESA";

// The session value that SET_EMPRESA keeps and empresa_sessao returns.
constexpr char kCompanyKey[] = "VARKO.EMPRESA";

// The latest balance on or before the date, through the key of
// saldo_almoxarifado (material, warehouse, day): one index probe per call.
constexpr char kLatestBalanceSql[] =
    "SELECT \"QUANTIDADE\" FROM \"VARKO_MAT.SALDO_ALMOXARIFADO\""
    " WHERE \"CODIGO_MATERIAL\" = :material AND \"ALMOXARIFADO\" = :almoxarifado AND \"DATA_SALDO\" <= :data"
    " ORDER BY \"DATA_SALDO\" DESC LIMIT 1";

[[noreturn]] void inconsistentTypes(const char* expected, const char* got) {
  throw OraError(932, std::string("ORA-00932: inconsistent datatypes: expected ") + expected +
                          " got " + got);
}

// A numeric argument as Oracle converts it; text must be a whole number.
double numberArgument(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Integer:
      return static_cast<double>(v.integer);
    case Value::Kind::Real:
      return v.real;
    case Value::Kind::Text: {
      double number = 0;
      const char* begin = v.text.data();
      const char* end = begin + v.text.size();
      auto [stop, error] = std::from_chars(begin, end, number);
      if (error != std::errc() || stop != end) throw OraError(1722, "ORA-01722: invalid number");
      return number;
    }
    case Value::Kind::Date:
    case Value::Kind::Timestamp:
      inconsistentTypes("NUMBER", "DATE");
    case Value::Kind::Null:
      break;
  }
  return 0;
}

// A date argument as a Julian day (the engine hands dates over as such;
// text is not converted implicitly here).
double dateArgument(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Date:
    case Value::Kind::Timestamp:
    case Value::Kind::Real:
      return v.real;
    case Value::Kind::Integer:
      return static_cast<double>(v.integer);
    case Value::Kind::Text:
      inconsistentTypes("DATE", "CHAR");
    case Value::Kind::Null:
      break;
  }
  return 0;
}

// The text Oracle would convert a so_numero argument to.
std::string textArgument(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Text:
      return v.text;
    case Value::Kind::Integer:
      return std::to_string(v.integer);
    case Value::Kind::Real: {
      char buffer[64];
      auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v.real);
      return error == std::errc() ? std::string(buffer, end) : std::string();
    }
    case Value::Kind::Date:
    case Value::Kind::Timestamp:
      inconsistentTypes("CHAR", "DATE");
    case Value::Kind::Null:
      break;
  }
  return {};
}

Value soNumero(RoutineContext&, const std::vector<Value>& args) {
  if (args[0].isNull()) return Value::null();
  // A text's digits are read in place.
  std::string digits = args[0].kind == Value::Kind::Text ? digitsOf(args[0].text) : digitsOf(textArgument(args[0]));
  return digits.empty() ? Value::null() : Value::ofText(std::move(digits));
}

Value estoqueAtualAlmoxarifado(RoutineContext& context, const std::vector<Value>& args) {
  for (const Value& arg : args)
    if (arg.isNull()) return Value::null();
  oradb::Statement& lookup = context.keptNative(kLatestBalanceSql);
  lookup.bind("material", Value::ofReal(numberArgument(args[0])));
  lookup.bind("almoxarifado", Value::ofReal(numberArgument(args[1])));
  lookup.bind("data", Value::ofReal(dateArgument(args[2])));
  lookup.execute();
  return lookup.next() ? lookup.value(0) : Value::null();
}

Value empresaSessao(RoutineContext& context, const std::vector<Value>&) {
  return context.session().context(kCompanyKey);
}

void setNlsParameters(RoutineContext& context, const std::vector<Value>&) {
  oradb::NlsSettings& nls = context.session().nls();
  nls.decimalCharacter = ',';
  nls.groupCharacter = '.';
  nls.dateFormat = "DD/MM/YYYY";
}

void setEmpresa(RoutineContext& context, const std::vector<Value>& args) {
  context.session().setContext(kCompanyKey, args[0]);
}

}  // namespace

std::string digitsOf(std::string_view text) {
  std::string digits(text.size(), '\0');
  std::size_t count = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') digits[count++] = c;
  digits.resize(count);
  return digits;
}

const std::vector<std::string>& routineNames() {
  static const std::vector<std::string> names = {
      kSoNumero, kEstoqueAtual, kEmpresaSessao, kSetNlsParameters, kSetEmpresa};
  return names;
}

void registerRoutines() {
  static std::once_flag once;
  std::call_once(once, [] {
    oradb::registerFunction(kSoNumero, 1, soNumero, true, "VARCHAR2");
    oradb::registerFunction(kEstoqueAtual, 3, estoqueAtualAlmoxarifado, false, "NUMBER");
    oradb::registerFunction(kEmpresaSessao, 0, empresaSessao, false, "NUMBER");
    oradb::registerProcedure(kSetNlsParameters, 0, setNlsParameters);
    oradb::registerProcedure(kSetEmpresa, 1, setEmpresa);
  });
}

}  // namespace erp
