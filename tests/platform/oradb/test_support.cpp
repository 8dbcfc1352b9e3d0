#include "tests/platform/oradb/test_support.h"

#include "extract/queries.h"
#include "platform/rtl/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace oradb::testing {

std::string show(const Value& value) {
  char buffer[64];
  switch (value.kind) {
    case Value::Kind::Null: return "<null>";
    case Value::Kind::Integer: return std::to_string(value.integer);
    case Value::Kind::Real: return rtl::numtext::general(value.real, 15);
    case Value::Kind::Text: return value.text;
    case Value::Kind::Timestamp:
    case Value::Kind::Date: {
      // Chronological Julian day to the civil calendar (Fliegel and Van Flandern).
      const double day = std::floor(value.real);
      const long seconds = std::lround((value.real - day) * 86400.0);
      long l = static_cast<long>(day) + 68569;
      const long n = 4 * l / 146097;
      l = l - (146097 * n + 3) / 4;
      const long i = 4000 * (l + 1) / 1461001;
      l = l - 1461 * i / 4 + 31;
      const long j = 80 * l / 2447;
      const long d = l - 2447 * j / 80;
      l = j / 11;
      const long m = j + 2 - 12 * l;
      const long y = 100 * (n - 49) + i + l;
      std::snprintf(buffer, sizeof buffer, "%04ld%02ld%02ld", y, m, d);
      std::string text = buffer;
      if (seconds != 0) {
        std::snprintf(buffer, sizeof buffer, " %02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
        text += buffer;
      }
      if (value.kind == Value::Kind::Timestamp) {
        std::snprintf(buffer, sizeof buffer, ".%09lld", static_cast<long long>(value.integer));
        text += buffer;
      }
      return text;
    }
  }
  return "?";
}

namespace {

std::vector<std::string> fileLines(const std::string& file) {
  std::ifstream in(std::string(ORADB_QUERY_DIR) + "/" + file);
  if (!in) throw std::runtime_error("missing query file " + file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string queryText(const std::string& file) {
  // The export's own statements, as the program holds them; the rest are
  // this folder's fixtures.
  static const std::pair<const char*, const std::vector<std::string>*> exportQueries[] = {
      {"Q_EmpresaSelecionada.sql", &queries::kEmpresaSelecionada},
      {"Q_Cabecalho.sql", &queries::kCabecalho},
      {"Q_CabecalhoMovimento.sql", &queries::kCabecalhoMovimento},
      {"Q_Fim.sql", &queries::kFim},
      {"Q_Produto.sql", &queries::kProduto},
      {"Q_CDS.sql", &queries::kCDS},
      {"Q_PosicaoEstoque.sql", &queries::kPosicaoEstoque},
      {"Q_Vendas.sql", &queries::kVendas},
      {"Q_Clientes.sql", &queries::kClientes},
      {"Q_ResumoVendas.sql", &queries::kResumoVendas},
  };
  const std::vector<std::string>* lines = nullptr;
  for (const auto& [name, statement] : exportQueries)
    if (file == name) lines = statement;
  const std::vector<std::string> fromFile = lines ? std::vector<std::string>{} : fileLines(file);
  std::string text;
  for (const std::string& line : lines ? *lines : fromFile) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

void runScript(Session& session, const std::string& file) {
  std::string statement;
  for (const std::string& line : fileLines(file)) {
    if (statement.empty() && line.rfind("--", 0) == 0) continue;
    statement += line;
    if (!line.empty() && line.back() == ';') {
      statement.pop_back();
      session.execute(statement);
      statement.clear();
    } else {
      statement += "\n";
    }
  }
}

void EngineTest::SetUp() {
  char pattern[] = "/tmp/oradb-test-XXXXXX";
  directory_ = mkdtemp(pattern);
  path_ = directory_ + "/erp.db";
  Session::createDatabase(path_);
  owner_ = Session::openAsOwner(path_);
}

void EngineTest::TearDown() {
  owner_.reset();
  std::filesystem::remove_all(directory_);
}

void EngineTest::run(const std::string& sql) { owner_->execute(sql); }

std::vector<std::string> rowsOf(Statement& statement) {
  std::vector<std::string> out;
  while (statement.next()) {
    std::string line;
    for (int i = 0; i < statement.columnCount(); ++i) line += (i > 0 ? "|" : "") + show(statement.value(i));
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> EngineTest::rows(Session& session, const std::string& sql) {
  auto statement = session.prepare(sql);
  statement->execute();
  return rowsOf(*statement);
}

std::vector<std::string> EngineTest::rows(const std::string& sql) { return rows(*owner_, sql); }

std::string EngineTest::scalar(const std::string& sql) {
  auto statement = owner_->prepare(sql);
  statement->execute();
  if (!statement->next()) return "<no row>";
  return show(statement->value(0));
}

std::string EngineTest::error(Session& session, const std::string& sql) {
  try {
    auto statement = session.prepare(sql);
    statement->execute();
    while (statement->next()) {
    }
  } catch (const OraError& e) {
    return e.what();
  }
  return "";
}

std::string EngineTest::error(const std::string& sql) { return error(*owner_, sql); }

}  // namespace oradb::testing
