#include "platform/ui/data_grid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <algorithm>

namespace ui {

GridData GridData::from(const data::ResultTable& table) {
  GridData result;
  for (const data::FieldDef& field : table.fields()) result.columns.push_back(field.name);
  result.rows = table.rows();
  return result;
}

namespace {

bool isNumber(rtl::ValueKind kind) {
  switch (kind) {
    case rtl::ValueKind::Int8:
    case rtl::ValueKind::Int16:
    case rtl::ValueKind::Int32:
    case rtl::ValueKind::Fixed4:
    case rtl::ValueKind::Double:
    case rtl::ValueKind::WideDecimal:
      return true;
    default:
      return false;
  }
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

class GridModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void reset(GridData data) {
    beginResetModel();
    data_ = std::move(data);
    indicatorRow_ = -1;
    endResetModel();
  }
  const GridData& grid() const { return data_; }

  void setIndicatorRow(int row) {
    const int previous = indicatorRow_;
    indicatorRow_ = row;
    if (previous >= 0) emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(data_.rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(data_.columns.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const rtl::Value& value = data_.rows[index.row()][index.column()];
    if (role == Qt::DisplayRole) return QString::fromStdString(rtl::valueText(value));
    if (role == Qt::TextAlignmentRole && isNumber(value.kind))
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return QString::fromStdString(data_.columns[section]);
    return section == indicatorRow_ ? QStringLiteral("\u25B6") : QString();
  }

 private:
  GridData data_;
  int indicatorRow_ = -1;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setTabKeyNavigation(false);
  QHeaderView* titles = horizontalHeader();
  QFont bold = titles->font();
  bold.setBold(true);
  titles->setFont(bold);
  titles->setSectionsClickable(true);
  titles->setHighlightSections(false);
  titles->setSectionResizeMode(QHeaderView::Interactive);
  titles->setStretchLastSection(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  verticalHeader()->setFixedWidth(12);
  connect(titles, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
}

void DataGrid::setData(GridData data) {
  model_->reset(std::move(data));
  selectedColumn_ = 0;
  for (int column = 0; column < columnCount(); ++column) setColumnHidden(column, false);
  if (rowCount() > 0) setCurrentRow(0);
}

const GridData& DataGrid::data() const { return model_->grid(); }

int DataGrid::rowCount() const { return model_->rowCount(); }

int DataGrid::columnCount() const { return model_->columnCount(); }

int DataGrid::currentRow() const {
  if (rowCount() == 0) return -1;
  return std::max(currentIndex().row(), 0);
}

void DataGrid::setCurrentRow(int row) {
  setCurrentIndex(model_->index(row, selectedColumn_));
}

int DataGrid::selectedColumn() const { return selectedColumn_; }

void DataGrid::setSelectedColumn(int column) {
  selectedColumn_ = column;
  if (rowCount() > 0) setCurrentIndex(model_->index(currentRow(), column));
}

void DataGrid::selectNextColumn() {
  const int count = columnCount();
  int column = selectedColumn();
  for (int step = 0; step < count; ++step) {
    column = (column + 1) % count;
    if (!isColumnHidden(column)) break;
  }
  setSelectedColumn(column);
}

rtl::Value DataGrid::currentValue(int column) const {
  const int row = currentRow();
  if (row < 0) return rtl::Value::null();
  return data().rows[row][column];
}

void DataGrid::hideColumnsNamed(const std::string& upperCaseName) {
  for (int column = 0; column < columnCount(); ++column)
    if (upper(data().columns[column]) == upperCaseName) setColumnHidden(column, true);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (current.isValid()) selectedColumn_ = current.column();
  model_->setIndicatorRow(current.isValid() ? current.row() : -1);
}

}  // namespace ui
