#include <QTest>
#include <gtest/gtest.h>

#include "forms/U_IntegracaoLumetraMarivelaPeriodoSelecionado.h"
#include "platform/rtl/regional.h"
#include "tests/extract/export_fixture.h"
#include "tests/support/private_odbc.h"

namespace {

// The stand-in's ODBC driver, registered for this process.
const auto* const kPrivateOdbc = ::testing::AddGlobalTestEnvironment(new testing_support::PrivateOdbc("forms"));

// The dialogs against the real engine share the export tests' database.
using ErpSessionTest = ExportFixture;

using Kind = ui::ScriptedMessageBoxes::Kind;

// The operator's way: 1 to 5 March 2024, the summary as asked, Generate.
void generateFromTheDialog(TF_IntegracaoLumetraMarivelaPeriodoSelecionado& dialog, bool summary) {
  dialog.show();
  dialog.cxDateEditInicial->setDate(rtl::makeDate(2024, 3, 1));
  dialog.cxDateEditFinal->setDate(rtl::makeDate(2024, 3, 5));
  dialog.ChckBxResumoVendas->setChecked(summary);
  dialog.B_Sair->click();
}

// The dialog's own export run, on the stand-in ERP: Generate writes the
// company's files, the run closes with its message and the dialog closes.
TEST_F(ErpSessionTest, GenerateRunsTheRealExportAndCloses) {
  rtl::setRegional(rtl::RegionalSettings{});
  const std::string folder = (dir_ / "out").string() + "/";
  std::filesystem::create_directories(folder);
  sql({"INSERT INTO varko_fis.empresa (codigo_empresa, razao_social, utiliza_integracao_lumetra,"
       " integracao_lumetra_caminho) VALUES (7, 'LOJA SETE', 1, '" + folder + "')",
       "INSERT INTO varko_ven.produto_lumetra (codigo_empresa, sequencial_produto, integracao_ativa)"
       " VALUES (7, 1, 1)"});
  connect();

  TF_IntegracaoLumetraMarivelaPeriodoSelecionado dialog;
  generateFromTheDialog(dialog, false);

  EXPECT_FALSE(dialog.isVisible());
  ASSERT_EQ(boxes_.shown().size(), 2u);
  EXPECT_EQ(boxes_.shown()[0].kind, Kind::Confirm);
  EXPECT_EQ(boxes_.shown()[1].kind, Kind::Information) << boxes_.shown()[1].text;
  EXPECT_EQ(boxes_.shown()[1].text, "Arquivos gerados com suceso!");
  for (const char* kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS"})
    EXPECT_TRUE(std::filesystem::exists(folder + "07_ACC_" + kind + "_20240305.txt")) << kind;
  EXPECT_FALSE(std::filesystem::exists(folder + "07_ACC_SELLOUTALL_20240305.txt"));
}

// With the summary box checked, every company also gets its sell-out
// summary, written after its points-of-sale file.
TEST_F(ErpSessionTest, TheSummaryBoxAddsTheSixthFileForEveryCompany) {
  rtl::setRegional(rtl::RegionalSettings{});
  std::vector<std::string> folders;
  for (int company : {7, 8}) {
    const std::string folder = (dir_ / ("out" + std::to_string(company))).string() + "/";
    std::filesystem::create_directories(folder);
    folders.push_back(folder);
    sql({"INSERT INTO varko_fis.empresa (codigo_empresa, razao_social, utiliza_integracao_lumetra,"
         " integracao_lumetra_caminho) VALUES (" + std::to_string(company) + ", 'LOJA', 1, '" + folder + "')",
         "INSERT INTO varko_ven.produto_lumetra (codigo_empresa, sequencial_produto, integracao_ativa)"
         " VALUES (" + std::to_string(company) + ", 1, 1)"});
  }
  connect();

  TF_IntegracaoLumetraMarivelaPeriodoSelecionado dialog;
  generateFromTheDialog(dialog, true);

  EXPECT_FALSE(dialog.isVisible());
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const std::string prefix = folders[i] + "0" + std::to_string(7 + i) + "_ACC_";
    const std::string summary = prefix + "SELLOUTALL_20240305.txt";
    ASSERT_TRUE(std::filesystem::exists(summary)) << summary;
    EXPECT_GE(std::filesystem::last_write_time(summary),
              std::filesystem::last_write_time(prefix + "PDVS_20240305.txt"));
  }
}

// The dialog's export through the stand-in's ODBC driver writes what the
// in-process run writes, and the same history row.
TEST_F(ErpSessionTest, TheExportThroughOdbcWritesWhatTheInProcessRunWrites) {
  rtl::setRegional(rtl::RegionalSettings{});
  const std::string folder = (dir_ / "dialog").string() + "/";
  std::filesystem::create_directories(folder);
  erp::loadDemo(db_, rtl::makeDate(2024, 3, 6));
  sql({"update varko_fis.empresa set integracao_lumetra_caminho = '" + folder + "'"
       " where codigo_empresa = (select min(codigo_empresa) from varko_fis.empresa)"});
  std::map<std::string, std::string> written[2];
  for (int path = 0; path < 2; ++path) {
    connect("1", path == 1 ? "DRIVER=OraDB;DBQ=" + db_ : "");
    TF_IntegracaoLumetraMarivelaPeriodoSelecionado dialog;
    generateFromTheDialog(dialog, true);
    EXPECT_EQ(boxes_.shown().back().text, "Arquivos gerados com suceso!") << path;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      written[path][entry.path().filename().string()] = read(entry.path().string());
      std::filesystem::remove(entry.path());
    }
    library_.reset();
  }
  EXPECT_EQ(written[1].size(), 6u);
  EXPECT_EQ(written[1], written[0]);
  const std::vector<std::string> history =
      query("select codigo_empresa || ';' || automatico || ';' || to_char(data_inicial, 'YYYYMMDD') || ';' ||"
            " to_char(data_final, 'YYYYMMDD') || ';' || nvl(mensagem_integracao, '-') from varko_ven.historico_lumetra"
            " where caminho_arquivos = '" + folder + "' order by id_historico_lumetra");
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[1], history[0]);
}

}  // namespace
