#include <QHeaderView>
#include <gtest/gtest.h>

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal7.h"
#include "lookup/C_PesquisaGlobalXE.h"
#include "tests/lookup/lookup_fixture.h"

namespace {

using Kind = ui::ScriptedMessageBoxes::Kind;
using Lines = std::vector<std::string>;

const char* const kClientes = "select CODIGO, NOME, CIDADE from clientes";
const char* const kWithRowid = "select rowid as ROWID, CODIGO, NOME from clientes";

class XELookupTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    dialog.setConnection(&connection);
  }

  rtl::Value open(const std::function<void()>& interact, const std::string& sql = kClientes, int resultField = 1,
                  int defaultField = 2, int defaultOperator = 3, pgStyle style = pgWordSearch,
                  const std::string& order = "") {
    return runModal(dialog, interact, [&] {
      return dialog.Open(sql, resultField, defaultField, defaultOperator, style, order);
    });
  }

  // Fills the search row and runs the search through Enter in the word.
  void search(const QString& field, const QString& op, QRadioButton* radio, const QString& word) {
    dialog.ComboBox1->setCurrentText(field);
    dialog.ComboBox2->setCurrentText(op);
    radio->setChecked(true);
    dialog.Word_Search->setFocus();
    dialog.Word_Search->setText(word);
    QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
  }

  Lines wrapped(const Lines& tail) const {
    Lines lines = {"SELECT * FROM (", kClientes, ")"};
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
  }

  TF_PesquisaGlobalXE dialog;
};

TEST_F(XELookupTest, SingleStyleShowsNoSearchRowAndEnterReturnsTheCurrentRow) {
  const rtl::Value result = open(
      [this] {
        EXPECT_FALSE(dialog.Panel1->isVisible());
        EXPECT_FALSE(dialog.findChild<QWidget*>("B_Localiza")->isVisible());
        EXPECT_FALSE(dialog.Pesquisar1->isEnabled());
        EXPECT_EQ(focused(), dialog.DBGrid1);
        EXPECT_EQ(dialog.DBGrid1->rowCount(), 6);
        press(Qt::Key_F3);
        EXPECT_EQ(dialog.statement().size(), 5u);
        dialog.DBGrid1->setCurrentRow(2);
        press(Qt::Key_Return);
      },
      kClientes, 2, 0, 0, pgSingle);
  EXPECT_EQ(result.text, "Bia Souza");
  EXPECT_EQ(dialog.Tag, 0);
}

TEST_F(XELookupTest, RowidIsHiddenAndLeftOutOfTheFieldListButCounted) {
  const rtl::Value result = open(
      [this] {
        EXPECT_TRUE(dialog.DBGrid1->isColumnHidden(0));
        ASSERT_EQ(dialog.ComboBox1->count(), 2);
        EXPECT_EQ(dialog.ComboBox1->itemText(0), "CODIGO");
        EXPECT_EQ(dialog.ComboBox1->currentText(), "CODIGO");
        EXPECT_EQ(dialog.ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(dialog.statement(), (Lines{"SELECT * FROM (", kWithRowid, ")", "/* Clausula WHERE */",
                                             "/* Clausula ORDER BY */"}));
        EXPECT_EQ(focused(), dialog.Word_Search);
        dialog.DBGrid1->setCurrentRow(1);
        QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
      },
      kWithRowid, 1, 2, 3);
  EXPECT_EQ(rtl::valueText(result), "2");
  EXPECT_EQ(dialog.Tag, 1);
}

TEST_F(XELookupTest, SearchLinesFollowOperatorCaseAndWord) {
  const struct {
    const char *field, *op;
    int radio;
    const char *word, *line;
  } cases[] = {
      {"NOME", "Contendo", 0, " silva ", "WHERE Upper(\"NOME\") LIKE '%SILVA%' "},
      {"CODIGO", "<>", 2, "10", "WHERE \"CODIGO\" <> '10' "},
      {"NOME", "Iniciado", 1, "ANA", "WHERE Lower(\"NOME\") LIKE 'ana%' "},
      {"NOME", "Finalizado", 0, "souzá", "WHERE Upper(\"NOME\") LIKE '%SOUZá' "},
      {"NOME", "=", 2, "O'Brien", "WHERE \"NOME\" = 'O''Brien' "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    open([&] {
      QRadioButton* radios[] = {dialog.RadioMaiuscula, dialog.RadioMinuscula, dialog.RadioIdentico};
      search(c.field, c.op, radios[c.radio], QString::fromUtf8(c.word));
      if (dialog.isVisible()) dialog.B_CancelaClick();
      EXPECT_EQ(dialog.statement(),
                wrapped({"/* Clausula WHERE */", c.line, "/* Clausula ORDER BY */"}));
    });
  }
}

TEST_F(XELookupTest, ASingleRowFoundConfirmsAtOnce) {
  const rtl::Value brien = open([this] { search("NOME", "=", dialog.RadioIdentico, "O'Brien"); });
  EXPECT_EQ(rtl::valueText(brien), "4");

  const rtl::Value ana = open([this] { search("NOME", "Contendo", dialog.RadioMaiuscula, " ana s"); });
  EXPECT_EQ(rtl::valueText(ana), "1");
}

TEST_F(XELookupTest, TwoRowsStayOpenOnTheFirstAndNoRowStaysOpenEmpty) {
  open([this] {
    dialog.DBGrid1->setFocus();
    dialog.DBGrid1->setCurrentRow(4);
    search("CIDADE", "=", dialog.RadioIdentico, "Recife");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 2);
    EXPECT_EQ(dialog.DBGrid1->currentRow(), 0);
    EXPECT_EQ(focused(), dialog.Word_Search) << "a stopped search does not move the focus";

    search("CIDADE", "=", dialog.RadioIdentico, "Lisboa");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 0);
    EXPECT_EQ(focused(), dialog.DBGrid1);
    press(Qt::Key_Return);
  });
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(XELookupTest, SearchAndSortKeepEachOthersSlot) {
  open([this] {
    search("CIDADE", "Contendo", dialog.RadioMaiuscula, "e");
    search("CIDADE", "Contendo", dialog.RadioMaiuscula, "o");
    EXPECT_EQ(dialog.statement(), wrapped({"/* Clausula WHERE */", "WHERE Upper(\"CIDADE\") LIKE '%O%' ",
                                           "/* Clausula ORDER BY */"}));
    dialog.DBGrid1TitleClick(1);
    EXPECT_EQ(dialog.statement(), wrapped({"/* Clausula WHERE */", "WHERE Upper(\"CIDADE\") LIKE '%O%' ",
                                           "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    EXPECT_EQ(dialog.DBGrid1->data().rows[0][1].text, "Carla");
    search("CIDADE", "Contendo", dialog.RadioMaiuscula, "c");
    EXPECT_EQ(dialog.statement(), wrapped({"/* Clausula WHERE */", "WHERE Upper(\"CIDADE\") LIKE '%C%' ",
                                           "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    dialog.B_CancelaClick();
  });
}

TEST_F(XELookupTest, TitleClickSortsAscendingByTheClickedColumn) {
  open(
      [this] {
        EXPECT_EQ(dialog.statement().back(), "ORDER BY \"CIDADE\"");
        EXPECT_EQ(dialog.DBGrid1->data().rows[0][2].text, "Cork");
        QHeaderView* titles = dialog.DBGrid1->horizontalHeader();
        for (int click = 0; click < 2; ++click)
          QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                            QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
        EXPECT_EQ(dialog.statement().back(), "ORDER BY \"NOME\"");
        EXPECT_EQ(dialog.DBGrid1->data().rows[0][1].text, "Ana Silva");
        dialog.B_CancelaClick();
      },
      kClientes, 1, 2, 3, pgWordSearch, " CIDADE ");
}

TEST_F(XELookupTest, CancellingReturnsNullEvenWithARowSelected) {
  const std::function<void(TF_PesquisaGlobalXE&)> ways[] = {
      [](TF_PesquisaGlobalXE& d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); },
      [](TF_PesquisaGlobalXE&) { press(Qt::Key_Escape); },
      [](TF_PesquisaGlobalXE& d) { d.close(); },
  };
  for (const auto& cancel : ways) {
    const rtl::Value result = open([&] {
      dialog.DBGrid1->setCurrentRow(3);
      cancel(dialog);
    });
    EXPECT_TRUE(result.isNull());
  }
}

TEST_F(XELookupTest, TheWordAndTheCaseChoiceStayForTheNextLookup) {
  open([this] {
    search("NOME", "Contendo", dialog.RadioMinuscula, "zzz");
    dialog.B_CancelaClick();
  });
  open([this] {
    EXPECT_EQ(dialog.Word_Search->text(), "zzz");
    EXPECT_EQ(dialog.Word_Search->selectedText(), "zzz");
    EXPECT_TRUE(dialog.RadioMinuscula->isChecked());
    EXPECT_TRUE(dialog.findChild<QWidget*>("B_Localiza")->isEnabled());
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 6) << "a new lookup starts unfiltered";
    dialog.Word_Search->clear();
    EXPECT_FALSE(dialog.findChild<QWidget*>("B_Localiza")->isEnabled());
    dialog.B_CancelaClick();
  });
}

TEST_F(XELookupTest, ADatabaseErrorInASearchIsShownAndTheFailedLineStays) {
  open(
      [this] {
        search("NOME", "", dialog.RadioIdentico, "x");
        ASSERT_EQ(boxes.count(Kind::ErrorWithTitle), 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.statement()[4], "WHERE \"NOME\"  'x' ");
        dialog.B_CancelaClick();
      },
      kClientes, 1, 2, 0);
}

TEST_F(XELookupTest, AFailingStatementLeavesOpenWithTheDatabaseError) {
  EXPECT_THROW(dialog.Open("select nada from tabela_inexistente", 1, 1, 1, pgSingle, ""), rtl::DatabaseError);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(LookupConstruction, AllFiveAreCreatedWithoutADatabaseAndFindNoneUntilOneExists) {
  TF_PesquisaGlobal global;
  TF_PesquisaGlobal2 two;
  TF_PesquisaGlobal5 five;
  TF_PesquisaGlobal7 seven;
  TF_PesquisaGlobalXE xe;
  for (QWidget* d : std::initializer_list<QWidget*>{&global, &two, &five, &seven, &xe})
    EXPECT_EQ(d->windowTitle(), "Pesquisa ");
  EXPECT_EQ(xe.size(), QSize(506, 360));
  EXPECT_EQ(five.size(), QSize(540, 438));
  EXPECT_EQ(two.size(), QSize(705, 440));
  EXPECT_EQ(global.size(), QSize(426, 336));
  try {
    five.Open("select 1 from dual", 1, 1, 1, pgSingle, "");
    ADD_FAILURE() << "no Data_Base is registered";
  } catch (const rtl::DatabaseError& error) {
    EXPECT_NE(std::string(error.message()).find("Data_Base"), std::string::npos) << error.message();
  }
  EXPECT_THROW(seven.Open("select 1 from dual", 1, 1, 1, pgSingle, ""), rtl::DatabaseError);
}

class Lookup2Test : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    data::registerDatabase("Data_Base", &connection);
  }
  void TearDown() override { data::unregisterDatabase("Data_Base"); }
  TF_PesquisaGlobal2 dialog;
};

TEST_F(Lookup2Test, ShowsRowidSearchesFromTheWholeRowAndNeverConfirmsBySelf) {
  const rtl::Value result = runModal(
      dialog,
      [this] {
        EXPECT_EQ(dialog.ComboBox1->count(), 3);
        EXPECT_FALSE(dialog.DBGrid1->isColumnHidden(0));
        EXPECT_EQ(dialog.ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(dialog.statement().size(), 5u);
        dialog.ComboBox1->setCurrentText("NOME");
        dialog.Word_Search->setText("o'brien");
        dialog.RadioMaiuscula->setChecked(true);
        dialog.ComboBox2->setFocus();
        press(Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.DBGrid1->rowCount(), 1);
        EXPECT_EQ(focused(), dialog.DBGrid1);
        press(Qt::Key_Return);
      },
      [this] { return dialog.Open(kWithRowid, 3, 1, 1, pgWordSearch); });
  EXPECT_EQ(result.text, "O'Brien");
}

}  // namespace
