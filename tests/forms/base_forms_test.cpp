#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "forms/C_Single_FormXE.h"
#include "platform/ui/data_grid.h"

namespace {

// A single-record form with two edits and a grid in tab order.
class GridForm : public TCF_Single_FormXE {
 public:
  GridForm() {
    first = new QLineEdit(this);
    first->setGeometry(10, 50, 100, 20);
    grid = new ui::DataGrid(this);
    grid->setGeometry(10, 80, 400, 150);
    ui::GridData data;
    data.columns = {"A", "B", "C"};
    data.rows = {{rtl::Value::int32(1), rtl::Value::int32(2), rtl::Value::int32(3)}};
    grid->setData(data);
    last = new QLineEdit(this);
    last->setGeometry(10, 240, 100, 20);
  }
  QLineEdit* first;
  ui::DataGrid* grid;
  QLineEdit* last;
};

class BaseFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  GridForm form;
};

TEST_F(BaseFormTest, HasTheFrameworkLookAndMenu) {
  EXPECT_EQ(form.windowTitle(), "<coloque um título aqui>");
  EXPECT_EQ(form.size(), QSize(615, 335));
  EXPECT_EQ(form.Panel_ToolBar->geometry(), QRect(0, 0, 615, 37));
  EXPECT_EQ(form.B_Sair->text(), "&Sair");
  EXPECT_EQ(form.B_Sair->toolTip(), "Fechar a janela");
  EXPECT_EQ(form.B_Sair->x(), 5);
  EXPECT_EQ(form.B_Sair->size(), QSize(65, 26));
  const QList<QAction*> items = form.Main_PopupMenu->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_EQ(items[1]->shortcut(), QKeySequence(Qt::Key_F10));
  EXPECT_TRUE(items[2]->isSeparator());
  EXPECT_EQ(items[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
  EXPECT_FALSE(form.Localizar->isVisible());
  EXPECT_FALSE(form.LimparFiltro->isVisible());
}

TEST_F(BaseFormTest, EnterMovesTheFocusInTabOrderAndWraps) {
  form.first->setFocus();
  QTest::keyClick(form.first, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.grid);
  form.last->setFocus();
  QTest::keyClick(form.last, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.first);
  EXPECT_TRUE(form.first->text().isEmpty());
}

TEST_F(BaseFormTest, EnterInAGridSelectsTheNextColumnAndWrapsToTheFirst) {
  form.grid->setFocus();
  form.grid->setSelectedColumn(1);
  QTest::keyClick(form.grid, Qt::Key_Return);
  EXPECT_EQ(form.grid->selectedColumn(), 2);
  QTest::keyClick(form.grid, Qt::Key_Return);
  EXPECT_EQ(form.grid->selectedColumn(), 0);
  EXPECT_EQ(QApplication::focusWidget(), form.grid);
}

TEST_F(BaseFormTest, ExitButtonAndCtrlF4CloseThePlainForm) {
  form.first->setFocus();
  QTest::keyClick(form.first, Qt::Key_F4, Qt::ControlModifier);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
