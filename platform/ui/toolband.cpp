#include "platform/ui/toolband.h"

#include <QEvent>
#include <QHBoxLayout>

namespace ui {
namespace {

constexpr int kStripHeight = 5;
constexpr int kToolBarHeight = 30;
constexpr int kRuleHeight = 3;
constexpr int kButtonHeight = 26;

void paintWhite(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
}

}  // namespace

ToolBand::ToolBand(QWidget* parent, const QString& topStripName, const QString& toolBarName,
                   const QString& ruleName)
    : QFrame(parent),
      strip_(makeWhitePanel(topStripName, 0, kStripHeight, this)),
      toolBar_(new QWidget(this)), items_(new QHBoxLayout(toolBar_)), rule_(new QFrame(this)) {
  paintWhite(this);
  setFocusPolicy(Qt::NoFocus);

  toolBar_->setObjectName(toolBarName);
  paintWhite(toolBar_);
  items_->setContentsMargins(0, 2, 0, 2);
  items_->setSpacing(0);
  items_->addStretch(1);
  rule_->setObjectName(ruleName);
  rule_->setFrameShape(QFrame::HLine);
  rule_->setFrameShadow(QFrame::Sunken);

  parent->installEventFilter(this);
  fitToParent();
}

void ToolBand::addItem(QWidget* item) { insertItem(items_->count() - 1, item); }

void ToolBand::insertItem(int index, QWidget* item) {
  item->setParent(toolBar_);
  items_->insertWidget(index, item);
  item->show();
}

bool ToolBand::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) fitToParent();
  return QFrame::eventFilter(watched, event);
}

void ToolBand::fitToParent() {
  const int width = parentWidget()->width();
  setGeometry(0, 0, width, kHeight);
  strip_->setGeometry(0, 0, width, kStripHeight);
  toolBar_->setGeometry(0, kStripHeight, width, kToolBarHeight);
  rule_->setGeometry(0, kHeight - kRuleHeight, width, kRuleHeight);
}

SpeedButton::SpeedButton(const QString& name, const QString& caption, int width, QWidget* parent)
    : QToolButton(parent) {
  setObjectName(name);
  setText(caption);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setFixedSize(width, kButtonHeight);
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  QPalette palette = this->palette();
  palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
  setPalette(palette);
}

QWidget* makeToolSeparator(const QString& name, int width, QWidget* parent) {
  auto* gap = new QWidget(parent);
  gap->setObjectName(name);
  gap->setFixedSize(width, kButtonHeight);
  auto* line = new QFrame(gap);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(width / 2 - 1, 2, 2, kButtonHeight - 4);
  return gap;
}

QWidget* makeWhitePanel(const QString& name, int width, int height, QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  paintWhite(panel);
  if (width > 0) panel->setFixedSize(width, height);
  return panel;
}

}  // namespace ui
