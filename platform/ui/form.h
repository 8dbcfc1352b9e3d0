// The platform's form: a dialog with fixed client size, centred on the
// screen, optionally seeing every key before the focused control (key
// preview), closed by the system close command Alt+F4 as by its close box.
// Escape does not close it by itself; a form that wants that binds it.
#pragma once

#include <QDialog>

class QKeyEvent;

namespace ui {

// "MS Sans Serif" 8 point (11 pixels high), falling back to a common sans.
QFont formFont();

class Form : public QDialog {
  Q_OBJECT

 public:
  explicit Form(QWidget* parent = nullptr);

  // Fixes the client area at `width` × `height` (single, fixed border).
  void setClientSize(int width, int height);

  void setKeyPreview(bool on) { keyPreview_ = on; }
  bool keyPreview() const { return keyPreview_; }

 protected:
  // With key preview on: called for every key press meant for a control
  // of this form before that control sees it. Return true to consume it.
  virtual bool previewKey(QWidget* target, QKeyEvent* event);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool isKeyTarget(QObject* watched) const;

  bool keyPreview_ = false;
};

}  // namespace ui
