// One measurement of the export at scale, on a stand-in database made by
// `corvanta-erpdb synth`. The period is the DAYS days up to the last day
// the database has invoices on (the day before it was made), whatever day
// the benchmark runs.
//
//   export_bench export DB DAYS   the whole export run (every company, all six
//                                 files, summary on) over that period, as the
//                                 program runs it
//   export_bench export-odbc DB DAYS
//                                 the same run through the driver manager and
//                                 the stand-in's ODBC driver
//   export_bench query DB DAYS    the engine alone: the same statements with
//                                 the same parameters, every row stepped
//                                 through, no value turned into text, no file
//   export_bench floor DB DAYS    the engine's translations of the same
//                                 statements on a bare SQLite connection with
//                                 lean functions (floor.h)
//   export_bench plan DB          the query plan of every statement, as SQLite
//                                 runs them (look for SCAN of a large table
//                                 inside a loop)
//
// Prints "name: value" lines: seconds, and the user and system CPU seconds
// of the same part; for the export the lines, bytes and largest file of the
// files this run wrote, and the peak RSS; for query and floor the rows and a
// digest of every value, equal when both read the same values. The export
// first removes the files of the company folders, as a day's run writes new
// files (named by its day) rather than replacing an earlier run's.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/floor.h"
#include "erp/credentials.h"
#include "erp/routines.h"
#include "extract/U_IntegracaoLumetraDataModule.h"
#include "extract/queries.h"
#include "platform/oradb/engine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/regional.h"
#include "platform/ui/scripted_messages.h"
#include "session/U_Global_Library.h"

namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The process's user and system CPU seconds so far.
std::pair<double, double> cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Period {
  rtl::DateTime first;
  rtl::DateTime last;
};

// The DAYS days up to the last day with an invoice: synthetic data ends on
// the day before the day it was made.
Period exportedPeriod(const std::string& db, int days) {
  auto owner = oradb::Session::openAsOwner(db);
  auto st = owner->prepare("select trunc(max(data_emissao)) from varko_nfe.nota_fiscal");
  st->execute();
  if (!st->next() || st->value(0).isNull()) throw std::runtime_error(db + " has no invoices");
  const rtl::DateTime last = rtl::fromJulianDay(st->value(0).real);
  return {rtl::DateTime{last.days - (days - 1)}, last};
}

// The folders the companies write into.
std::vector<std::string> companyFolders(oradb::Session& session) {
  auto st = session.prepare("select integracao_lumetra_caminho from varko_fis.empresa");
  st->execute();
  std::vector<std::string> folders;
  while (st->next()) folders.push_back(st->value(0).text);
  return folders;
}

// Each file of the company folders with its modification time, so that a
// run's own files can be told from those of earlier runs.
using FileTimes = std::map<fs::path, fs::file_time_type>;

FileTimes companyFiles(const std::string& db) {
  auto owner = oradb::Session::openAsOwner(db);
  FileTimes files;
  for (const std::string& folder : companyFolders(*owner)) {
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) files[entry.path()] = entry.last_write_time();
  }
  return files;
}

struct Written {
  long long lines = 0;
  long long bytes = 0;
  long long largest = 0;
};

// The files that are new or changed since `before`.
Written writtenSince(const FileTimes& before, const FileTimes& after) {
  Written w;
  for (const auto& [path, time] : after) {
    if (auto it = before.find(path); it != before.end() && it->second == time) continue;
    const long long size = static_cast<long long>(fs::file_size(path));
    w.bytes += size;
    w.largest = std::max(w.largest, size);
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) ++w.lines;
  }
  return w;
}

void runExport(const std::string& db, const Period& period, bool odbc) {
  TGlobal_Library library;
  Global_Library = &library;
  data::Connection& c = library.DBXConnection;
  c.params().set("Database", db);
  if (odbc) c.params().set("ODBC", std::string("DRIVER=") + CORVANTA_ERPODBC + ";DBQ=" + db);
  c.params().set("User_Name", erp::kServiceUser);
  c.params().set("Password", erp::kServicePassword);
  c.params().set("DEFAULT COMPANY", "1");
  c.open();
  TF_IntegracaoLumetraDataModule module;
  module.gerar_arquivos(0, period.first, period.last, true, true);
  Global_Library = nullptr;
}

// The statements the export runs for each company, in its order.
const std::vector<std::string>* const kPerCompany[] = {
    &queries::kCabecalho, &queries::kProduto,  &queries::kFim,     &queries::kCabecalho,
    &queries::kCDS,       &queries::kFim,      &queries::kCabecalhoMovimento, &queries::kPosicaoEstoque,
    &queries::kFim,       &queries::kCabecalhoMovimento, &queries::kVendas, &queries::kFim,
    &queries::kCabecalho, &queries::kClientes, &queries::kFim,     &queries::kResumoVendas,
};

std::unique_ptr<oradb::Session> serviceSession(const std::string& db) {
  auto session = oradb::Session::logon(db, erp::kServiceUser, erp::kServicePassword);
  session->execute(std::string("SET ROLE ") + erp::kRole + " IDENTIFIED BY " + erp::kRolePassword);
  session->execute("BEGIN VARKO.SET_NLS_PARAMETERS; END;");
  return session;
}

// The taking-part companies' codes, as the export selects them.
std::vector<double> companies(oradb::Session& session, const Period& period) {
  auto selection = session.prepare(joined(queries::kEmpresaSelecionada));
  selection->bind("codigo_empresa", oradb::Value::ofReal(0));
  selection->bind("data_final", oradb::Value::ofDate(rtl::toJulianDay(period.last)));
  selection->execute();
  std::vector<double> codes;
  while (selection->next()) {
    const oradb::Value code = selection->value(0);
    codes.push_back(code.kind == oradb::Value::Kind::Integer ? static_cast<double>(code.integer) : code.real);
  }
  return codes;
}

// A statement's value for a bind variable of the export's statements: the
// company's code, or the period's first or last day.
oradb::Value bindValue(const std::string& name, double company, const Period& period) {
  std::string lower = name;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "codigo_empresa") return oradb::Value::ofReal(company);
  return oradb::Value::ofDate(rtl::toJulianDay(lower == "data_inicial" ? period.first : period.last));
}

void addToDigest(bench::ValueDigest& digest, const oradb::Value& v) {
  switch (v.kind) {
    case oradb::Value::Kind::Null: return digest.addNull();
    case oradb::Value::Kind::Integer: return digest.addInteger(v.integer);
    case oradb::Value::Kind::Real:
    case oradb::Value::Kind::Date:
    case oradb::Value::Kind::Timestamp: return digest.addReal(v.real);
    case oradb::Value::Kind::Text: return digest.addText(v.text.data(), v.text.size());
  }
}

// Steps through every row of every statement the export runs, per company.
bench::FloorResult runQueries(const std::string& db, const Period& period) {
  auto session = serviceSession(db);
  bench::FloorResult result;
  bench::ValueDigest digest;
  for (double company : companies(*session, period)) {
    for (const std::vector<std::string>* text : kPerCompany) {
      auto st = session->prepare(joined(*text));
      for (const std::string& name : st->parameterNames()) st->bind(name, bindValue(name, company, period));
      st->execute();
      while (st->next()) {
        ++result.rows;
        for (int i = 0; i < st->columnCount(); ++i) addToDigest(digest, st->value(i));
      }
    }
  }
  result.digest = digest.value();
  return result;
}

// The same statements as the engine translates them, with their bind values.
std::vector<bench::BoundStatement> translatedStatements(const std::string& db, const Period& period) {
  auto session = serviceSession(db);
  std::vector<bench::BoundStatement> statements;
  for (double company : companies(*session, period)) {
    for (const std::vector<std::string>* text : kPerCompany) {
      const std::string source = joined(*text);
      bench::BoundStatement statement{session->translate(source), {}};
      for (const std::string& name : session->prepare(source)->parameterNames()) {
        std::string key = ":";
        for (char ch : name) key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        statement.binds.emplace_back(key, bindValue(name, company, period).real);
      }
      statements.push_back(std::move(statement));
    }
  }
  return statements;
}

// Prints SQLite's plan of each of the export's statements.
void printPlans(const std::string& db) {
  auto session = oradb::Session::openAsOwner(db);
  const std::pair<const char*, const std::vector<std::string>*> statements[] = {
      {"Q_EmpresaSelecionada", &queries::kEmpresaSelecionada}, {"Q_Cabecalho", &queries::kCabecalho},
      {"Q_CabecalhoMovimento", &queries::kCabecalhoMovimento}, {"Q_Fim", &queries::kFim},
      {"Q_Produto", &queries::kProduto},     {"Q_CDS", &queries::kCDS},
      {"Q_PosicaoEstoque", &queries::kPosicaoEstoque}, {"Q_Vendas", &queries::kVendas},
      {"Q_Clientes", &queries::kClientes},   {"Q_ResumoVendas", &queries::kResumoVendas},
      {"Q_historico", &queries::kHistorico},
  };
  for (const auto& [name, text] : statements) {
    std::printf("%s\n", name);
    auto plan = session->prepareNative("EXPLAIN QUERY PLAN " + session->translate(joined(*text)));
    plan->execute();
    while (plan->next()) std::printf("  %s\n", plan->value(3).text.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "plan") {
    erp::registerRoutines();
    printPlans(argv[2]);
    return 0;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: export_bench export|export-odbc|query|floor DB DAYS | export_bench plan DB\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string db = argv[2];
  const int days = std::stoi(argv[3]);
  rtl::RegionalSettings regional;
  regional.decimalSeparator = ',';
  rtl::setRegional(regional);
  erp::registerRoutines();
  ui::ScriptedMessageBoxes boxes;

  const Period period = exportedPeriod(db, days);
  if (mode == "export" || mode == "export-odbc") {
    // A day's run writes files named by its day, new ones: the files an
    // earlier measurement wrote for the same days go first, untimed, so that
    // the run does not time replacing (and freeing) them.
    for (const auto& [path, time] : companyFiles(db)) fs::remove(path);
    const FileTimes before = companyFiles(db);
    const auto [user0, system0] = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    runExport(db, period, mode == "export-odbc");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto [user1, system1] = cpuSeconds();
    const Written w = writtenSince(before, companyFiles(db));
    std::printf("seconds: %s\nuser_s: %s\nsystem_s: %s\nlines: %lld\nbytes: %lld\nlargest_file_bytes: %lld\n"
                "peak_rss_mib: %s\n",
                rtl::numtext::fixed(seconds, 3).c_str(), rtl::numtext::fixed(user1 - user0, 3).c_str(),
                rtl::numtext::fixed(system1 - system0, 3).c_str(), w.lines, w.bytes, w.largest,
                rtl::numtext::fixed(peakRssMiB(), 1).c_str());
  } else if (mode == "query" || mode == "floor") {
    const std::vector<bench::BoundStatement> statements =
        mode == "floor" ? translatedStatements(db, period) : std::vector<bench::BoundStatement>{};
    const auto [user0, system0] = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bench::FloorResult result = mode == "floor" ? bench::runFloor(db, statements) : runQueries(db, period);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto [user1, system1] = cpuSeconds();
    std::printf("seconds: %s\nuser_s: %s\nsystem_s: %s\nrows: %lld\ndigest: %llx\npeak_rss_mib: %s\n",
                rtl::numtext::fixed(seconds, 3).c_str(), rtl::numtext::fixed(user1 - user0, 3).c_str(),
                rtl::numtext::fixed(system1 - system0, 3).c_str(), result.rows,
                static_cast<unsigned long long>(result.digest), rtl::numtext::fixed(peakRssMiB(), 1).c_str());
  } else {
    std::fprintf(stderr, "usage: export_bench export|export-odbc|query|floor DB DAYS | export_bench plan DB\n");
    return 2;
  }
  return 0;
}
