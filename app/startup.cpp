#include "app/startup.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include <QApplication>

#include "erp/credentials.h"
#include "extract/U_IntegracaoLumetraDataModule.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/process.h"
#include "platform/rtl/profile.h"
#include "platform/rtl/regional.h"
#include "session/U_Global_Library.h"

namespace app {
namespace {

const char kConfigurationFile[] = "corvanta_db.ini";

// Objects that live until the process ends, destroyed in reverse order of
// creation as the application object's owned components are.
struct ProcessObjects {
  std::unique_ptr<TGlobal_Library> library;

  ~ProcessObjects() { Global_Library = nullptr; }
};

// The unattended run: yesterday for every taking-part company, no summary,
// no window.
void runUnattended() {
  const rtl::DateTime ontem = rtl::yesterday();
  TF_IntegracaoLumetraDataModule module;
  module.gerar_arquivos(0, ontem, ontem, true, false);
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

int run(int argumentCount) {
  ProcessObjects objects;
  const std::string serverName = readServerName(rtl::executableFolder());

  rtl::setShortDateFormat("dd/mm/yyyy");

  objects.library = std::make_unique<TGlobal_Library>();
  Global_Library = objects.library.get();
  data::Connection& connection = Global_Library->DBXConnection;
  connection.params().set("Database", serverName);
  connection.params().set("User_Name", erp::kServiceUser);
  connection.params().set("Password", erp::kServicePassword);
  connection.params().set("DEFAULT COMPANY", "1");
  connection.open();

  if (argumentCount == 0) runUnattended();
  return 0;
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
