// The period dialog shows where its export run stands while the run holds
// the main thread: the company (n of N) and the file being written.
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "forms/U_IntegracaoLumetraMarivelaPeriodoSelecionado.h"
#include "tests/extract/export_fixture.h"

namespace {

// The label's text each time it is painted: what the operator sees.
class PaintedTexts : public QObject {
 public:
  explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
  std::vector<std::string> texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Paint) {
      const std::string text = label_->text().toStdString();
      if (texts.empty() || texts.back() != text) texts.push_back(text);
    }
    return false;
  }

 private:
  QLabel* label_;
};

using PeriodoProgressTest = ExportFixture;

// Three companies, the summary asked for: the label is painted with each
// company and each of its six files, in the run's order, while it runs; the
// run ends with its usual message, and the label is empty again.
TEST_F(PeriodoProgressTest, TheDialogPaintsEachCompanyAndFileWhileTheRunGoesOn) {
  const int companies[] = {7, 8, 12};
  for (int company : companies) {
    const std::string code = std::to_string(company);
    sql({"INSERT INTO varko_fis.empresa (codigo_empresa, razao_social, utiliza_integracao_lumetra,"
         " integracao_lumetra_caminho) VALUES (" + code + ", 'LOJA', 1, '" + folder("out" + code) + "')",
         "INSERT INTO varko_ven.produto_lumetra (codigo_empresa, sequencial_produto, integracao_ativa)"
         " VALUES (" + code + ", 1, 1)"});
  }
  connect();

  TF_IntegracaoLumetraMarivelaPeriodoSelecionado dialog;
  PaintedTexts painted(dialog.LabelProgresso);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.cxDateEditInicial->setDate(rtl::makeDate(2024, 3, 1));
  dialog.cxDateEditFinal->setDate(rtl::makeDate(2024, 3, 5));
  dialog.ChckBxResumoVendas->setChecked(true);
  dialog.B_Sair->click();

  std::vector<std::string> expected;
  for (int n = 0; n < 3; ++n) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d", companies[n] % 100);
    for (const char* kind : {"CADPROD", "CADSITE", "POSESTQ", "SELLOUT", "PDVS", "SELLOUTALL"})
      expected.push_back("Exportando a empresa " + std::to_string(n + 1) + " de 3 (código " +
                         std::to_string(companies[n]) + ")\nGravando " + prefix + "_ACC_" + kind + "_20240305.txt");
  }
  std::vector<std::string> duringTheRun;
  for (const std::string& text : painted.texts)
    if (!text.empty()) duringTheRun.push_back(text);
  EXPECT_EQ(duringTheRun, expected);
  EXPECT_TRUE(dialog.LabelProgresso->text().isEmpty());
  ASSERT_FALSE(boxes_.shown().empty());
  EXPECT_EQ(boxes_.shown().back().text, "Arquivos gerados com suceso!");
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
