// A date edit that may be empty: the date as text in the process's short
// date format, and a drop-down calendar with the buttons "Hoje" (today) and
// "Limpar" (empty). An empty edit reads as rtl::kNullDate. Text typed into
// the edit is taken over when the focus moves to another field; text that
// is no valid date is dropped and the previous date shown again. While
// another window (a message box) has the focus the text stays as typed.
#pragma once

#include <QWidget>

#include "platform/rtl/datetime.h"

class QCalendarWidget;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ui {

class DateEdit : public QWidget {
  Q_OBJECT

 public:
  explicit DateEdit(QWidget* parent = nullptr);

  // The date without time of day, or rtl::kNullDate when empty.
  rtl::DateTime date() const { return date_; }
  // Drops the time of day; rtl::kNullDate (or any earlier day) empties.
  void setDate(rtl::DateTime value);
  bool isEmpty() const;
  // Whether the text in the edit is empty or a valid date (text typed and
  // not yet taken over may be neither: "31/02/2024", "abc").
  bool textIsDate() const;

  QLineEdit* lineEdit() const { return text_; }
  // The drop-down calendar (a popup window, hidden until dropped down).
  QWidget* popup() const { return popup_; }
  void showPopup();

 signals:
  void dateChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildPopup();
  void takeOverText();
  void showDate();
  void pick(rtl::DateTime value);

  rtl::DateTime date_ = rtl::kNullDate;
  QLineEdit* text_;
  QToolButton* dropDown_;
  QWidget* popup_;
  QCalendarWidget* calendar_;
};

}  // namespace ui
