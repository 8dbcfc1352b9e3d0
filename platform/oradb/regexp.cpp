#include "platform/oradb/regexp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <map>
#include <mutex>

#include "platform/oradb/errors.h"

namespace oradb::regexp {
namespace {

using detail::fail;

// Oracle's pattern syntax written for PCRE2. Inside a bracket expression a
// backslash stands for itself and [=c=] and [.c.] name the character c;
// outside one, a backslash before a letter other than Oracle's classes and
// anchors quotes that letter, and with 'x' blanks are dropped.
std::string toPcre(const std::string& pattern, bool ignoreBlanks) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '[') {
      out += '[';
      std::size_t j = i + 1;
      if (j < pattern.size() && pattern[j] == '^') out += pattern[j++];
      if (j < pattern.size() && pattern[j] == ']') {
        out += "\\]";
        ++j;
      }
      for (; j < pattern.size() && pattern[j] != ']'; ++j) {
        if (pattern[j] == '[' && j + 1 < pattern.size() &&
            (pattern[j + 1] == ':' || pattern[j + 1] == '=' || pattern[j + 1] == '.')) {
          const char kind = pattern[j + 1];
          const std::size_t close = pattern.find(std::string(1, kind) + "]", j + 2);
          if (close == std::string::npos) fail(12726, "unmatched bracket in regular expression");
          const std::string name = pattern.substr(j + 2, close - j - 2);
          if (kind == ':') {
            out += "[:" + name + ":]";
          } else if (name.size() == 1) {
            out += name == "\\" || name == "]" || name == "^" || name == "-" || name == "[" ? "\\" + name : name;
          } else {
            fail(kind == '=' ? 12730 : 12731, std::string("invalid ") + (kind == '=' ? "equivalence" : "collation") +
                                                  " class in regular expression");
          }
          j = close + 1;
        } else if (pattern[j] == '\\' || pattern[j] == '[') {
          out += '\\';
          out += pattern[j];
        } else {
          out += pattern[j];
        }
      }
      if (j >= pattern.size()) fail(12726, "unmatched bracket in regular expression");
      out += ']';
      i = j;
    } else if (c == '\\' && i + 1 < pattern.size()) {
      const char n = pattern[++i];
      const bool oracleEscape = std::string("dDwWsSAZz").find(n) != std::string::npos || (n >= '1' && n <= '9');
      if (oracleEscape || !std::isalnum(static_cast<unsigned char>(n))) {
        out += '\\';
        out += n;
      } else {
        out += n;
      }
    } else if (c == '(' && i + 1 < pattern.size() && pattern[i + 1] == '?') {
      fail(12725, "unmatched parentheses in regular expression");
    } else if (ignoreBlanks && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      continue;
    } else {
      out += c;
    }
  }
  return out;
}

// PCRE2's compile errors in Oracle's words.
[[noreturn]] void compileError(int code) {
  switch (code) {
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
      fail(12725, "unmatched parentheses in regular expression");
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET: fail(12726, "unmatched bracket in regular expression");
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE: fail(12727, "invalid back reference in regular expression");
    case PCRE2_ERROR_CLASS_RANGE_ORDER: fail(12728, "invalid range in regular expression");
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS: fail(12729, "invalid character class in regular expression");
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
      fail(12732, "invalid interval value in regular expression");
    default: break;
  }
  PCRE2_UCHAR text[256];
  pcre2_get_error_message(code, text, sizeof text);
  fail(12722, "regular expression internal error: " + std::string(reinterpret_cast<const char*>(text)));
}

}  // namespace

struct Pattern::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
  std::mutex lock;  // the match data is one per pattern
};

Pattern::Pattern(const std::string& pattern, const std::string& matchParameter) : compiled_(new Compiled) {
  // The last of i and c wins; n lets . match a newline; m makes ^ and $
  // match at each line; x drops blanks. Without m, $ is the end alone.
  bool caseless = false;
  bool dotAll = false;
  bool multiLine = false;
  bool ignoreBlanks = false;
  for (char c : matchParameter) {
    switch (c) {
      case 'i': caseless = true; break;
      case 'c': caseless = false; break;
      case 'n': dotAll = true; break;
      case 'm': multiLine = true; break;
      case 'x': ignoreBlanks = true; break;
      default: fail(1760, "illegal argument for function");
    }
  }
  const std::string translated = toPcre(pattern, ignoreBlanks);
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (caseless) options |= PCRE2_CASELESS;
  if (dotAll) options |= PCRE2_DOTALL;
  options |= multiLine ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), options, &error,
                                  &offset, nullptr);
  if (compiled_->code == nullptr) compileError(error);
  std::uint32_t count = 0;
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &count);
  subexpressions_ = static_cast<int>(count);
  compiled_->match = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
}

Pattern::~Pattern() {
  pcre2_match_data_free(compiled_->match);
  pcre2_code_free(compiled_->code);
}

bool Pattern::find(const std::string& subject, std::size_t from, std::vector<std::size_t>& groups) const {
  const std::lock_guard<std::mutex> hold(compiled_->lock);
  const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                             compiled_->match, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) fail(12722, "regular expression internal error");
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(compiled_->match);
  groups.assign(static_cast<std::size_t>(subexpressions_ + 1) * 2, std::string::npos);
  for (int i = 0; i < rc; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET) continue;
    groups[2 * i] = ovector[2 * i];
    groups[2 * i + 1] = ovector[2 * i + 1];
  }
  return true;
}

std::shared_ptr<const Pattern> compile(const std::string& pattern, const std::string& matchParameter) {
  static std::mutex lock;
  static std::map<std::pair<std::string, std::string>, std::shared_ptr<const Pattern>> cache;
  const std::lock_guard<std::mutex> hold(lock);
  const auto key = std::make_pair(pattern, matchParameter);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto compiled = std::make_shared<const Pattern>(pattern, matchParameter);
  if (cache.size() >= 256) cache.clear();
  cache.emplace(key, compiled);
  return compiled;
}

}  // namespace oradb::regexp
