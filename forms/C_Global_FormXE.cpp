#include "forms/C_Global_FormXE.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

#include "platform/ui/data_grid.h"

namespace {

constexpr QChar kEnter(13);

}  // namespace

TCF_Global_FormXE::TCF_Global_FormXE(QWidget* parent) : ui::Form(parent) {
  setWindowTitle(QStringLiteral("<Inserir um Título>"));
  setClientSize(615, 335);
  setKeyPreview(true);

  Panel_ToolBar = new ui::ToolBand(this);
  Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
  ToolBar1 = Panel_ToolBar->toolBar();
  Template_Separator1 = ui::makeWhitePanel(QStringLiteral("Template_Separator1"), 4, 26);
  Panel_Separator_1 = ui::makeWhitePanel(QStringLiteral("Panel_Separator_1"), 1, 26);
  Panel_ToolBar->addItem(Template_Separator1);
  Panel_ToolBar->addItem(Panel_Separator_1);
}

bool TCF_Global_FormXE::previewKey(QWidget*, QKeyEvent* event) {
  if (event->text().isEmpty()) return false;
  QChar key = event->text().front();
  FormKeyPress(this, key);
  return key.isNull();
}

void TCF_Global_FormXE::FormKeyPress(QObject*, QChar& Key) {
  if (Key != kEnter) return;
  if (auto* grid = qobject_cast<ui::DataGrid*>(QApplication::focusWidget())) {
    grid->selectNextColumn();
    return;
  }
  Key = QChar();
  focusNextChild();
}

void TCF_Global_FormXE::SetFlagField(const data::Query& DataSet, const std::vector<std::string>& Fields,
                                     TProviderFlags Flags) {
  for (const std::string& name : Fields)
    providerFlags_[&DataSet][DataSet.fieldByName(name).name()] = Flags;
}

void TCF_Global_FormXE::SetFlagKey(const data::Query& DataSet, const std::vector<std::string>& Keys) {
  for (int i = 0; i < DataSet.fieldCount(); ++i) {
    const std::string name = DataSet.field(i).name();
    const bool isKey = std::find(Keys.begin(), Keys.end(), name) != Keys.end();
    const TProviderFlags flags = ProviderFlags(DataSet, name);
    providerFlags_[&DataSet][name] = isKey ? (pfInUpdate | pfInWhere | pfInKey) : (flags & ~pfInWhere);
  }
}

TProviderFlags TCF_Global_FormXE::ProviderFlags(const data::Query& DataSet, const std::string& field) const {
  const auto dataset = providerFlags_.find(&DataSet);
  if (dataset == providerFlags_.end()) return kDefaultProviderFlags;
  const auto flags = dataset->second.find(field);
  return flags == dataset->second.end() ? kDefaultProviderFlags : flags->second;
}
