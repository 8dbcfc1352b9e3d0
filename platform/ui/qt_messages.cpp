#include "platform/ui/qt_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {
namespace {

// The program's texts break lines with a lone carriage return.
QString boxText(const std::string& text) {
  QString result = QString::fromStdString(text);
  result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString& title, const std::string& text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, title, boxText(text), buttons, QApplication::activeWindow());
  box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showOk(QMessageBox::Icon icon, const QString& title, const std::string& text) {
  show(icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace

void QtMessageBoxes::information(const std::string& text) {
  showOk(QMessageBox::Information, QStringLiteral("Informação"), text);
}

void QtMessageBoxes::warning(const std::string& text) {
  showOk(QMessageBox::Warning, QStringLiteral("Aviso"), text);
}

void QtMessageBoxes::error(const std::string& text) {
  showOk(QMessageBox::Critical, QStringLiteral("Erro"), text);
}

void QtMessageBoxes::errorWithTitle(const std::string& title, const std::string& text) {
  const QString caption =
      title.empty() ? QCoreApplication::applicationName() : QString::fromStdString(title);
  showOk(QMessageBox::Critical, caption, text);
}

bool QtMessageBoxes::confirm(const std::string& text) {
  return show(QMessageBox::Question, QStringLiteral("Confirmação"), text,
              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

}  // namespace ui
