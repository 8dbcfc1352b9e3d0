// One measurement of the export at scale, on a stand-in database made by
// `corvanta-erpdb synth`:
//
//   export_bench export DB DAYS   the whole export run (every company, all six
//                                 files, summary on) over the DAYS days before
//                                 today, as the program runs it
//   export_bench export-odbc DB DAYS
//                                 the same run through the driver manager and
//                                 the stand-in's ODBC driver
//   export_bench query DB DAYS    the engine alone: the same statements with
//                                 the same parameters, every row stepped
//                                 through, no value turned into text, no file
//   export_bench plan DB          the query plan of every statement, as SQLite
//                                 runs them (look for SCAN of a large table
//                                 inside a loop)
//
// Prints "name: value" lines: seconds, lines, bytes, largest file, peak RSS.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

double peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The folders the companies write into.
std::vector<std::string> companyFolders(oradb::Session& session) {
  auto st = session.prepare("select integracao_lumetra_caminho from varko_fis.empresa");
  st->execute();
  std::vector<std::string> folders;
  while (st->next()) folders.push_back(st->value(0).text);
  return folders;
}

void runExport(const std::string& db, rtl::DateTime first, rtl::DateTime last, bool odbc) {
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
  module.gerar_arquivos(0, first, last, true, true);
  Global_Library = nullptr;
}

// Steps through every row of every statement the export runs, per company.
long long runQueries(const std::string& db, rtl::DateTime first, rtl::DateTime last) {
  auto session = oradb::Session::logon(db, erp::kServiceUser, erp::kServicePassword);
  session->execute(std::string("SET ROLE ") + erp::kRole + " IDENTIFIED BY " + erp::kRolePassword);
  session->execute("BEGIN VARKO.SET_NLS_PARAMETERS; END;");
  const oradb::Value from = oradb::Value::ofDate(rtl::toJulianDay(first));
  const oradb::Value to = oradb::Value::ofDate(rtl::toJulianDay(last));

  auto selection = session->prepare(joined(queries::kEmpresaSelecionada));
  selection->bind("codigo_empresa", oradb::Value::ofReal(0));
  selection->bind("data_final", to);
  selection->execute();
  std::vector<double> companies;
  while (selection->next()) {
    const oradb::Value code = selection->value(0);
    companies.push_back(code.kind == oradb::Value::Kind::Integer ? static_cast<double>(code.integer) : code.real);
  }

  const std::vector<std::string>* perCompany[] = {
      &queries::kCabecalho, &queries::kProduto,  &queries::kFim,     &queries::kCabecalho,
      &queries::kCDS,       &queries::kFim,      &queries::kCabecalhoMovimento, &queries::kPosicaoEstoque,
      &queries::kFim,       &queries::kCabecalhoMovimento, &queries::kVendas, &queries::kFim,
      &queries::kCabecalho, &queries::kClientes, &queries::kFim,     &queries::kResumoVendas,
  };
  long long rows = 0;
  for (double company : companies) {
    for (const std::vector<std::string>* text : perCompany) {
      auto st = session->prepare(joined(*text));
      for (const std::string& name : st->parameterNames()) {
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        st->bind(name, lower == "codigo_empresa" ? oradb::Value::ofReal(company) : lower == "data_inicial" ? from : to);
      }
      st->execute();
      while (st->next()) ++rows;
    }
  }
  return rows;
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
    std::fprintf(stderr, "usage: export_bench export|export-odbc|query DB DAYS | export_bench plan DB\n");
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

  const rtl::DateTime last = rtl::yesterday();
  const rtl::DateTime first{last.days - (days - 1)};
  const auto start = std::chrono::steady_clock::now();
  long long lines = 0, bytes = 0, largest = 0;
  if (mode == "export" || mode == "export-odbc") {
    runExport(db, first, last, mode == "export-odbc");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto owner = oradb::Session::openAsOwner(db);
    for (const std::string& folder : companyFolders(*owner)) {
      if (!fs::is_directory(folder)) continue;
      for (const auto& entry : fs::directory_iterator(folder)) {
        const long long size = static_cast<long long>(entry.file_size());
        bytes += size;
        largest = std::max(largest, size);
        std::ifstream in(entry.path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) ++lines;
      }
    }
    std::printf("seconds: %s\nlines: %lld\nbytes: %lld\nlargest_file_bytes: %lld\npeak_rss_mib: %s\n",
                rtl::numtext::fixed(seconds, 3).c_str(), lines, bytes, largest, rtl::numtext::fixed(peakRssMiB(), 1).c_str());
  } else if (mode == "query") {
    const long long rows = runQueries(db, first, last);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seconds: %s\nrows: %lld\npeak_rss_mib: %s\n", rtl::numtext::fixed(seconds, 3).c_str(), rows,
                rtl::numtext::fixed(peakRssMiB(), 1).c_str());
  } else {
    std::fprintf(stderr, "usage: export_bench export|export-odbc|query DB DAYS | export_bench plan DB\n");
    return 2;
  }
  return 0;
}
