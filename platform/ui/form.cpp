#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>

namespace ui {

QFont formFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  return font;
}

Form::Form(QWidget* parent) : QDialog(parent) {
  setFont(formFont());
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void Form::setClientSize(int width, int height) { setFixedSize(width, height); }

bool Form::previewKey(QWidget*, QKeyEvent*) { return false; }

// A key press travels from the focused control up to its parents; the
// form previews it once, at the control it was meant for.
bool Form::isKeyTarget(QObject* watched) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != this) return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || focus->window() != this) focus = const_cast<Form*>(this);
  return widget == focus;
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !isKeyTarget(watched))
    return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::AltModifier) {
    close();
    return true;
  }
  return keyPreview_ && previewKey(static_cast<QWidget*>(watched), key);
}

void Form::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void Form::showEvent(QShowEvent* event) {
  qApp->installEventFilter(this);
  QDialog::showEvent(event);
}

void Form::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  QDialog::hideEvent(event);
}

}  // namespace ui
