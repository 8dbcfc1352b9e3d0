// The white tool bar band at the top of the framework's forms: a 5-high
// white strip, a 30-high tool bar whose items sit left to right in the
// order added, and a rule line under it; 37 high, as wide as its parent.
// Also the band's flat speed buttons and separators.
#pragma once

#include <QFrame>
#include <QToolButton>

class QHBoxLayout;

namespace ui {

class ToolBand : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kHeight = 37;

  // Children get the names `topStripName`, `toolBarName`, `ruleName`.
  ToolBand(QWidget* parent, const QString& topStripName = QStringLiteral("Panel_TopToolBar"),
           const QString& toolBarName = QStringLiteral("ToolBar1"),
           const QString& ruleName = QStringLiteral("Bevel_Panel"));

  QWidget* toolBar() const { return toolBar_; }
  // Appends an item to the tool bar (and reparents it there).
  void addItem(QWidget* item);
  // Inserts an item in front of position `index`.
  void insertItem(int index, QWidget* item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitToParent();

  QWidget* strip_;
  QWidget* toolBar_;
  QHBoxLayout* items_;
  QFrame* rule_;
};

// A flat tool bar button: navy bold caption under the (absent) glyph,
// never taking the focus.
class SpeedButton : public QToolButton {
  Q_OBJECT

 public:
  SpeedButton(const QString& name, const QString& caption, int width, QWidget* parent = nullptr);
};

// A blank tool bar gap of `width` with a vertical line in its middle.
QWidget* makeToolSeparator(const QString& name, int width, QWidget* parent = nullptr);
// A white panel of `width` × `height` (the band's spacer panels).
QWidget* makeWhitePanel(const QString& name, int width, int height, QWidget* parent = nullptr);

}  // namespace ui
