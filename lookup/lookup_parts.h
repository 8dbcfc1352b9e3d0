// Small pieces the lookup dialogs share: the text rules of their statements
// and the wiring of their context menus.
#pragma once

#include <QAction>
#include <QMenu>
#include <string>

namespace lookup {

// `text` without the blanks around it.
std::string trimmed(const std::string& text);
// Case conversion of the letters a-z and A-Z only; accented letters stay.
std::string asciiUpper(std::string text);
std::string asciiLower(std::string text);
// `text` with every `quote` character doubled.
std::string doubled(const std::string& text, char quote);

// Appends an item to `menu`. Its shortcut is shown in the menu; the
// dialog's own key handling decides where the key acts.
QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut);
// Makes `menu` the context menu of `widget`.
void attachMenu(QWidget* widget, QMenu* menu);

}  // namespace lookup
