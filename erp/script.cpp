#include "erp/script.h"

#include <cctype>

namespace erp {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool startsPlsqlBlock(std::string_view text) {
  std::string word;
  for (char c : trimmed(text)) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return word == "BEGIN" || word == "DECLARE";
}

class Splitter {
 public:
  explicit Splitter(std::string_view script) : script_(script) {}

  std::vector<ScriptStatement> run() {
    while (pos_ < script_.size()) {
      if (atLineStart_ && state_ == State::Code && slashLine()) continue;
      atLineStart_ = false;
      step();
    }
    endOfLine();
    switch (state_) {
      case State::Quote:
        fail(startLine_, "quoted text not terminated");
      case State::QuotedName:
        fail(startLine_, "quoted name not terminated");
      case State::BlockComment:
        fail(startLine_, "comment /* not terminated by */");
      case State::Code:
      case State::LineComment:
        break;
    }
    if (!trimmed(pending_).empty()) {
      fail(pendingLine_, startsPlsqlBlock(pending_) ? "PL/SQL block not terminated by a line holding only \"/\""
                                                    : "statement not terminated by \";\" at the end of a line");
    }
    return std::move(statements_);
  }

 private:
  enum class State { Code, Quote, QuotedName, LineComment, BlockComment };

  [[noreturn]] static void fail(int line, const std::string& what) {
    throw ScriptError("line " + std::to_string(line) + ": " + what);
  }

  char peek(std::size_t ahead = 1) const {
    return pos_ + ahead < script_.size() ? script_[pos_ + ahead] : '\0';
  }

  // A line holding only "/" ends the pending statement.
  bool slashLine() {
    std::size_t end = script_.find('\n', pos_);
    if (end == std::string_view::npos) end = script_.size();
    if (trimmed(script_.substr(pos_, end - pos_)) != "/") return false;
    emit(trimmed(pending_));
    pos_ = end;
    return true;
  }

  void step() {
    const char c = script_[pos_];
    switch (state_) {
      case State::Code:
        if (c == '-' && peek() == '-') {
          state_ = State::LineComment;
          pos_ += 2;
          return;
        }
        if (c == '/' && peek() == '*') {
          enter(State::BlockComment);
          pending_ += ' ';
          pos_ += 2;
          return;
        }
        if (c == '\'') enter(State::Quote);
        if (c == '"') enter(State::QuotedName);
        break;
      case State::Quote:
      case State::QuotedName: {
        const char quote = state_ == State::Quote ? '\'' : '"';
        if (c == quote && peek() == quote) {  // a doubled quote stands for itself
          pending_ += c;
          ++pos_;
        } else if (c == quote) {
          state_ = State::Code;
        }
        break;
      }
      case State::LineComment:
        if (c != '\n') {
          ++pos_;
          return;
        }
        state_ = State::Code;
        break;
      case State::BlockComment:
        if (c == '*' && peek() == '/') {
          state_ = State::Code;
          ++pos_;
        } else if (c == '\n') {
          ++line_;
        }
        ++pos_;
        return;
    }
    append(c);
  }

  void enter(State state) {
    state_ = state;
    startLine_ = line_;
  }

  void append(char c) {
    if (!isBlank(c) && trimmed(pending_).empty()) pendingLine_ = line_;
    pending_ += c;
    ++pos_;
    if (c != '\n') return;
    ++line_;
    if (state_ != State::Code) return;
    endOfLine();
    atLineStart_ = true;
  }

  // A statement other than a PL/SQL block ends with ";" at the end of a line.
  void endOfLine() {
    if (state_ != State::Code && state_ != State::LineComment) return;
    const std::string_view text = trimmed(pending_);
    if (text.empty() || text.back() != ';' || startsPlsqlBlock(text)) return;
    emit(trimmed(text.substr(0, text.size() - 1)));
  }

  void emit(std::string_view text) {
    if (!text.empty()) statements_.push_back({std::string(text), pendingLine_});
    pending_.clear();
  }

  std::string_view script_;
  std::size_t pos_ = 0;
  State state_ = State::Code;
  bool atLineStart_ = true;
  int line_ = 1;
  int startLine_ = 1;    // where the open text, name or comment began
  int pendingLine_ = 1;  // where the pending statement began
  std::string pending_;
  std::vector<ScriptStatement> statements_;
};

}  // namespace

std::vector<ScriptStatement> splitScript(std::string_view script) { return Splitter(script).run(); }

}  // namespace erp
