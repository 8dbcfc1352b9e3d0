#include "platform/odbc/statement_text.h"

#include <cctype>

namespace odbc {
namespace {

// The offset just past a literal, quoted name or comment that starts at
// `i`, or `i` itself when none starts there.
std::size_t skipQuoted(const std::string& sql, std::size_t i) {
  const auto upTo = [&](const char* close, std::size_t from) {
    const std::size_t end = sql.find(close, from);
    return end == std::string::npos ? sql.size() : end + std::char_traits<char>::length(close);
  };
  if (sql[i] == '\'' || sql[i] == '"') return upTo(sql[i] == '\'' ? "'" : "\"", i + 1);
  if (sql.compare(i, 2, "--") == 0) return upTo("\n", i + 2);
  if (sql.compare(i, 2, "/*") == 0) return upTo("*/", i + 2);
  return i;
}

}  // namespace

std::string numberMarkers(const std::string& sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  int marker = 0;
  for (std::size_t i = 0; i < sql.size();) {
    const std::size_t end = skipQuoted(sql, i);
    if (end != i) {
      out.append(sql, i, end - i);
      i = end;
    } else if (sql[i] == '?') {
      out += ':' + std::to_string(++marker);
      ++i;
    } else {
      out += sql[i++];
    }
  }
  return out;
}

StatementKind kindOf(const std::string& sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t end = skipQuoted(sql, i);
    if (end != i && sql[i] != '\'' && sql[i] != '"') {
      i = end;
    } else if (std::isspace(static_cast<unsigned char>(sql[i])) != 0 || sql[i] == '(') {
      ++i;
    } else {
      break;
    }
  }
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])) != 0) {
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  }
  if (word == "SELECT" || word == "WITH") return StatementKind::Query;
  if (word == "INSERT") return StatementKind::Insert;
  if (word == "UPDATE" || word == "DELETE") return StatementKind::Update;
  if (word == "BEGIN" || word == "DECLARE") return StatementKind::Block;
  if (word == "COMMIT" || word == "ROLLBACK") return StatementKind::Transaction;
  return StatementKind::Other;
}

}  // namespace odbc
