#include "platform/ui/date_edit.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/rtl/regional.h"

namespace ui {
namespace {

QDate toQDate(rtl::DateTime value) {
  const rtl::CivilDate civil = rtl::civilDate(value);
  return QDate(civil.year, civil.month, civil.day);
}

rtl::DateTime fromQDate(QDate value) { return rtl::makeDate(value.year(), value.month(), value.day()); }

bool isNull(rtl::DateTime value) { return value <= rtl::kNullDate; }

}  // namespace

DateEdit::DateEdit(QWidget* parent)
    : QWidget(parent), text_(new QLineEdit(this)), dropDown_(new QToolButton(this)), popup_(nullptr),
      calendar_(nullptr) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(text_, 1);
  row->addWidget(dropDown_);
  text_->setObjectName(QStringLiteral("text"));
  text_->installEventFilter(this);
  dropDown_->setObjectName(QStringLiteral("dropDown"));
  dropDown_->setArrowType(Qt::DownArrow);
  dropDown_->setFocusPolicy(Qt::NoFocus);
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(text_);
  buildPopup();
  connect(dropDown_, &QToolButton::clicked, this, &DateEdit::showPopup);
}

void DateEdit::buildPopup() {
  popup_ = new QWidget(this, Qt::Popup);
  popup_->setObjectName(QStringLiteral("calendarPopup"));
  calendar_ = new QCalendarWidget(popup_);
  calendar_->setObjectName(QStringLiteral("calendar"));
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  auto* today = new QPushButton(QStringLiteral("Hoje"), popup_);
  today->setObjectName(QStringLiteral("Hoje"));
  auto* clear = new QPushButton(QStringLiteral("Limpar"), popup_);
  clear->setObjectName(QStringLiteral("Limpar"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(today);
  buttons->addWidget(clear);
  auto* column = new QVBoxLayout(popup_);
  column->setContentsMargins(2, 2, 2, 2);
  column->addWidget(calendar_);
  column->addLayout(buttons);

  connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) { pick(fromQDate(day)); });
  connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) { pick(fromQDate(day)); });
  connect(today, &QPushButton::clicked, this, [this] { pick(rtl::today()); });
  connect(clear, &QPushButton::clicked, this, [this] { pick(rtl::kNullDate); });
}

void DateEdit::setDate(rtl::DateTime value) {
  const rtl::DateTime day = isNull(value) ? rtl::kNullDate : rtl::dateOf(value);
  const bool changed = day != date_;
  date_ = day;
  showDate();
  if (changed) emit dateChanged();
}

bool DateEdit::isEmpty() const { return isNull(date_); }

bool DateEdit::textIsDate() const {
  const std::string typed = text_->text().trimmed().toStdString();
  rtl::DateTime parsed;
  return typed.empty() || rtl::parseShortDate(typed, parsed);
}

void DateEdit::showDate() {
  text_->setText(isEmpty() ? QString()
                           : QString::fromStdString(rtl::formatDateTime(rtl::regional().shortDateFormat, date_)));
}

void DateEdit::showPopup() {
  takeOverText();
  calendar_->setSelectedDate(toQDate(isEmpty() ? rtl::today() : date_));
  popup_->adjustSize();
  popup_->move(mapToGlobal(QPoint(0, height())));
  popup_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

void DateEdit::pick(rtl::DateTime value) {
  popup_->hide();
  setDate(value);
  text_->setFocus(Qt::OtherFocusReason);
}

void DateEdit::takeOverText() {
  const std::string typed = text_->text().trimmed().toStdString();
  rtl::DateTime parsed;
  if (typed.empty())
    setDate(rtl::kNullDate);
  else if (rtl::parseShortDate(typed, parsed))
    setDate(parsed);
  else
    showDate();
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_ && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) takeOverText();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ui
