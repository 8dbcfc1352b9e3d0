// What the four query-wrapping lookup dialogs share: the caller's statement
// wrapped as a derived table with two editable slots (the search line under
// "/* Clausula WHERE */", the order line under "/* Clausula ORDER BY */"),
// the search row (column, operator, word, case), the read-only grid over the
// whole result, title clicks sorting ascending, and the modal pick that
// returns one column of the confirmed row. Each member (TF_PesquisaGlobalXE,
// TF_PesquisaGlobal7, TF_PesquisaGlobal5, TF_PesquisaGlobal2) sets its own
// data path, size and differences.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <string>

#include "platform/data/data.h"
#include "platform/rtl/value.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/toolband.h"

// pgSingle: pick from the full result; pgWordSearch: with the search row.
enum pgStyle { pgSingle, pgWordSearch };

// Runs the grid's query and shows its whole result in the grid.
void openGridQuery(ui::DataGrid& grid);
// The main connection, Global_Library's DBXConnection; an error when the
// session library does not exist yet.
data::Connection& mainConnection();

class LookupDialog : public ui::Form {
  Q_OBJECT

 public:
  static constexpr const char* kWhereMarker = "/* Clausula WHERE */";
  static constexpr const char* kOrderMarker = "/* Clausula ORDER BY */";

  ui::ToolBand* Panel_ToolBar;
  ui::SpeedButton* B_OK;
  ui::SpeedButton* B_Cancela;
  QWidget* Panel1;
  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QLineEdit* Word_Search;
  QRadioButton* RadioMaiuscula;
  QRadioButton* RadioMinuscula;
  QRadioButton* RadioIdentico;
  ui::DataGrid* DBGrid1;
  QMenu* PopupMenu1;
  QAction* Pesquisar1;
  QAction* OK1;
  QAction* Cancela1;
  QMenu* PopupMenu2;
  QAction* Localizar1;
  // The mode of the last Open: 1 for pgWordSearch, 0 for pgSingle.
  int Tag = 0;

  // The predicate for one operator and one word (trimmed), the word always
  // a quoted text literal with its single quotes doubled.
  std::string Predicado(const std::string& operador, const std::string& valor) const;

  // The statement's lines as they stand.
  const std::vector<std::string>& statement() const { return dataset_.sql(); }

  void B_OKClick();
  void B_CancelaClick();
  void DBGrid1DblClick();
  void DBGrid1TitleClick(int column);
  void OK1Click();
  void Cancela1Click();
  void Pesquisar1Click();
  void Localizar1Click();
  void Word_SearchChange();
  virtual void FormShow();

 protected:
  // The differences between the members.
  struct Variant {
    int clientWidth;
    int clientHeight;
    QStringList operators;
    bool hidesRowid;      // ROWID columns hidden and left out of the field list
    bool confirmsSingleRow;  // a search counts rows and confirms a single one
    bool searchButtonInRow;  // B_Pesquisa in the search row instead of B_Localiza,
                             // radio buttons in one row, Enter anywhere in the row searches
    int toolButtonWidth;
    QString formSearchCaption;
    bool setsTag;  // Open records the mode in Tag
  };

  explicit LookupDialog(const Variant& variant, QWidget* parent = nullptr);

  // The connection the statement runs on, resolved at each open.
  virtual data::Connection& connection() = 0;

  // The steps of Open; `orderField` empty for the statement's own order.
  rtl::Value openLookup(const std::string& sql, int resultField, int defaultField, int defaultOperator,
                        pgStyle style, const std::string& orderField);
  // The search: rewrites the where slot and reopens. False when the
  // command that ran it must stop (two or more rows found).
  bool search();
  // Reopens the data and applies the after-open rule.
  void reopen();

  bool previewKey(QWidget* target, QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

  data::Query dataset_;
  // The search button of the member: B_Localiza in the tool bar or
  // B_Pesquisa in the search row.
  ui::SpeedButton* searchButton_;

 private:
  void buildToolBar();
  void buildSearchRow();
  void buildMenus();
  void configureWordSearch(int defaultField, int defaultOperator);
  void configureSingle();
  std::string searchLine() const;
  bool inSearchRow(QWidget* widget) const;

  Variant variant_;
};

// The members whose Open takes an initial order column (XE, 7 and 5).
class OrderedLookupDialog : public LookupDialog {
  Q_OBJECT

 public:
  // Shows the rows of `SQL` and returns column `ResultField` (1-based, ROWID
  // columns counted) of the confirmed row; Null when cancelled. An error
  // opening the data leaves Open before the window shows.
  rtl::Value Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const std::string& OrderField) {
    return openLookup(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField);
  }

 protected:
  using LookupDialog::LookupDialog;
};

// The members on the main connection (XE and 7), resolved at each open.
class MainConnectionLookup : public OrderedLookupDialog {
  Q_OBJECT

 public:
  // The query under the client dataset.
  data::Query& query = dataset_;

  // A connection to query instead of the main one (null: the main one).
  void setConnection(data::Connection* connection) { connection_ = connection; }

 protected:
  using OrderedLookupDialog::OrderedLookupDialog;
  data::Connection& connection() override { return connection_ ? *connection_ : mainConnection(); }

 private:
  data::Connection* connection_ = nullptr;
};

// The operators of the search row, in the order of the XE member.
QStringList searchOperators();
