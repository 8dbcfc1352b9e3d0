#include "platform/rtl/regional.h"

#include <QLocale>
#include <QString>

namespace rtl {
namespace {

RegionalSettings& settings() {
  static RegionalSettings instance;
  return instance;
}

// The date separator of a short date format: its first character that is
// not a letter, when that is "/", "." or "-"; otherwise "/".
char dateSeparatorOf(const QString& format) {
  for (const QChar c : format) {
    if (c.isLetter()) continue;
    if (c == u'/' || c == u'.' || c == u'-') return static_cast<char>(c.unicode());
    break;
  }
  return '/';
}

}  // namespace

const RegionalSettings& regional() { return settings(); }

void setRegional(const RegionalSettings& s) { settings() = s; }

void loadSystemRegionalSettings() {
  const QLocale locale = QLocale::system();
  const QString point = locale.decimalPoint();
  settings().decimalSeparator =
      point.isEmpty() || point.at(0).unicode() > 127 ? '.' : static_cast<char>(point.at(0).unicode());
  settings().dateSeparator = dateSeparatorOf(locale.dateFormat(QLocale::ShortFormat));
}

void setShortDateFormat(const std::string& format) { settings().shortDateFormat = format; }

}  // namespace rtl
