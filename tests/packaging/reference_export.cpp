// The period dialog's export run, in this process and without a dialog: what
// the browser test compares its files with. As the program does, it reads the
// regional settings of the environment (LANG) and connects as the service
// user to the stand-in database file.
//   reference_export DB YYYYMMDD YYYYMMDD SUMMARY(0|1)
// Prints the run's closing message; exit code 0 when it is the success one.
#include <cstdlib>
#include <iostream>
#include <string>

#include "erp/credentials.h"
#include "erp/routines.h"
#include "extract/U_IntegracaoLumetraDataModule.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/regional.h"
#include "platform/ui/scripted_messages.h"
#include "session/U_Global_Library.h"

namespace {

rtl::DateTime parseDay(const std::string& text) {
  if (text.size() != 8) throw std::invalid_argument("not a YYYYMMDD date: " + text);
  return rtl::makeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: reference_export DB YYYYMMDD YYYYMMDD SUMMARY(0|1)" << std::endl;
    return 2;
  }
  try {
    erp::registerRoutines();
    rtl::loadSystemRegionalSettings();
    rtl::setShortDateFormat("dd/mm/yyyy");
    ui::ScriptedMessageBoxes boxes;

    TGlobal_Library library;
    Global_Library = &library;
    data::Connection& connection = library.DBXConnection;
    connection.params().set("Database", argv[1]);
    connection.params().set("User_Name", erp::kServiceUser);
    connection.params().set("Password", erp::kServicePassword);
    connection.params().set("DEFAULT COMPANY", "1");
    connection.open();

    TF_IntegracaoLumetraDataModule module;
    module.gerar_arquivos(0, parseDay(argv[2]), parseDay(argv[3]), false, std::string(argv[4]) == "1");
    Global_Library = nullptr;
    if (boxes.shown().empty()) {
      std::cerr << "the export run showed no closing message" << std::endl;
      return 1;
    }
    std::cout << boxes.shown().back().text << std::endl;
    return boxes.shown().back().text == "Arquivos gerados com suceso!" ? 0 : 1;
  } catch (const rtl::Exception& e) {
    std::cerr << e.message() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
  }
  return 1;
}
