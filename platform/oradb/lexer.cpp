#include "platform/oradb/lexer.h"

#include <cctype>

#include "platform/oradb/engine.h"

namespace oradb {
namespace {

bool isIdentifierStart(unsigned char c) { return std::isalpha(c) != 0 || c >= 0x80; }
bool isIdentifierPart(unsigned char c) {
  return std::isalnum(c) != 0 || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class Tokenizer {
 public:
  explicit Tokenizer(const std::string& sql) : sql_(sql) {}

  std::vector<Token> run() {
    std::vector<Token> tokens;
    for (;;) {
      skipBlanksAndComments();
      if (pos_ >= sql_.size()) break;
      tokens.push_back(next());
    }
    Token end;
    end.offset = sql_.size();
    tokens.push_back(end);
    return tokens;
  }

 private:
  char at(std::size_t i) const { return i < sql_.size() ? sql_[i] : '\0'; }

  void skipBlanksAndComments() {
    while (pos_ < sql_.size()) {
      const unsigned char c = static_cast<unsigned char>(sql_[pos_]);
      if (std::isspace(c) != 0) {
        ++pos_;
      } else if (c == '-' && at(pos_ + 1) == '-') {
        while (pos_ < sql_.size() && sql_[pos_] != '\n') ++pos_;
      } else if (c == '/' && at(pos_ + 1) == '*') {
        const std::size_t close = sql_.find("*/", pos_ + 2);
        // An unterminated comment runs to the end of the text, as in Oracle.
        pos_ = close == std::string::npos ? sql_.size() : close + 2;
      } else {
        return;
      }
    }
  }

  Token make(TokenKind kind, std::string text, std::size_t start) {
    Token t;
    t.kind = kind;
    t.text = std::move(text);
    t.offset = start;
    t.length = pos_ - start;
    return t;
  }

  Token next() {
    const std::size_t start = pos_;
    const unsigned char c = static_cast<unsigned char>(sql_[pos_]);
    if (isIdentifierStart(c)) {
      while (pos_ < sql_.size() && isIdentifierPart(static_cast<unsigned char>(sql_[pos_]))) ++pos_;
      return make(TokenKind::Word, upper(sql_.substr(start, pos_ - start)), start);
    }
    if (std::isdigit(c) != 0 || (c == '.' && std::isdigit(static_cast<unsigned char>(at(pos_ + 1))) != 0)) {
      return number(start);
    }
    if (c == '\'') return string(start);
    if (c == '"') return quoted(start);
    if (c == ':') return bind(start);
    return symbol(start);
  }

  Token number(std::size_t start) {
    while (std::isdigit(static_cast<unsigned char>(at(pos_))) != 0) ++pos_;
    // "1..5" does not occur in this dialect; a dot followed by a dot ends the number.
    if (at(pos_) == '.' && at(pos_ + 1) != '.') {
      ++pos_;
      while (std::isdigit(static_cast<unsigned char>(at(pos_))) != 0) ++pos_;
    }
    if ((at(pos_) == 'e' || at(pos_) == 'E') &&
        (std::isdigit(static_cast<unsigned char>(at(pos_ + 1))) != 0 ||
         ((at(pos_ + 1) == '+' || at(pos_ + 1) == '-') &&
          std::isdigit(static_cast<unsigned char>(at(pos_ + 2))) != 0))) {
      pos_ += 2;
      while (std::isdigit(static_cast<unsigned char>(at(pos_))) != 0) ++pos_;
    }
    return make(TokenKind::Number, sql_.substr(start, pos_ - start), start);
  }

  Token string(std::size_t start) {
    std::string text;
    ++pos_;
    for (;;) {
      if (pos_ >= sql_.size()) throw OraError(1756, "ORA-01756: quoted string not properly terminated");
      if (sql_[pos_] == '\'') {
        if (at(pos_ + 1) == '\'') {
          text += '\'';
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      text += sql_[pos_++];
    }
    // A text literal holds at most 4000 bytes, as Oracle's SQL takes.
    if (text.size() > 4000) throw OraError(1704, "ORA-01704: string literal too long");
    return make(TokenKind::String, std::move(text), start);
  }

  Token quoted(std::size_t start) {
    const std::size_t close = sql_.find('"', pos_ + 1);
    if (close == std::string::npos) throw OraError(1740, "ORA-01740: missing double quote in identifier");
    std::string text = sql_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    if (text.empty()) throw OraError(1741, "ORA-01741: illegal zero-length identifier");
    return make(TokenKind::Quoted, std::move(text), start);
  }

  Token bind(std::size_t start) {
    ++pos_;
    const std::size_t nameStart = pos_;
    if (isIdentifierStart(static_cast<unsigned char>(at(pos_)))) {
      while (pos_ < sql_.size() && isIdentifierPart(static_cast<unsigned char>(sql_[pos_]))) ++pos_;
    } else {
      while (std::isdigit(static_cast<unsigned char>(at(pos_))) != 0) ++pos_;
    }
    if (pos_ == nameStart) throw OraError(1036, "ORA-01036: illegal variable name/number");
    return make(TokenKind::Bind, sql_.substr(nameStart, pos_ - nameStart), start);
  }

  Token symbol(std::size_t start) {
    static const char* const kTwo[] = {"||", "<>", "!=", "^=", "<=", ">="};
    for (const char* two : kTwo) {
      if (sql_.compare(pos_, 2, two) == 0) {
        pos_ += 2;
        return make(TokenKind::Symbol, two, start);
      }
    }
    const char c = sql_[pos_];
    static const std::string kOne = "(),.;+-*/=<>";
    if (kOne.find(c) == std::string::npos) throw OraError(911, "ORA-00911: invalid character");
    ++pos_;
    return make(TokenKind::Symbol, std::string(1, c), start);
  }

  const std::string& sql_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<Token> tokenize(const std::string& sql) { return Tokenizer(sql).run(); }

void lineAndColumn(const std::string& sql, std::size_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < sql.size(); ++i) {
    if (sql[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

}  // namespace oradb
