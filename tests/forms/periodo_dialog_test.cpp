#include "forms/U_IntegracaoLumetraMarivelaPeriodoSelecionado.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/regional.h"
#include "platform/ui/error_display.h"
#include "platform/ui/scripted_messages.h"

namespace {

using Kind = ui::ScriptedMessageBoxes::Kind;
using Dialog = TF_IntegracaoLumetraMarivelaPeriodoSelecionado;

const char* const kWarning = "Atenção! Data Inicial não pode ser maior que a Data Final!";
const char* const kConfirm = "Confirma a Geração dos Arquivos Lumetra/Marivela ?";

struct ExportCall {
  std::int32_t codigo_empresa;
  rtl::DateTime data_inicial, data_final;
  bool Automatico, GerarResumo;
};

class PeriodDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::setRegional(rtl::RegionalSettings{});
    ui::setApplicationTitle("Corvanta - Integração Lumetra/Marivela");
    dialog.gerarArquivos = [this](std::int32_t company, rtl::DateTime from, rtl::DateTime to, bool automatic,
                                  bool summary) {
      calls.push_back({company, from, to, automatic, summary});
      if (failure) throw rtl::DatabaseError(failure);
      return std::size_t{0};
    };
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  void TearDown() override { ui::setApplicationTitle(""); }

  static QWidget* focused() { return QApplication::focusWidget(); }
  static void pressEnter() { QTest::keyClick(focused(), Qt::Key_Return); }
  void generate() { QTest::mouseClick(dialog.B_Sair, Qt::LeftButton); }
  void setPeriod(rtl::DateTime from, rtl::DateTime to) {
    dialog.cxDateEditInicial->setDate(from);
    dialog.cxDateEditFinal->setDate(to);
  }

  ui::ScriptedMessageBoxes boxes;
  Dialog dialog;
  std::vector<ExportCall> calls;
  const char* failure = nullptr;
};

TEST_F(PeriodDialogTest, OpensOnTodayWithItsCaptionSizeAndToolbar) {
  EXPECT_EQ(dialog.windowTitle(), "Console Integração Lumetra - Marivela - Período");
  EXPECT_EQ(dialog.size(), QSize(431, 197));
  EXPECT_EQ(dialog.cxDateEditInicial->date(), rtl::today());
  EXPECT_EQ(dialog.cxDateEditFinal->date(), rtl::today());
  EXPECT_FALSE(dialog.ChckBxResumoVendas->isChecked());
  EXPECT_EQ(dialog.vCodigoEmpresa, 0);
  EXPECT_EQ(dialog.B_Sair->text(), "&Gerar");
  EXPECT_EQ(dialog.b_cancelar->text(), "&Cancelar");
  EXPECT_EQ(dialog.B_Sair->x(), 5);
  EXPECT_EQ(dialog.b_cancelar->x(), 70);
  EXPECT_EQ(dialog.ToolButton1->x(), 135);
  EXPECT_FALSE(dialog.Localizar->isVisible());
  EXPECT_FALSE(dialog.LimparFiltro->isVisible());
  EXPECT_EQ(focused(), dialog.cxDateEditInicial->lineEdit());
}

TEST_F(PeriodDialogTest, EnterWalksInitialFinalCheckBoxAndBackToInitial) {
  pressEnter();
  EXPECT_EQ(focused(), dialog.cxDateEditFinal->lineEdit());
  pressEnter();
  EXPECT_EQ(focused(), dialog.ChckBxResumoVendas);
  pressEnter();
  EXPECT_EQ(focused(), dialog.cxDateEditInicial->lineEdit());
  EXPECT_FALSE(dialog.ChckBxResumoVendas->isChecked());
  EXPECT_TRUE(calls.empty());
}

TEST_F(PeriodDialogTest, ChecksThePeriodBeforeAskingAndRunning) {
  const rtl::DateTime day = rtl::makeDate(2024, 3, 5);
  const rtl::DateTime dayBefore = rtl::makeDate(2024, 3, 4);
  const struct {
    const char* what;
    rtl::DateTime from, to;
    bool accepted;
  } cases[] = {
      {"final before initial", day, dayBefore, false},
      {"equal dates", day, day, true},
      {"final emptied", day, rtl::kNullDate, false},
      {"both emptied", rtl::kNullDate, rtl::kNullDate, true},
      {"initial emptied", rtl::kNullDate, day, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dialog fresh;
    std::vector<ExportCall> runs;
    fresh.gerarArquivos = [&runs](std::int32_t company, rtl::DateTime from, rtl::DateTime to, bool automatic,
                                  bool summary) {
      runs.push_back({company, from, to, automatic, summary});
      return std::size_t{0};
    };
    fresh.show();
    fresh.cxDateEditInicial->setDate(c.from);
    fresh.cxDateEditFinal->setDate(c.to);
    boxes.clear();
    fresh.B_Sair->click();
    if (c.accepted) {
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0].data_inicial, c.from);
      EXPECT_EQ(runs[0].data_final, c.to);
      EXPECT_EQ(boxes.count(Kind::Confirm), 1);
      EXPECT_EQ(boxes.count(Kind::Warning), 0);
      EXPECT_FALSE(fresh.isVisible());
    } else {
      EXPECT_TRUE(runs.empty());
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].kind, Kind::Warning);
      EXPECT_EQ(boxes.shown()[0].text, kWarning);
      EXPECT_FALSE(fresh.v_confirmar);
      EXPECT_TRUE(fresh.isVisible());
    }
  }
}

TEST_F(PeriodDialogTest, PassesCompanySummaryAndTheInteractiveFlag) {
  dialog.vCodigoEmpresa = 7;
  dialog.ChckBxResumoVendas->setChecked(true);
  setPeriod(rtl::makeDate(2024, 1, 1), rtl::makeDate(2024, 1, 31));
  generate();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].codigo_empresa, 7);
  EXPECT_EQ(calls[0].data_inicial, rtl::makeDate(2024, 1, 1));
  EXPECT_EQ(calls[0].data_final, rtl::makeDate(2024, 1, 31));
  EXPECT_FALSE(calls[0].Automatico);
  EXPECT_TRUE(calls[0].GerarResumo);
  EXPECT_EQ(boxes.shown()[0].text, kConfirm);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PeriodDialogTest, ADateTypedIntoTheFocusedEditIsTheOneUsed) {
  setPeriod(rtl::makeDate(2024, 1, 1), rtl::makeDate(2024, 1, 31));
  QLineEdit* finalText = dialog.cxDateEditFinal->lineEdit();
  finalText->setFocus();
  finalText->clear();
  QTest::keyClicks(finalText, "15/01/2024");
  generate();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].data_final, rtl::makeDate(2024, 1, 15));
}

TEST_F(PeriodDialogTest, TextThatIsNoDateInTheFocusedEditIsRefusedNamingTheField) {
  const struct {
    const char* field;
    ui::DateEdit* Dialog::*edit;
  } fields[] = {{"Data Inicial", &Dialog::cxDateEditInicial}, {"Data Final", &Dialog::cxDateEditFinal}};
  for (const auto& f : fields) {
    for (const char* typed : {"31/02/2024", "15-01-2024", "abc"}) {
      boxes.clear();
      setPeriod(rtl::makeDate(2024, 1, 1), rtl::makeDate(2024, 1, 31));
      QLineEdit* text = (dialog.*f.edit)->lineEdit();
      text->setFocus();
      text->clear();
      QTest::keyClicks(text, typed);
      generate();
      EXPECT_TRUE(calls.empty()) << f.field << " " << typed;
      ASSERT_EQ(boxes.shown().size(), 1u) << f.field << " " << typed;
      EXPECT_EQ(boxes.shown()[0].kind, Kind::Warning);
      EXPECT_EQ(boxes.shown()[0].text, std::string("Atenção! ") + f.field + " inválida: " + typed);
      EXPECT_EQ(focused(), text) << f.field << " " << typed << ": the focus is back in the field";
      EXPECT_EQ(text->text().toStdString(), typed) << "the typed text stays for correction";
      EXPECT_TRUE(dialog.isVisible());
    }
  }
}

TEST_F(PeriodDialogTest, EachDateEditIsNamedByItsLabel) {
  for (auto [label, edit] : {std::pair{dialog.Label1, dialog.cxDateEditInicial},
                             std::pair{dialog.Label2, dialog.cxDateEditFinal}}) {
    EXPECT_EQ(label->buddy(), edit);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit->lineEdit());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), label->text());
  }
}

TEST_F(PeriodDialogTest, ATypedInitialDateAfterTheFinalOneIsRefused) {
  setPeriod(rtl::makeDate(2024, 1, 1), rtl::makeDate(2024, 1, 31));
  QLineEdit* initialText = dialog.cxDateEditInicial->lineEdit();
  initialText->clear();
  QTest::keyClicks(initialText, "01/02/2024");
  generate();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(boxes.count(Kind::Warning), 1);
}

TEST_F(PeriodDialogTest, DecliningTheConfirmationKeepsTheDialogAndTheNextGenerateAsksAgain) {
  boxes.answerNextConfirm(false);
  generate();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.v_confirmar);
  generate();
  EXPECT_EQ(boxes.count(Kind::Confirm), 2);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PeriodDialogTest, CtrlF4AndThePopupExitRunGenerateNeverABareClose) {
  boxes.answerNextConfirm(false);
  QTest::keyClick(focused(), Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(Kind::Confirm), 1);
  EXPECT_TRUE(dialog.isVisible());

  setPeriod(rtl::makeDate(2024, 1, 2), rtl::makeDate(2024, 1, 1));
  dialog.Sair1->trigger();
  EXPECT_EQ(boxes.count(Kind::Warning), 1);
  EXPECT_TRUE(dialog.isVisible());

  setPeriod(rtl::makeDate(2024, 1, 1), rtl::makeDate(2024, 1, 1));
  QTest::keyClick(focused(), Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PeriodDialogTest, CancelCloseBoxAndAltF4CloseWithoutARun) {
  const struct {
    const char* how;
    std::function<void(Dialog&)> close;
  } ways[] = {
      {"cancel", [](Dialog& d) { QTest::mouseClick(d.b_cancelar, Qt::LeftButton); }},
      {"close box", [](Dialog& d) { d.close(); }},
      {"Alt+F4", [](Dialog& d) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier); }},
      {"Escape is no way out", [](Dialog& d) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Dialog fresh;
    bool ran = false;
    fresh.gerarArquivos = [&ran](std::int32_t, rtl::DateTime, rtl::DateTime, bool, bool) {
      ran = true;
      return std::size_t{0};
    };
    fresh.show();
    fresh.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh));
    fresh.v_confirmar = true;
    way.close(fresh);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(boxes.shown().empty());
    const bool escape = std::string(way.how).starts_with("Escape");
    EXPECT_EQ(fresh.isVisible(), escape);
    if (std::string(way.how) == "cancel") {
      EXPECT_FALSE(fresh.v_confirmar);
    }
  }
}

TEST_F(PeriodDialogTest, AnErrorEscapingTheRunIsShownTitledWithTheApplicationAndTheDialogStays) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"ORA-00942: table or view does not exist", "ORA-00942: table or view does not exist."},
      {"Falhou!", "Falhou!"},
  };
  for (const auto& c : cases) {
    boxes.clear();
    failure = c.message;
    generate();
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].kind, Kind::ErrorWithTitle);
    EXPECT_EQ(boxes.shown()[1].title, "Corvanta - Integração Lumetra/Marivela");
    EXPECT_EQ(boxes.shown()[1].text, c.shown);
    EXPECT_TRUE(dialog.isVisible());
  }
  failure = nullptr;
  generate();
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
