/*
 * Implements the configurable lookup dialog that the numbered lookup forms specialise, along with
 * helpers that open a grid's query and reach the main connection. openLookup wraps the caller's
 * statement as SELECT * FROM ( statement ), followed by a WHERE marker line, an ORDER BY marker
 * line and an optional ORDER BY. search swaps the lines between the two markers, and a title click
 * replaces everything from the order marker on. Every change goes through reopen, which asks the
 * subclass's connection() again and fetches all rows into DBGrid1. The Variant fixes the size, the
 * operator list, where the search button sits and which optional behaviours apply.
 */
#include "lookup/lookup_dialog.h"

#include "lookup/lookup_parts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "session/U_Global_Library.h"
#include "platform/ui/error_display.h"
#include "platform/ui/wait_cursor.h"

namespace {

// The grid starts below the tool band plus this height.
constexpr int kSearchRowHeight = 54;

// The last line containing `marker`; 0 when none does.
int lastLineWith(const std::vector<std::string>& lines, const char* marker) {
  int found = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].find(marker) != std::string::npos) found = i;
  return found;
}

QFont radioFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(10);
  font.setBold(true);
  return font;
}

QRadioButton* makeRadio(const QString& name, const QString& caption, QWidget* parent) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(name);
  radio->setFont(radioFont());
  radio->adjustSize();
  return radio;
}

}  // namespace

// Loads every row at once through fetchAll and gives them to the grid as its data.
void openGridQuery(ui::DataGrid& grid) {
  if (grid.query() == nullptr) throw rtl::Exception("The grid has no query to open.");
  grid.setData(ui::GridData::from(grid.query()->fetchAll()));
}

// configureWordSearch selects by 1-based index, so defaultOperator 1 means "Iniciado" in this
// list.
QStringList searchOperators() {
  return {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
}

data::Connection& mainConnection() {
  if (Global_Library == nullptr)
    throw rtl::DatabaseError("Global_Library does not exist: no main connection DBXConnection to query");
  return Global_Library->DBXConnection;
}

// The grid's geometry depends on the tool band and the search row, and buildMenus attaches a menu
// to DBGrid1, so the build order matters.
LookupDialog::LookupDialog(const Variant& variant, QWidget* parent) : ui::Form(parent), variant_(variant) {
  setWindowTitle(QStringLiteral("Pesquisa "));
  setClientSize(variant_.clientWidth, variant_.clientHeight);
  setKeyPreview(true);
  buildToolBar();
  buildSearchRow();
  DBGrid1 = new ui::DataGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setQuery(&dataset_);
  DBGrid1->setGeometry(0, ui::ToolBand::kHeight + kSearchRowHeight, width(),
                       height() - ui::ToolBand::kHeight - kSearchRowHeight);
  buildMenus();

  connect(B_OK, &QToolButton::clicked, this, [this] { ui::runHandler([this] { B_OKClick(); }); });
  connect(B_Cancela, &QToolButton::clicked, this, [this] { ui::runHandler([this] { B_CancelaClick(); }); });
  connect(searchButton_, &QToolButton::clicked, this, [this] { ui::runHandler([this] { search(); }); });
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { ui::runHandler([this] { DBGrid1DblClick(); }); });
  connect(DBGrid1, &ui::DataGrid::titleClicked, this,
          [this](int column) { ui::runHandler([this, column] { DBGrid1TitleClick(column); }); });
  // This handler only toggles the toolbar search button, so it is not wrapped in runHandler.
  connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
}

void LookupDialog::buildToolBar() {
  Panel_ToolBar = new ui::ToolBand(this);
  Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
  const int width = variant_.toolButtonWidth;
  B_OK = new ui::SpeedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), width);
  B_Cancela = new ui::SpeedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), width);
  Panel_ToolBar->addItem(ui::makeWhitePanel(QStringLiteral("Template_Separator1"), 4, 26));
  Panel_ToolBar->addItem(B_OK);
  Panel_ToolBar->addItem(B_Cancela);
  Panel_ToolBar->addItem(ui::makeToolSeparator(QStringLiteral("ToolButton1"), 8));
  // With the button in the search row, buildSearchRow creates it. Otherwise a toolbar button is
  // made here, disabled until text is typed.
  if (variant_.searchButtonInRow) return;
  searchButton_ = new ui::SpeedButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), 65);
  searchButton_->setToolTip(QStringLiteral("Localiza um registro"));
  searchButton_->setEnabled(false);
  Panel_ToolBar->addItem(searchButton_);
}

void LookupDialog::buildSearchRow() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, ui::ToolBand::kHeight, width(), kSearchRowHeight);
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox2 = new QComboBox(Panel1);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->addItems(variant_.operators);
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName(QStringLiteral("Word_Search"));
  RadioMaiuscula = makeRadio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"), Panel1);
  RadioMinuscula = makeRadio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"), Panel1);
  RadioIdentico = makeRadio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"), Panel1);
  RadioMaiuscula->setChecked(true);

  // With the button in the row, the fields sit higher and the radio buttons line up beneath them.
  // Otherwise the radio buttons are stacked at the right edge.
  const int top = variant_.searchButtonInRow ? 5 : 16;
  ComboBox1->setGeometry(8, top, 145, 21);
  ComboBox2->setGeometry(157, top, 81, 21);
  if (variant_.searchButtonInRow) {
    Word_Search->setGeometry(242, top, 196, 21);
    searchButton_ = new ui::SpeedButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), 81, Panel1);
    searchButton_->setFixedHeight(21);
    searchButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    searchButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    searchButton_->move(442, top);
    int left = 8;
    for (QRadioButton* radio : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) {
      radio->move(left, top + 25);
      left += radio->width() + 12;
    }
    return;
  }
  // The stacked column is as wide as the widest button. Example: a 540-pixel form and a 90-pixel
  // widest button put the column at 446, which leaves min(196, 446 - 6 - 242) = 196 pixels for the
  // word box.
  const int radioWidth = std::max({RadioMaiuscula->width(), RadioMinuscula->width(), RadioIdentico->width()});
  const int radioLeft = width() - radioWidth - 4;
  Word_Search->setGeometry(242, top, std::min(196, radioLeft - 6 - 242), 21);
  int radioTop = 2;
  for (QRadioButton* radio : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) {
    radio->setGeometry(radioLeft, radioTop, radioWidth, 16);
    radioTop += 17;
  }
}

void LookupDialog::buildMenus() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Pesquisar1 = lookup::addMenuItem(PopupMenu1, QStringLiteral("Pesquisar1"), variant_.formSearchCaption, Qt::Key_F3);
  PopupMenu1->addSeparator();
  OK1 = lookup::addMenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
  Cancela1 = lookup::addMenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  Localizar1 = lookup::addMenuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);

  connect(Pesquisar1, &QAction::triggered, this, [this] { ui::runHandler([this] { Pesquisar1Click(); }); });
  connect(OK1, &QAction::triggered, this, [this] { ui::runHandler([this] { OK1Click(); }); });
  connect(Cancela1, &QAction::triggered, this, [this] { ui::runHandler([this] { Cancela1Click(); }); });
  connect(Localizar1, &QAction::triggered, this, [this] { ui::runHandler([this] { Localizar1Click(); }); });

  lookup::attachMenu(this, PopupMenu1);
  lookup::attachMenu(DBGrid1, PopupMenu1);
  // The Localizar menu goes on the widget that inSearchRow checks, so Enter and the context menu
  // agree on what counts as the search row.
  lookup::attachMenu(variant_.searchButtonInRow ? Panel1 : Word_Search, PopupMenu2);
}

std::string LookupDialog::Predicado(const std::string& operador, const std::string& valor) const {
  // Example: operator "Iniciado" and value " d'ar " give "LIKE 'd''ar%' ". Any other operator is
  // used as given, so "<=" and "10" give "<= '10' ".
  const std::string word = lookup::doubled(lookup::trimmed(valor), '\'');
  if (operador == "Contendo") return "LIKE '%" + word + "%' ";
  if (operador == "Iniciado") return "LIKE '" + word + "%' ";
  if (operador == "Finalizado") return "LIKE '%" + word + "' ";
  return operador + " '" + word + "' ";
}

rtl::Value LookupDialog::openLookup(const std::string& sql, int resultField, int defaultField,
                                    int defaultOperator, pgStyle style, const std::string& orderField) {
  DBGrid1->setData({});
  // The fourth and fifth lines are the markers that search and DBGrid1TitleClick look for.
  std::vector<std::string> lines = {"SELECT * FROM (", sql, ")", kWhereMarker, kOrderMarker};
  if (!orderField.empty()) lines.push_back("ORDER BY \"" + lookup::trimmed(orderField) + "\"");
  dataset_.setSql(lines);
  // The fetch comes before configuring because configureWordSearch fills ComboBox1 from the grid's
  // columns.
  reopen();
  if (style == pgWordSearch)
    configureWordSearch(defaultField, defaultOperator);
  else
    configureSingle();

  rtl::Value result = rtl::Value::null();
  if (exec() == QDialog::Accepted) {
    // ResultField is 1-based and is checked only after OK.
    if (resultField < 1 || resultField > DBGrid1->columnCount())
      throw rtl::Exception("ResultField " + std::to_string(resultField) + " is not a column of the result");
    result = DBGrid1->currentValue(resultField - 1);
  }
  dataset_.close();
  DBGrid1->setData({});
  return result;
}

void LookupDialog::configureWordSearch(int defaultField, int defaultOperator) {
  searchButton_->setVisible(true);
  Panel1->setVisible(true);
  Pesquisar1->setEnabled(true);
  ComboBox1->clear();
  // rowid ends as the index of the last ROWID column, and only when the variant hides ROWID.
  int rowid = -1;
  for (int i = 0; i < DBGrid1->columnCount(); ++i) {
    const std::string& name = DBGrid1->data().columns[i];
    ComboBox1->addItem(QString::fromStdString(name));
    if (variant_.hidesRowid && lookup::asciiUpper(name) == "ROWID") rowid = i;
  }
  // defaultField is 1-based and is applied before ROWID is removed, so it follows the grid's
  // column order.
  ComboBox1->setCurrentIndex(defaultField - 1);
  if (rowid >= 0) {
    const bool rowidSelected = ComboBox1->currentIndex() == rowid;
    ComboBox1->removeItem(rowid);
    // If the default landed on ROWID, no column is left selected.
    if (rowidSelected) ComboBox1->setCurrentIndex(-1);
  }
  ComboBox2->setCurrentIndex(defaultOperator - 1);
  // Tag 1 makes FormShow put the focus in the word box.
  if (variant_.setsTag) Tag = 1;
}

void LookupDialog::configureSingle() {
  searchButton_->setVisible(false);
  Panel1->setVisible(false);
  Pesquisar1->setEnabled(false);
  if (variant_.setsTag) Tag = 0;
}

void LookupDialog::reopen() {
  // connection() is virtual and is asked on each reopen.
  dataset_.setConnection(&connection());
  openGridQuery(*DBGrid1);
  // Hiding is applied again after each fetch, because each fetch gives the grid new data.
  if (variant_.hidesRowid) DBGrid1->hideColumnsNamed("ROWID");
}

std::string LookupDialog::searchLine() const {
  // Example: column NOME, word "ana", Maiúsculas and "Contendo" give WHERE Upper("NOME") LIKE
  // '%ANA%' . Idêntico leaves both the column and the word as they are.
  const std::string field = "\"" + ComboBox1->currentText().toStdString() + "\"";
  const std::string typed = Word_Search->text().toStdString();
  std::string column = field;
  std::string value = typed;
  if (RadioMaiuscula->isChecked()) {
    column = "Upper(" + field + ")";
    value = lookup::asciiUpper(typed);
  } else if (RadioMinuscula->isChecked()) {
    column = "Lower(" + field + ")";
    value = lookup::asciiLower(typed);
  }
  return "WHERE " + column + " " + Predicado(ComboBox2->currentText().toStdString(), value);
}

bool LookupDialog::search() {
  {
    // The wait cursor is scoped to this block, so it is gone before B_OKClick may close the
    // dialog.
    ui::WaitCursor hourglass;
    std::vector<std::string> lines = dataset_.sql();
    const int where = lastLineWith(lines, kWhereMarker);
    const int order = lastLineWith(lines, kOrderMarker);
    // Erasing from the WHERE marker up to the order marker drops the previous condition. Example:
    // on a fresh statement the markers are at indexes 3 and 4, so only the marker goes; on the
    // next search the order marker is at 5, so the old WHERE line goes too.
    if (order > where) lines.erase(lines.begin() + where, lines.begin() + order);
    lines.insert(lines.begin() + where, {kWhereMarker, searchLine()});
    dataset_.setSql(lines);
    reopen();
  }
  // The result tells Localizar1Click whether to focus the grid. Two or more rows select the first
  // row and return false. One row confirms the dialog, and none returns true.
  if (!variant_.confirmsSingleRow) return true;
  if (DBGrid1->rowCount() >= 2) {
    DBGrid1->setCurrentRow(0);
    return false;
  }
  if (DBGrid1->rowCount() == 1) B_OKClick();
  return true;
}

void LookupDialog::DBGrid1TitleClick(int column) {
  ui::WaitCursor hourglass;
  const std::string field = DBGrid1->data().columns[column];
  std::vector<std::string> lines = dataset_.sql();
  // Any WHERE line is kept. The new ORDER BY has no direction, so repeated clicks give the same
  // order.
  lines.erase(lines.begin() + lastLineWith(lines, kOrderMarker), lines.end());
  lines.push_back(kOrderMarker);
  lines.push_back("ORDER BY \"" + lookup::doubled(field, '"') + "\"");
  dataset_.setSql(lines);
  reopen();
}

void LookupDialog::B_OKClick() { accept(); }
void LookupDialog::B_CancelaClick() { reject(); }
void LookupDialog::DBGrid1DblClick() { B_OKClick(); }
void LookupDialog::OK1Click() { B_OKClick(); }
void LookupDialog::Cancela1Click() { B_CancelaClick(); }
void LookupDialog::Pesquisar1Click() { search(); }

void LookupDialog::Localizar1Click() {
  if (search()) DBGrid1->setFocus(Qt::OtherFocusReason);
}

void LookupDialog::Word_SearchChange() {
  // Only the toolbar button depends on the text.
  if (!variant_.searchButtonInRow) searchButton_->setEnabled(!Word_Search->text().isEmpty());
}

void LookupDialog::FormShow() {
  // When the variant does not set Tag, it keeps whatever value it already had.
  if (Tag == 1) {
    Word_Search->setFocus(Qt::ActiveWindowFocusReason);
    Word_Search->selectAll();
  } else {
    DBGrid1->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void LookupDialog::showEvent(QShowEvent* event) {
  ui::Form::showEvent(event);
  FormShow();
}

bool LookupDialog::inSearchRow(QWidget* widget) const {
  if (variant_.searchButtonInRow) return Panel1->isAncestorOf(widget);
  return widget == Word_Search;
}

bool LookupDialog::previewKey(QWidget* target, QKeyEvent* event) {
  // A key with a modifier other than the keypad one passes through.
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Anywhere outside the search row, Enter confirms. In the toolbar-button layout this
      // includes the combos.
      if (inSearchRow(target))
        Localizar1->trigger();
      else
        OK1->trigger();
      return true;
    case Qt::Key_Escape:
      Cancela1->trigger();
      return true;
    case Qt::Key_F3:
      // F3 is consumed even after configureSingle has disabled searching.
      if (Pesquisar1->isEnabled()) Pesquisar1->trigger();
      return true;
    default:
      return false;
  }
}
