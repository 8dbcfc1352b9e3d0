#include "platform/oradb/nls.h"

#include <cctype>

#include "platform/oradb/errors.h"
#include "platform/oradb/text.h"

namespace oradb::nls {
namespace {

using detail::fail;
using detail::unsupported;
using detail::upperAscii;

// Decimal and group characters as Oracle takes them: two different
// single-byte characters, neither a digit nor + - < >.
bool numericCharacters(const std::string& v) {
  auto allowed = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '<' && c != '>' &&
           static_cast<unsigned char>(c) < 0x80;
  };
  return v.size() == 2 && v[0] != v[1] && allowed(v[0]) && allowed(v[1]);
}

void setLanguage(NlsSettings& nls, const std::string& value) {
  if (dates::languageNamed(value) == nullptr) unsupported("NLS_DATE_LANGUAGE " + upperAscii(value));
  nls.dateLanguage = upperAscii(value);
}

[[noreturn]] void invalidText() { fail(12702, "invalid NLS parameter string used in SQL function"); }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void set(NlsSettings& nls, const std::string& parameter, const std::string& value) {
  if (parameter == "NLS_DATE_FORMAT") {
    dates::format(dates::fromCivil({2000, 1, 1, 0, 0, 0}), value);  // ORA-01821 for a format it does not know
    nls.dateFormat = value;
  } else if (parameter == "NLS_TIMESTAMP_FORMAT") {
    const dates::Fraction none{};
    dates::DateMask(value).format(dates::fromCivil({2000, 1, 1, 0, 0, 0}), dates::american(), &none);  // ORA-01821
    nls.timestampFormat = value;
  } else if (parameter == "NLS_NUMERIC_CHARACTERS") {
    if (!numericCharacters(value)) fail(12705, "Cannot access NLS data files or invalid environment specified");
    nls.decimalCharacter = value[0];
    nls.groupCharacter = value[1];
  } else if (parameter == "NLS_DATE_LANGUAGE") {
    setLanguage(nls, value);
  } else if (parameter.rfind("NLS_", 0) == 0) {
    unsupported("ALTER SESSION SET " + parameter);
  } else {
    fail(2248, "invalid option for ALTER SESSION");
  }
}

NlsSettings withParameters(NlsSettings nls, const std::string& text, For use) {
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && blank(text[i])) ++i;
  };
  skipBlanks();
  if (i == text.size()) invalidText();
  while (i < text.size()) {
    // NAME = value, the value in quotes ('...' or "...") or running to the
    // end of the text (a language's name holds blanks).
    const std::size_t nameStart = i;
    while (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) != 0 || text[i] == '_')) ++i;
    const std::string name = upperAscii(text.substr(nameStart, i - nameStart));
    skipBlanks();
    if (name.empty() || i == text.size() || text[i] != '=') invalidText();
    ++i;
    skipBlanks();
    std::string value;
    if (i < text.size() && (text[i] == '\'' || text[i] == '"')) {
      const std::size_t close = text.find(text[i], i + 1);
      if (close == std::string::npos) invalidText();
      value = text.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      value = text.substr(i);
      while (!value.empty() && blank(value.back())) value.pop_back();
      i = text.size();
    }
    skipBlanks();
    if (use == For::Dates && name == "NLS_DATE_LANGUAGE") {
      setLanguage(nls, value);
    } else if (use == For::Numbers && name == "NLS_NUMERIC_CHARACTERS") {
      if (!numericCharacters(value)) invalidText();
      nls.decimalCharacter = value[0];
      nls.groupCharacter = value[1];
    } else if (use == For::Numbers && (name == "NLS_CURRENCY" || name == "NLS_ISO_CURRENCY")) {
      unsupported(name + " in a function's NLS parameters");
    } else {
      invalidText();
    }
  }
  return nls;
}

const dates::Language& dateLanguage(const NlsSettings& nls) {
  const dates::Language* language = dates::languageNamed(nls.dateLanguage);
  if (language == nullptr) unsupported("NLS_DATE_LANGUAGE " + upperAscii(nls.dateLanguage));
  return *language;
}

}  // namespace oradb::nls
