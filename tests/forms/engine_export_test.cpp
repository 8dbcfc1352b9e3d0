#include <QTest>
#include <gtest/gtest.h>

#include "forms/U_IntegracaoLumetraMarivelaPeriodoSelecionado.h"
#include "platform/rtl/regional.h"
#include "tests/extract/export_fixture.h"

namespace {

// The dialogs against the real engine share the export tests' database.
using ErpSessionTest = ExportFixture;

using Kind = ui::ScriptedMessageBoxes::Kind;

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
  dialog.show();
  dialog.cxDateEditInicial->setDate(rtl::makeDate(2024, 3, 1));
  dialog.cxDateEditFinal->setDate(rtl::makeDate(2024, 3, 5));
  dialog.B_Sair->click();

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
  dialog.show();
  dialog.cxDateEditInicial->setDate(rtl::makeDate(2024, 3, 1));
  dialog.cxDateEditFinal->setDate(rtl::makeDate(2024, 3, 5));
  dialog.ChckBxResumoVendas->setChecked(true);
  dialog.B_Sair->click();

  EXPECT_FALSE(dialog.isVisible());
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const std::string prefix = folders[i] + "0" + std::to_string(7 + i) + "_ACC_";
    const std::string summary = prefix + "SELLOUTALL_20240305.txt";
    ASSERT_TRUE(std::filesystem::exists(summary)) << summary;
    EXPECT_GE(std::filesystem::last_write_time(summary),
              std::filesystem::last_write_time(prefix + "PDVS_20240305.txt"));
  }
}

}  // namespace
