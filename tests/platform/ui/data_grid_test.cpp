#include "platform/ui/data_grid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

ui::GridData sample() {
  ui::GridData data;
  data.columns = {"ROWID", "CODIGO", "NOME", "CIDADE"};
  data.rows = {{rtl::Value::string("AAA1"), rtl::Value::int32(1), rtl::Value::string("Ana"), rtl::Value::null()},
               {rtl::Value::string("AAA2"), rtl::Value::int32(2), rtl::Value::string("Bia"),
                rtl::Value::string("Recife")}};
  return data;
}

TEST(DataGrid, ShowsValuesReadOnlyWithBoldTitles) {
  ui::DataGrid grid;
  grid.setData(sample());
  EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "NOME");
  EXPECT_EQ(grid.model()->index(1, 1).data().toString(), "2");
  EXPECT_EQ(grid.model()->index(0, 3).data().toString(), "");
  EXPECT_TRUE(grid.horizontalHeader()->font().bold());
  EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(grid.currentRow(), 0);
  grid.setCurrentRow(1);
  EXPECT_EQ(grid.currentValue(2).text, "Bia");
}

TEST(DataGrid, SelectedColumnMovesRightAcrossVisibleColumnsAndWraps) {
  ui::DataGrid grid;
  grid.setData(sample());
  grid.hideColumnsNamed("ROWID");
  EXPECT_TRUE(grid.isColumnHidden(0));
  grid.setSelectedColumn(2);
  grid.selectNextColumn();
  EXPECT_EQ(grid.selectedColumn(), 3);
  grid.selectNextColumn();
  EXPECT_EQ(grid.selectedColumn(), 1);
}

TEST(DataGrid, ReportsTitleClicksAndEmptyGridHasNoCurrentValue) {
  ui::DataGrid grid;
  grid.setData(sample());
  grid.resize(400, 200);
  grid.show();
  QSignalSpy clicks(&grid, &ui::DataGrid::titleClicked);
  QHeaderView* titles = grid.horizontalHeader();
  QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                    QPoint(titles->sectionViewportPosition(2) + 5, titles->height() / 2));
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);

  grid.setData({});
  EXPECT_EQ(grid.currentRow(), -1);
  EXPECT_TRUE(grid.currentValue(0).isNull());
}

}  // namespace
