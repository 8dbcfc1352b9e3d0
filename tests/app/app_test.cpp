// The program as a scheduler starts it: a copy of the executable in a
// folder of its own, with or without its configuration file, no display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "erp/schema.h"
#include "platform/oradb/engine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/regional.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("app_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::copy_file(PROGRAM_PATH, dir_ / "bin" / "integracao-lumetra");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void writeIni(const std::string& content) { std::ofstream(dir_ / "bin" / "corvanta_db.ini") << content; }

  Outcome run(const std::string& arguments = "") {
    const std::string command = "cd '" + dir_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                "LC_ALL=pt_BR.UTF-8 bin/integracao-lumetra " + arguments + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir_ / "out.txt"), read(dir_ / "err.txt")};
  }

  fs::path dir_;
};

TEST_F(Program, WithoutItsConfigurationFileEndsWithTheMessage) {
  const Outcome o = run();
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("Atenção Arquivo de Configuração não localizado!\rCaminho: " + (dir_ / "bin").string() +
                       "/corvanta_db.ini."),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("Exception "), std::string::npos) << o.err;
}

TEST_F(Program, WithoutTheServerNameEndsWithTheMessage) {
  for (const char* ini : {"[Banco Dados]\nServer Name=   \n", "[Banco de Dados]\nServer Name=x\n", ""}) {
    writeIni(ini);
    const Outcome o = run();
    EXPECT_EQ(o.exitCode, 1) << ini;
    EXPECT_NE(o.err.find("Atenção! Não loalizado o parâmetro [Banco de Dados] Server Name no Arquivo de "
                         "Configuração corvanta_db.ini!"),
              std::string::npos)
        << o.err;
  }
}

TEST_F(Program, AnUnknownServerEndsWithTheDatabasesMessage) {
  writeIni("[Banco Dados]\nServer Name=\"ERPPROD\"\n");
  const Outcome o = run();
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("ORA-12154: TNS:could not resolve the connect identifier specified"), std::string::npos)
      << o.err;
}

TEST_F(Program, TheUnattendedRunExportsYesterdayForEveryCompany) {
  const std::string db = (dir_ / "erp.db").string();
  erp::createDatabase(db);
  erp::loadDemo(db);
  writeIni("[Banco Dados]\r\n Server Name = '" + db + "' \r\n");
  const Outcome o = run();
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out + o.err, "");

  const std::string day = rtl::formatDateTime("yyyymmdd", rtl::yesterday());
  auto owner = oradb::Session::openAsOwner(db);
  auto companies = owner->prepare(
      "select lpad(codigo_empresa,2,0), integracao_lumetra_caminho from varko_fis.empresa e"
      " where exists (select 1 from varko_ven.produto_lumetra p where p.codigo_empresa = e.codigo_empresa)");
  companies->execute();
  int count = 0;
  while (companies->next()) {
    ++count;
    const std::string prefix = companies->value(1).text + companies->value(0).text + "_ACC_";
    for (const char* kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"})
      EXPECT_TRUE(fs::exists(prefix + kind + "_" + day + ".txt")) << prefix << kind;
    EXPECT_FALSE(fs::exists(prefix + "SELLOUTALL_" + day + ".txt"));
  }
  EXPECT_GT(count, 0);
  auto history = owner->prepare(
      "select count(*) from varko_ven.historico_lumetra where automatico = 1 and mensagem_integracao is null"
      " and data_inicial = trunc(sysdate) - 1 and data_final = trunc(sysdate) - 1");
  history->execute();
  ASSERT_TRUE(history->next());
  EXPECT_EQ(history->value(0).integer, count);
}

TEST(LastChance, TheMessageEndsWithOneFullStop) {
  const void* at = reinterpret_cast<const void*>(0x1234);
  EXPECT_EQ(app::lastChanceText("EDatabaseError", "integracao-lumetra", at, "ORA-01017: invalid username/password; logon denied"),
            "Exception EDatabaseError in module integracao-lumetra at 0x1234.\n"
            "ORA-01017: invalid username/password; logon denied.");
  EXPECT_EQ(app::lastChanceText("Exception", "m", at, "Pronto."), "Exception Exception in module m at 0x1234.\nPronto.");
  EXPECT_EQ(app::lastChanceText("Exception", "m", at, "Atenção!"), "Exception Exception in module m at 0x1234.\nAtenção!.");
}

}  // namespace
