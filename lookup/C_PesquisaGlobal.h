// TF_PesquisaGlobal: the parameter lookup dialog. The caller sets the
// complete statement of Query (with the parameter :WordSearch when the
// search panel is wanted); the dialog only fills that parameter with a
// pattern built from the user's word, returns column ResultField of the
// confirmed row and keeps all its columns for GetResults. A title click
// sorts through OrdenaGrid, toggling ascending and descending. Its data
// comes from the database named "Data_Base", resolved at each show.
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <cstdint>
#include <vector>

#include "platform/data/data.h"
#include "platform/rtl/value.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/toolband.h"

// Sorts the grid's query by the clicked column: rewrites its ORDER BY,
// ascending on the first click and toggling on the next ones, keeping the
// parameter values. On a failing reopen shows "Erro no filtro!" and goes
// back to the previous statement. Does nothing for a grid without a query.
void OrdenaGrid(ui::DataGrid& DBGrid, int Column);

class TF_PesquisaGlobal : public ui::Form {
  Q_OBJECT

 public:
  explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

  data::Query Query;
  std::int32_t ResultField = 1;
  bool WordSearch = false;

  ui::ToolBand* Panel_ToolBar;
  ui::SpeedButton* B_OK;
  ui::SpeedButton* B_Cancela;
  QWidget* Panel1;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QLineEdit* Word_Search;
  ui::SpeedButton* B_Pesquisa;
  ui::DataGrid* DBGrid1;
  QMenu* PopupMenu1;
  QAction* Pesquisar1;
  QAction* OK1;
  QAction* Cancela1;
  QMenu* PopupMenu2;
  QAction* Pesquisar2;

  // Shows the dialog modally; on OK returns column ResultField of the
  // current row and keeps all its columns; Null on Cancel.
  rtl::Value Open();
  // Column `index` (1-based) of the last confirmed row.
  rtl::Value GetResults(std::int32_t index) const;

  // The pattern for the word under the selected mode: upper-cased (a-z
  // only), trimmed, with "%" wildcards.
  std::string searchPattern() const;

  void FormShow();
  void B_PesquisaClick();
  void B_OKClick();
  void B_CancelaClick();
  void DBGrid1DblClick();
  void DBGrid1TitleClick(int column);
  void Pesquisar1Click();
  void Pesquisar2Click();
  void OK1Click();
  void Cancela1Click();

 protected:
  bool previewKey(QWidget* target, QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildSearchPanel();
  void buildMenus();
  void reopen();

  std::vector<rtl::Value> Results;
};
