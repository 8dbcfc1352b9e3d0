// A read-only data grid: one column per result column, titled with its name
// in bold, one line per row, a row indicator at the current row. A title
// click is reported; columns may be hidden. The grid may name the query
// whose result it shows (its dataset); whoever opens that query hands the
// result to setData().
#pragma once

#include <QTableView>
#include <string>
#include <vector>

#include "platform/data/data.h"
#include "platform/rtl/value.h"

namespace ui {

// What a grid shows: column names and rows of values.
struct GridData {
  std::vector<std::string> columns;
  std::vector<std::vector<rtl::Value>> rows;

  static GridData from(const data::ResultTable& table);
};

class GridModel;

class DataGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DataGrid(QWidget* parent = nullptr);

  void setData(GridData data);
  const GridData& data() const;
  int rowCount() const;
  int columnCount() const;

  // The query whose result the grid shows (null when none).
  void setQuery(data::Query* query) { query_ = query; }
  data::Query* query() const { return query_; }

  // The current row (-1 when the grid is empty) and the selected column.
  int currentRow() const;
  void setCurrentRow(int row);
  int selectedColumn() const;
  void setSelectedColumn(int column);
  // Moves the selected column one visible column to the right, from the
  // last one back to the first.
  void selectNextColumn();
  // The value of `column` at the current row; Null when the grid is empty.
  rtl::Value currentValue(int column) const;

  void hideColumnsNamed(const std::string& upperCaseName);

 signals:
  void titleClicked(int column);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  GridModel* model_;
  data::Query* query_ = nullptr;
  int selectedColumn_ = 0;
};

}  // namespace ui
