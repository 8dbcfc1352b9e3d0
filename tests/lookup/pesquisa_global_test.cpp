#include <gtest/gtest.h>

#include "lookup/C_PesquisaGlobal.h"
#include "tests/lookup/lookup_fixture.h"

namespace {

using Kind = ui::ScriptedMessageBoxes::Kind;

const char* const kByName = "select codigo, nome from clientes where upper(nome) like :WordSearch";

class ParameterLookupTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    data::registerDatabase("Data_Base", &connection);
  }
  void TearDown() override { data::unregisterDatabase("Data_Base"); }

  rtl::Value open(const std::function<void()>& interact) {
    return runModal(dialog, interact, [this] { return dialog.Open(); });
  }
  void clickTitle(int column) { dialog.DBGrid1TitleClick(column); }
  std::string statement() const { return dialog.Query.sqlText(); }

  TF_PesquisaGlobal dialog;
};

TEST_F(ParameterLookupTest, PlainPickListReturnsTheChosenColumnAndKeepsTheRow) {
  dialog.Query.setSqlText("select codigo, nome, cidade from clientes order by codigo");
  dialog.ResultField = 2;
  const rtl::Value result = open([this] {
    EXPECT_FALSE(dialog.Panel1->isVisible());
    EXPECT_EQ(focused(), dialog.DBGrid1);
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 6);
    press(Qt::Key_F3);
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 6);
    dialog.DBGrid1->setCurrentRow(3);
    press(Qt::Key_Return);
  });
  EXPECT_EQ(result.text, "O'Brien");
  EXPECT_EQ(rtl::valueText(dialog.GetResults(1)), "4");
  EXPECT_EQ(dialog.GetResults(3).text, "Cork");
  EXPECT_FALSE(dialog.Query.active());

  const rtl::Value cancelled = open([this] {
    dialog.DBGrid1->setCurrentRow(0);
    press(Qt::Key_Escape);
  });
  EXPECT_TRUE(cancelled.isNull());
  EXPECT_EQ(dialog.GetResults(2).text, "O'Brien") << "a cancelled lookup keeps the last pick";
}

TEST_F(ParameterLookupTest, TheWordBecomesAnUpperCasedTrimmedPattern) {
  dialog.Query.setSqlText(kByName);
  dialog.WordSearch = true;
  const struct {
    QRadioButton* TF_PesquisaGlobal::*mode;
    const char *word, *pattern;
    int rows;
  } cases[] = {
      {&TF_PesquisaGlobal::RadioButton2, " ob ", "OB%", 1},
      {&TF_PesquisaGlobal::RadioButton1, "silva", "%SILVA%", 2},
      {&TF_PesquisaGlobal::RadioButton3, "za", "%ZA", 1},
  };
  for (const auto& c : cases) {
    open([&] {
      EXPECT_EQ(dialog.Query.param("WordSearch").value().text, "%%") << "shown with an empty word";
      EXPECT_EQ(dialog.DBGrid1->rowCount(), 6);
      EXPECT_EQ(focused(), dialog.Word_Search);
      (dialog.*c.mode)->setChecked(true);
      QTest::keyClicks(dialog.Word_Search, c.word);
      press(Qt::Key_Return);
      EXPECT_EQ(dialog.Query.param("WordSearch").value().text, c.pattern);
      EXPECT_EQ(dialog.DBGrid1->rowCount(), c.rows);
      EXPECT_EQ(focused(), dialog.DBGrid1);
      EXPECT_TRUE(dialog.isVisible());
      dialog.B_CancelaClick();
    });
    dialog.RadioButton1->setChecked(true);
  }
}

TEST_F(ParameterLookupTest, TitleClicksToggleAscendingAndDescendingKeepingTheParameter) {
  dialog.Query.setSqlText("select codigo as A, nome as B from clientes where upper(nome) like :WordSearch");
  dialog.WordSearch = true;
  open([this] {
    dialog.Word_Search->setText("o");
    dialog.B_PesquisaClick();
    clickTitle(0);
    EXPECT_EQ(statement(), "select codigo as A, nome as B from clientes  where upper(nome) like :WordSearch"
                           " order by \"A\" ASC /* ORDER ASC */\r\n");
    EXPECT_EQ(rtl::valueText(dialog.DBGrid1->data().rows[0][0]), "2");
    // Each rewrite keeps the blank before "where" and adds its own.
    clickTitle(0);
    EXPECT_EQ(statement(), "select codigo as A, nome as B from clientes   where upper(nome) like :WordSearch"
                           " order by \"A\" DESC /* ORDER DESC */\r\n");
    EXPECT_EQ(rtl::valueText(dialog.DBGrid1->data().rows[0][0]), "5");
    clickTitle(0);
    EXPECT_TRUE(statement().ends_with("clientes    where upper(nome) like :WordSearch"
                                      " order by \"A\" ASC /* ORDER ASC */\r\n"));
    EXPECT_EQ(dialog.Query.param("WordSearch").value().text, "%O%");
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 4);
    clickTitle(1);
    EXPECT_TRUE(statement().ends_with(" order by \"B\" ASC /* ORDER ASC */\r\n"));
    EXPECT_TRUE(boxes.shown().empty());
    dialog.B_CancelaClick();
  });
}

TEST_F(ParameterLookupTest, AnOrderByExactlyTheClickedColumnIsDropped) {
  dialog.Query.setSqlText("select CODIGO, NOME from clientes order by \"NOME\"");
  open([this] {
    clickTitle(1);
    EXPECT_EQ(statement(), "select CODIGO, NOME from clientes \r\n");
    dialog.B_CancelaClick();
  });
}

TEST_F(ParameterLookupTest, AFailingReopenSaysErroNoFiltroOnceAndRestoresTheStatement) {
  const std::string original = "select nome as somewhere_col from clientes where codigo < 4";
  dialog.Query.setSqlText(original);
  open([&] {
    clickTitle(0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Kind::Error);
    EXPECT_EQ(boxes.shown()[0].text, "Erro no filtro!");
    EXPECT_EQ(statement(), original + "\r\n");
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 3);
    dialog.B_CancelaClick();
  });
}

TEST_F(ParameterLookupTest, AStatementWithoutTheParameterShowsTheErrorAndNoRows) {
  dialog.Query.setSqlText("select codigo, nome from clientes");
  dialog.WordSearch = true;
  open([this] {
    ASSERT_EQ(boxes.count(Kind::ErrorWithTitle), 1);
    EXPECT_NE(boxes.shown()[0].text.find("WordSearch"), std::string::npos);
    EXPECT_EQ(dialog.DBGrid1->rowCount(), 0);
    EXPECT_FALSE(dialog.Query.active());
    dialog.B_CancelaClick();
  });
}

}  // namespace
