// The tokenizer of the Oracle dialect: turns a statement text into tokens.
// Unquoted identifiers and keywords are folded to upper case, quoted
// identifiers keep their case, text literals lose their quotes. Comments and
// blanks (CR and LF included) separate tokens and are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace oradb {

enum class TokenKind {
  End,         // after the last token
  Word,        // unquoted identifier or keyword, upper case
  Quoted,      // "quoted identifier", as written
  Number,      // numeric literal as written: 12, 0.29, .5, 1E3
  String,      // 'text literal', quotes removed, '' turned into '
  Bind,        // :name or :1; text is the name as written, without the colon
  Symbol,      // ( ) , . ; + - * / || = <> != ^= < > <= >=
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  std::size_t offset = 0;  // position of the token's first byte in the statement
  std::size_t length = 0;  // bytes of source text the token covers

  bool isWord(const char* word) const { return kind == TokenKind::Word && text == word; }
  bool isSymbol(const char* symbol) const { return kind == TokenKind::Symbol && text == symbol; }
};

// Tokenizes `sql`; the last token is always End. Throws OraError for an
// unterminated literal or identifier and for a character outside the
// dialect (ORA-00911).
std::vector<Token> tokenize(const std::string& sql);

// Line and column (both counted from 1) of a byte offset, for messages.
void lineAndColumn(const std::string& sql, std::size_t offset, int& line, int& column);

}  // namespace oradb
