#include "platform/data/parameters.h"

#include <cctype>

namespace data {
namespace {

bool nameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '#' ||
         static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::vector<ParameterMark> findParameterMarks(const std::string& sql) {
  std::vector<ParameterMark> marks;
  const std::size_t n = sql.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      // A quoted text or name; a doubled quote inside reads as two quoted
      // pieces, which skips the same characters.
      const std::size_t close = sql.find(c, i + 1);
      if (close == std::string::npos) break;
      i = close;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      const std::size_t eol = sql.find('\n', i);
      if (eol == std::string::npos) break;
      i = eol;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const std::size_t close = sql.find("*/", i + 2);
      if (close == std::string::npos) break;
      i = close + 1;
    } else if (c == ':' && i + 1 < n) {
      if (sql[i + 1] == ':' || sql[i + 1] == '=') {
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      while (j < n && nameCharacter(sql[j])) ++j;
      if (j == i + 1) continue;
      marks.push_back({i, j - i, sql.substr(i + 1, j - i - 1)});
      i = j - 1;
    }
  }
  return marks;
}

bool sameParameterName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace data
