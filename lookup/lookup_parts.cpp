/*
 * Text helpers and menu wiring shared by the lookup dialogs: trimming that treats only spaces as
 * blanks, case folding limited to ASCII letters, quote doubling for SQL literals, and context
 * menus whose item shortcuts are bound to the menu rather than the whole dialog.
 */
#include "lookup/lookup_parts.h"

namespace lookup {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // For "  ab  " the first non-blank is at 2 and the last at 3, so the length is 3 - 2 + 1 = 2;
  // tabs and line breaks are not blanks here.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string asciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string doubled(const std::string& text, char quote) {
  std::string result;
  for (char c : text) {
    result += c;
    // Each quote is followed by a second one, so with quote '\'' the text it's becomes it''s, the
    // form an SQL text literal needs.
    if (c == quote) result += quote;
  }
  return result;
}

QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  // Widget context binds the shortcut to the menu the action belongs to, so the key does not fire
  // on the dialog's other widgets.
  action->setShortcutContext(Qt::WidgetShortcut);
  return action;
}

void attachMenu(QWidget* widget, QMenu* menu) {
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  // The request arrives in the widget's own coordinates; popup takes screen coordinates, hence
  // mapToGlobal.
  QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                   [widget, menu](const QPoint& at) { menu->popup(widget->mapToGlobal(at)); });
}

}  // namespace lookup
