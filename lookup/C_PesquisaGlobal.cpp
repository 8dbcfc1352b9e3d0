/*
 * Implements the single-query lookup dialog and the grid sort that its title clicks use. The
 * caller fills Query, WordSearch and ResultField and then calls Open, which runs the dialog
 * modally. Each show sets the :WordSearch parameter when the search panel is on, resolves the
 * "Data_Base" connection and fetches every row into DBGrid1 through openGridQuery. The search
 * button, Enter in the panel and both search menu items all end in B_PesquisaClick, which rebuilds
 * the pattern and reopens. On OK, Open copies the current row into Results for later GetResults
 * calls.
 */
#include "lookup/C_PesquisaGlobal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

#include "lookup/lookup_dialog.h"
#include "lookup/lookup_parts.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/error_display.h"
#include "platform/ui/messages.h"
#include "platform/ui/wait_cursor.h"

namespace {

// FormShow adds this to the tool band height to place the grid when WordSearch is on.
constexpr int kPanelHeight = 62;
// OrdenaGrid searches for the ascending suffix, comment included, to decide that the next click on
// the same column sorts descending.
constexpr const char* kAscending = " ASC /* ORDER ASC */";
constexpr const char* kDescending = " DESC /* ORDER DESC */";

// Characters `first` to `last` of `text`, 1-based and inclusive; empty
// when the range ends before it starts.
std::string range(const std::string& text, long first, long last) {
  // Clamping `last` lets callers pass an end past the text: range("abcdef", 3, 99) gives "cdef",
  // and range("abcdef", 2, 4) gives "bcd".
  const long size = static_cast<long>(text.size());
  last = std::min(last, size);
  if (first < 1 || last < first) return {};
  return text.substr(first - 1, last - first + 1);
}

// 1-based position of the first `word` in `text`; 0 when absent.
long position(const std::string& text, const char* word) {
  // The search is case-sensitive, so OrdenaGrid lower-cases the statement first.
  const auto at = text.find(word);
  return at == std::string::npos ? 0 : static_cast<long>(at) + 1;
}

QRadioButton* makeRadio(const QString& name, const QString& caption, QWidget* parent) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(name);
  QFont font;
  font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("DejaVu Serif")});
  font.setPixelSize(12);
  font.setItalic(true);
  radio->setFont(font);
  radio->adjustSize();
  return radio;
}

}  // namespace

void OrdenaGrid(ui::DataGrid& DBGrid, int Column) {
  ui::WaitCursor hourglass;
  data::Query* query = DBGrid.query();
  if (query == nullptr) return;

  // The statement lines and parameter values are saved before anything changes, so the error path
  // can put both back.
  const std::vector<std::string> previous = query->sql();
  const std::vector<data::Param> values = query->params();
  const std::string S = query->sqlText();
  const std::string lower = lookup::asciiLower(S);
  // Positions come from the lower-cased copy but cut the original text, which has the same length,
  // so the kept parts keep their case.
  const long w = position(lower, "where");
  const long o = position(lower, "order by");
  const long end = static_cast<long>(S.size());

  // B is the text before WHERE, W is the condition and O is the old order text. The last part cut
  // stops two characters before the end. Example: in "select * from t where a=1", "where" is at
  // 17, so B is characters 1 to 16 and W starts at 23, just after "where ".
  std::string B = S, W, O;
  if (w > 0 && o == 0) {
    B = range(S, 1, w - 1);
    W = range(S, w + 6, end - 2);
  } else if (w == 0 && o > 0) {
    B = range(S, 1, o - 1);
    O = range(S, o + 9, end - 2);
  } else if (w > 0 && o > 0) {
    B = range(S, 1, w - 1);
    W = range(S, w + 6, o - 1);
    O = range(S, o + 9, end - 2);
  }

  // The old ORDER BY is dropped, and the column sort below takes its place.
  std::string N = B;
  if (!W.empty()) N += " where " + lookup::trimmed(W);
  // The column title is quoted as an identifier, with inner double quotes doubled.
  const std::string Q = "\"" + lookup::doubled(DBGrid.data().columns[Column], '"') + "\"";
  // If the old text sorted this column with the ascending suffix, the new order is descending. Any
  // other state, such as another column or a descending sort, gives ascending, so repeated clicks
  // alternate.
  const bool ascendingNow = S.find(" order by " + Q + kAscending) != std::string::npos;
  // No ORDER BY is added only when the old order text is exactly the bare quoted column.
  if (O != Q) N += " order by " + Q + (ascendingNow ? kDescending : kAscending);

  // Saved values are copied back by name after setSql. Saved parameters that the new statement
  // lacks are skipped.
  auto restoreValues = [&] {
    for (const data::Param& saved : values)
      if (data::Param* param = query->findParam(saved.name())) *param = saved;
  };
  query->setSql({N});
  restoreValues();
  // On failure the error is shown, the saved statement and values are restored and the grid is
  // reopened. An exception from that second open leaves this function.
  try {
    openGridQuery(DBGrid);
  } catch (const std::exception&) {
    ui::messageBoxes().error("Erro no filtro!");
    query->setSql(previous);
    restoreValues();
    openGridQuery(DBGrid);
  }
}

// buildMenus attaches menus to DBGrid1 and Panel1, so the panel and the grid are built before it.
TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : ui::Form(parent) {
  setWindowTitle(QStringLiteral("Pesquisa "));
  setClientSize(426, 336);
  setKeyPreview(true);

  Panel_ToolBar = new ui::ToolBand(this);
  Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
  B_OK = new ui::SpeedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), 76);
  B_Cancela = new ui::SpeedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), 76);
  Panel_ToolBar->addItem(ui::makeWhitePanel(QStringLiteral("Template_Separator1"), 4, 26));
  Panel_ToolBar->addItem(B_OK);
  Panel_ToolBar->addItem(B_Cancela);
  Panel_ToolBar->addItem(ui::makeToolSeparator(QStringLiteral("ToolButton1"), 8));
  buildSearchPanel();

  DBGrid1 = new ui::DataGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setQuery(&Query);
  buildMenus();

  // Each handler runs inside ui::runHandler, so an exception from a click goes to it instead of
  // escaping the Qt signal.
  connect(B_OK, &QToolButton::clicked, this, [this] { ui::runHandler([this] { B_OKClick(); }); });
  connect(B_Cancela, &QToolButton::clicked, this, [this] { ui::runHandler([this] { B_CancelaClick(); }); });
  connect(B_Pesquisa, &QToolButton::clicked, this, [this] { ui::runHandler([this] { B_PesquisaClick(); }); });
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { ui::runHandler([this] { DBGrid1DblClick(); }); });
  connect(DBGrid1, &ui::DataGrid::titleClicked, this,
          [this](int column) { ui::runHandler([this, column] { DBGrid1TitleClick(column); }); });
}

void TF_PesquisaGlobal::buildSearchPanel() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, ui::ToolBand::kHeight, width(), kPanelHeight);
  auto* mode = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
  mode->setObjectName(QStringLiteral("Label1"));
  mode->adjustSize();
  mode->move(8, 10);
  RadioButton1 = makeRadio(QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"), Panel1);
  RadioButton2 = makeRadio(QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"), Panel1);
  RadioButton3 = makeRadio(QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"), Panel1);
  // The three buttons share Panel1 as their parent, so Qt makes them mutually exclusive. The first
  // one is checked, so a new dialog searches for the word anywhere in the value.
  RadioButton1->setChecked(true);
  // The buttons go left to right, 10 pixels after the label and 8 pixels apart, using the widths
  // that adjustSize gave them.
  int left = mode->x() + mode->width() + 10;
  for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3}) {
    radio->move(left, 8);
    left += radio->width() + 8;
  }
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName(QStringLiteral("Word_Search"));
  Word_Search->setGeometry(8, 33, 311, 21);
  B_Pesquisa = new ui::SpeedButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), 81, Panel1);
  B_Pesquisa->setFixedHeight(21);
  B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  B_Pesquisa->move(325, 33);
}

void TF_PesquisaGlobal::buildMenus() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Pesquisar1 = lookup::addMenuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), Qt::Key_F3);
  PopupMenu1->addSeparator();
  OK1 = lookup::addMenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
  Cancela1 = lookup::addMenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  // Pesquisar2 is the panel's Enter action: it searches and then moves the focus to the grid.
  Pesquisar2 = lookup::addMenuItem(PopupMenu2, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), Qt::Key_Return);
  lookup::attachMenu(DBGrid1, PopupMenu1);
  lookup::attachMenu(Panel1, PopupMenu2);

  connect(Pesquisar1, &QAction::triggered, this, [this] { ui::runHandler([this] { Pesquisar1Click(); }); });
  connect(OK1, &QAction::triggered, this, [this] { ui::runHandler([this] { OK1Click(); }); });
  connect(Cancela1, &QAction::triggered, this, [this] { ui::runHandler([this] { Cancela1Click(); }); });
  connect(Pesquisar2, &QAction::triggered, this, [this] { ui::runHandler([this] { Pesquisar2Click(); }); });
}

std::string TF_PesquisaGlobal::searchPattern() const {
  // Example: "  abc " gives "ABC%" under "Iniciado por", "%ABC" under "Finalizado por" and "%ABC%"
  // otherwise. An empty word gives "%" or "%%".
  const std::string word = lookup::asciiUpper(lookup::trimmed(Word_Search->text().toStdString()));
  if (RadioButton2->isChecked()) return word + "%";
  if (RadioButton3->isChecked()) return "%" + word;
  return "%" + word + "%";
}

rtl::Value TF_PesquisaGlobal::Open() {
  rtl::Value result = rtl::Value::null();
  // ResultField is checked only after OK, so a bad value throws on confirm and not on cancel.
  if (exec() == QDialog::Accepted) {
    const int columns = DBGrid1->columnCount();
    if (ResultField < 1 || ResultField > columns)
      throw rtl::Exception("ResultField " + std::to_string(ResultField) + " is not a column of the result");
    result = DBGrid1->currentValue(ResultField - 1);
    // Results is replaced only on OK, so after a cancel GetResults still answers from the last
    // confirmed row.
    Results.clear();
    for (int column = 0; column < columns; ++column) Results.push_back(DBGrid1->currentValue(column));
  }
  // On OK and on cancel the query is closed and the grid emptied, so the next show starts from a
  // fresh fetch.
  Query.close();
  DBGrid1->setData({});
  return result;
}

rtl::Value TF_PesquisaGlobal::GetResults(std::int32_t index) const {
  // Before any confirmed row Results is empty, so every index throws.
  if (index < 1 || index > static_cast<std::int32_t>(Results.size()))
    throw rtl::Exception("GetResults: no column " + std::to_string(index) + " in the last confirmed row");
  return Results[index - 1];
}

void TF_PesquisaGlobal::reopen() {
  Query.close();
  DBGrid1->setData({});
  // The "Data_Base" connection is looked up again on every reopen, after the query is closed.
  Query.setConnection(&data::database("Data_Base"));
  openGridQuery(*DBGrid1);
}

void TF_PesquisaGlobal::FormShow() {
  // The menu item, the panel and the grid's top edge all follow WordSearch, so callers set it
  // before showing.
  Pesquisar1->setEnabled(WordSearch);
  Word_Search->clear();
  Panel1->setVisible(WordSearch);
  // Example: with WordSearch on, the grid starts at ui::ToolBand::kHeight plus 62; with it off,
  // the grid starts right under the tool band.
  const int gridTop = ui::ToolBand::kHeight + (WordSearch ? kPanelHeight : 0);
  DBGrid1->setGeometry(0, gridTop, width(), height() - gridTop);
  if (WordSearch) {
    Word_Search->setFocus(Qt::ActiveWindowFocusReason);
    // The word box was just cleared, so the first fetch uses an empty word under the mode left
    // from the last show, such as "%%" for "Conteúdo".
    Query.param("WordSearch").setText(searchPattern());
  } else {
    DBGrid1->setFocus(Qt::ActiveWindowFocusReason);
  }
  reopen();
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
  ui::Form::showEvent(event);
  // The grid is emptied before FormShow so the last use's rows are not left on screen. FormShow
  // runs inside runHandler so that a failing fetch is reported.
  DBGrid1->setData({});
  ui::runHandler([this] { FormShow(); });
}

void TF_PesquisaGlobal::B_PesquisaClick() {
  // The word and the mode are read on each search, so a radio change takes effect on the next one.
  Query.param("WordSearch").setText(searchPattern());
  reopen();
}

void TF_PesquisaGlobal::Pesquisar2Click() {
  B_PesquisaClick();
  DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal::B_OKClick() { accept(); }
void TF_PesquisaGlobal::B_CancelaClick() { reject(); }
void TF_PesquisaGlobal::DBGrid1DblClick() { B_OKClick(); }
void TF_PesquisaGlobal::DBGrid1TitleClick(int column) { OrdenaGrid(*DBGrid1, column); }
void TF_PesquisaGlobal::Pesquisar1Click() { B_PesquisaClick(); }
void TF_PesquisaGlobal::OK1Click() { B_OKClick(); }
void TF_PesquisaGlobal::Cancela1Click() { B_CancelaClick(); }

bool TF_PesquisaGlobal::previewKey(QWidget* target, QKeyEvent* event) {
  // A modifier other than the keypad one leaves the key to normal handling.
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // In the search panel Enter searches. Escape and F3 are consumed there without any action.
  if (Panel1->isAncestorOf(target)) {
    if (enter) Pesquisar2->trigger();
    return enter || event->key() == Qt::Key_Escape || event->key() == Qt::Key_F3;
  }
  if (target != DBGrid1) return false;
  if (enter) {
    OK1->trigger();
    return true;
  }
  if (event->key() == Qt::Key_Escape) {
    Cancela1->trigger();
    return true;
  }
  if (event->key() == Qt::Key_F3) {
    // F3 is consumed even while searching is disabled.
    if (Pesquisar1->isEnabled()) Pesquisar1->trigger();
    return true;
  }
  return false;
}
