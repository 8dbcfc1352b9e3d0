#include "app/startup.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <QApplication>

#include "erp/credentials.h"
#include "extract/agendamento.h"
#include "forms/U_IntegracaoLumetraMarivelaPeriodoSelecionado.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal7.h"
#include "lookup/C_PesquisaGlobalXE.h"
#include "platform/rtl/console.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/profile.h"
#include "platform/rtl/regional.h"
#include "platform/ui/error_display.h"
#include "session/U_Global_Library.h"

namespace app {
namespace {

const char kConfigurationFile[] = "corvanta_db.ini";

const char kApplicationTitle[] = "Corvanta - Integração Lumetra/Marivela";

// A catch-up reaches back a year at most.
constexpr int kMaxRecuperarDias = 366;

// The forms that live until the process ends, destroyed in reverse order of
// creation as the application object's owned components are.
struct ProcessObjects {
  std::unique_ptr<TF_PesquisaGlobal> pesquisaGlobal;
  std::unique_ptr<TF_PesquisaGlobal2> pesquisaGlobal2;
  std::unique_ptr<TF_PesquisaGlobal5> pesquisaGlobal5;
  std::unique_ptr<TF_PesquisaGlobal7> pesquisaGlobal7;
  std::unique_ptr<TF_PesquisaGlobalXE> pesquisaGlobalXE;
  std::unique_ptr<TGlobal_Library> library;
  std::unique_ptr<TF_IntegracaoLumetraMarivelaPeriodoSelecionado> periodo;

  ~ProcessObjects() {
    periodo.reset();
    library.reset();
    Global_Library = nullptr;
  }
};

// The unattended run: yesterday for every taking-part company (after the
// days it missed, when the configuration asks for them), no summary, no
// window. Each failed company-day leaves an error line for the scheduler's
// log; the exit code says whether there was one.
int runUnattended(const std::string& executableFolder) {
  const int recuperarDias = readRecuperarDias(executableFolder);
  const rtl::DateTime ontem = rtl::yesterday();
  const std::vector<FalhaDoDia> falhas = gerar_arquivos_agendados(ontem, recuperarDias);
  for (const FalhaDoDia& falha : falhas) {
    std::string quem = "Empresa " + std::to_string(falha.empresa);
    if (falha.dia != ontem) quem += ", dia " + rtl::formatDateTime("dd/mm/yyyy", falha.dia);
    rtl::writeToStandardError(rtl::Severity::Error, quem + ": " + rtl::onOneLine(falha.mensagem));
  }
  return falhas.empty() ? kExitSucesso : kExitEmpresaComFalha;
}

// The interactive run: the period dialog as the main form, for every
// company; however it closes, the process ends normally, with the exit
// code of the export run started from it (none: success).
int runInteractive(ProcessObjects& objects) {
  ui::setApplicationTitle(kApplicationTitle);
  objects.periodo = std::make_unique<TF_IntegracaoLumetraMarivelaPeriodoSelecionado>();
  objects.periodo->vCodigoEmpresa = 0;
  objects.periodo->exec();
  return objects.periodo->vEmpresasComFalha == 0 ? kExitSucesso : kExitEmpresaComFalha;
}

// An optional entry of the configuration file, read as the server name is:
// an unreadable file or entry reads as empty.
std::string readOptionalEntry(const std::string& executableFolder, const char* section, const char* key) {
  try {
    return rtl::readProfileString(executableFolder + kConfigurationFile, section, key, "");
  } catch (...) {
    return {};
  }
}

}  // namespace

std::string readServerName(const std::string& executableFolder) {
  const std::string path = executableFolder + kConfigurationFile;
  if (!std::filesystem::exists(path))
    throw rtl::ConfigError(std::string("Atenção Arquivo de Configuração não localizado!\rCaminho: ") + path);
  std::string serverName;
  try {
    serverName = rtl::readProfileString(path, "Banco Dados", "Server Name", "");
  } catch (...) {
    serverName.clear();  // an unreadable file counts as an empty entry
  }
  if (serverName.empty())
    throw rtl::ConfigError(
        "Atenção! Não loalizado o parâmetro [Banco de Dados] Server Name no Arquivo de Configuração "
        "corvanta_db.ini!");
  return serverName;
}

std::string readOdbcConnectionString(const std::string& executableFolder) {
  return readOptionalEntry(executableFolder, "Banco Dados", "ODBC");
}

int readRecuperarDias(const std::string& executableFolder) {
  const std::string text = readOptionalEntry(executableFolder, "Agendamento", "Recuperar Dias");
  if (text.empty()) return 0;
  int dias = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), dias);
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-' || dias > kMaxRecuperarDias)
    throw rtl::ConfigError("Atenção! O parâmetro [Agendamento] Recuperar Dias do Arquivo de Configuração "
                           "corvanta_db.ini deve ser um número inteiro de 0 a 366: \"" + text + "\"");
  return dias;
}

std::string databaseName(const std::string& executableFolder, const std::string& serverName) {
  const std::filesystem::path name(serverName);
  if (name.is_absolute()) return serverName;
  const std::filesystem::path beside = std::filesystem::path(executableFolder) / name;
  std::error_code error;
  return std::filesystem::is_regular_file(beside, error) ? beside.lexically_normal().string() : serverName;
}

int run(int argumentCount, const std::string& executableFolder) {
  ProcessObjects objects;
  const std::string serverName = readServerName(executableFolder);

  // The lookup dialogs stand ready for the forms; none touches the database.
  objects.pesquisaGlobal = std::make_unique<TF_PesquisaGlobal>();
  objects.pesquisaGlobal2 = std::make_unique<TF_PesquisaGlobal2>();
  objects.pesquisaGlobal5 = std::make_unique<TF_PesquisaGlobal5>();
  objects.pesquisaGlobal7 = std::make_unique<TF_PesquisaGlobal7>();
  objects.pesquisaGlobalXE = std::make_unique<TF_PesquisaGlobalXE>();

  rtl::setShortDateFormat("dd/mm/yyyy");

  objects.library = std::make_unique<TGlobal_Library>();
  Global_Library = objects.library.get();
  data::Connection& connection = Global_Library->DBXConnection;
  connection.params().set("Database", databaseName(executableFolder, serverName));
  connection.params().set("User_Name", erp::kServiceUser);
  connection.params().set("Password", erp::kServicePassword);
  connection.params().set("DEFAULT COMPANY", "1");
  // A site without a data source may give the whole ODBC connection string.
  const std::string odbc = readOdbcConnectionString(executableFolder);
  if (!odbc.empty()) connection.params().set("ODBC", odbc);
  connection.open();

  return argumentCount == 0 ? runUnattended(executableFolder) : runInteractive(objects);
}

std::string lastChanceText(const std::string& kind, const std::string& module, const void* address,
                           const std::string& message) {
  char where[32];
  std::snprintf(where, sizeof where, "%p", address);
  std::string text = "Exception " + kind + " in module " + module + " at " + where + ".\n" + message;
  if (message.empty() || message.back() != '.') text += '.';
  return text;
}

}  // namespace app
