#include "platform/oradb/regexp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <charconv>
#include <map>
#include <set>
#include <mutex>

#include "platform/oradb/errors.h"

namespace oradb::regexp {
namespace {

using detail::fail;

// Oracle's pattern syntax (POSIX extended, with Oracle's additions) read
// and written again for PCRE2, so that none of Perl's syntax reaches PCRE2:
// every literal is quoted, a quantifier after a quantifier repeats what the
// first one made (a++ is (a+)+, not possessive), a back-reference is one
// digit (\10 is \1 and then 0), a quantifier with nothing before it stands
// for itself, and a bracket expression keeps POSIX's meaning wherever it
// appears ([:upper:] outside brackets lists the characters : u p e r).
class Translation {
 public:
  Translation(const std::string& pattern, bool ignoreBlanks) : in_(pattern), ignoreBlanks_(ignoreBlanks) {}

  std::string run() {
    while (i_ < in_.size()) step();
    if (!open_.empty()) fail(12725, "unmatched parentheses in regular expression");
    return out_;
  }

 private:
  void step() {
    const char c = in_[i_];
    if (ignoreBlanks_ && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      ++i_;
      return;
    }
    if (c == '*' || c == '+' || c == '?' || (c == '{' && interval())) {
      quantifier();
      return;
    }
    ++i_;
    switch (c) {
      case '(':
        open_.push_back({++groups_, out_.size()});
        out_ += '(';
        atom_ = std::string::npos;
        return;
      case ')':
        if (open_.empty()) fail(12725, "unmatched parentheses in regular expression");
        closed_.insert(open_.back().first);
        begin(open_.back().second);
        open_.pop_back();
        out_ += ')';
        return;
      case '|':
        out_ += '|';
        atom_ = std::string::npos;
        return;
      case '^':
      case '$':
        begin(out_.size(), true);
        out_ += c;
        return;
      case '.':
        begin(out_.size());
        out_ += '.';
        return;
      case '[':
        begin(out_.size());
        bracket();
        return;
      case '\\':
        escape();
        return;
      default:
        // A character's continuation bytes belong to the atom its first
        // byte began.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) begin(out_.size());
        literal(c);
    }
  }

  // The last atom starts at `at`; `assertion` for an anchor, which PCRE2
  // repeats only inside a group.
  void begin(std::size_t at, bool assertion = false) {
    atom_ = at;
    quantified_ = false;
    assertion_ = assertion;
  }

  void literal(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::isalnum(u) == 0) out_ += '\\';
    out_ += c;
  }

  // \ before a digit 1-9 is a back-reference to a closed group; before
  // Oracle's classes and anchors it is one; before anything else it quotes
  // it, and at the end it stands for itself.
  void escape() {
    if (i_ >= in_.size()) {
      begin(out_.size());
      out_ += "\\\\";
      return;
    }
    const char n = in_[i_++];
    begin(out_.size(), n == 'A' || n == 'Z' || n == 'z');
    if (n >= '1' && n <= '9') {
      if (closed_.count(n - '0') == 0) fail(12727, "invalid back reference in regular expression");
      out_ += "(?:\\";
      out_ += n;
      out_ += ')';
    } else if (std::string("dDwWsSAZz").find(n) != std::string::npos) {
      out_ += '\\';
      out_ += n;
    } else {
      literal(n);
    }
  }

  // {m}, {m,} or {m,n} at the position; anything else is a literal brace.
  bool interval() const {
    std::size_t k = i_ + 1;
    auto digits = [&] {
      const std::size_t from = k;
      while (k < in_.size() && std::isdigit(static_cast<unsigned char>(in_[k])) != 0) ++k;
      return k > from;
    };
    if (!digits()) return false;
    if (k < in_.size() && in_[k] == ',') {
      ++k;
      digits();
    }
    return k < in_.size() && in_[k] == '}';
  }

  void quantifier() {
    const std::size_t from = i_;
    if (in_[i_] == '{') {
      i_ = in_.find('}', i_) + 1;
    } else {
      ++i_;
    }
    std::string q = in_.substr(from, i_ - from);
    if (q[0] == '{') checkInterval(q);
    if (atom_ == std::string::npos) {
      // Nothing to repeat: the characters stand for themselves.
      begin(out_.size());
      for (char c : q) literal(c);
      return;
    }
    if (quantified_ || assertion_) {
      out_.insert(atom_, "(?:");
      out_ += ')';
    }
    if (i_ < in_.size() && in_[i_] == '?') {
      q += '?';  // the least that matches
      ++i_;
    }
    out_ += q;
    quantified_ = true;
    assertion_ = false;
  }

  static void checkInterval(const std::string& q) {
    // {m}, {m,} or {m,n}: both counts at most 65535, n not below m.
    long low = 0;
    long high = 0;
    const char* end = q.data() + q.size() - 1;
    auto [next, failure] = std::from_chars(q.data() + 1, end, low);
    high = low;
    if (failure == std::errc() && *next == ',') {
      high = 65535;
      if (next + 1 != end) failure = std::from_chars(next + 1, end, high).ec;
    }
    if (failure != std::errc() || low > 65535 || high > 65535 || high < low) {
      fail(12732, "invalid interval value in regular expression");
    }
  }

  // [...]: a list of characters, ranges, [:class:], [=c=] and [.c.]; a
  // backslash and every other character stand for themselves.
  void bracket() {
    out_ += '[';
    if (i_ < in_.size() && in_[i_] == '^') {
      out_ += '^';
      ++i_;
    }
    bool first = true;
    for (;; first = false) {
      if (i_ >= in_.size()) fail(12726, "unmatched bracket in regular expression");
      const char c = in_[i_];
      if (c == ']' && !first) break;
      if (c == '[' && i_ + 1 < in_.size() && (in_[i_ + 1] == ':' || in_[i_ + 1] == '=' || in_[i_ + 1] == '.')) {
        element();
        continue;
      }
      if (c == '-' && !first && i_ + 1 < in_.size() && in_[i_ + 1] != ']') {
        out_ += '-';  // a range
        ++i_;
        continue;
      }
      literal(c);
      ++i_;
    }
    ++i_;
    out_ += ']';
  }

  void element() {
    const char kind = in_[i_ + 1];
    const std::size_t close = in_.find(std::string(1, kind) + "]", i_ + 2);
    if (close == std::string::npos) fail(12726, "unmatched bracket in regular expression");
    const std::string name = in_.substr(i_ + 2, close - i_ - 2);
    i_ = close + 2;
    if (kind == ':') {
      static const std::set<std::string> kClasses = {"alpha", "upper", "lower", "digit", "alnum", "space",
                                                     "punct", "cntrl", "print", "graph", "xdigit", "blank"};
      if (kClasses.count(name) == 0) fail(12729, "invalid character class in regular expression");
      out_ += "[:" + name + ":]";
    } else if (name.size() == 1) {
      literal(name[0]);
    } else {
      fail(kind == '=' ? 12730 : 12731,
           std::string("invalid ") + (kind == '=' ? "equivalence" : "collation") + " class in regular expression");
    }
  }

  const std::string& in_;
  const bool ignoreBlanks_;
  std::size_t i_ = 0;
  std::string out_;
  int groups_ = 0;
  std::vector<std::pair<int, std::size_t>> open_;  // the groups not yet closed: number, output position
  std::set<int> closed_;                           // numbers of the closed groups
  std::size_t atom_ = std::string::npos;  // where the last atom starts; npos: none
  bool quantified_ = false;
  bool assertion_ = false;
};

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
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
    case PCRE2_ERROR_HEAP_FAILED: fail(12733, "regular expression too long");
    default: break;
  }
  // PCRE2's codes for text that is not UTF-8 are negative.
  if (code < 0) fail(29275, "partial multibyte character");
  PCRE2_UCHAR text[256];
  pcre2_get_error_message(code, text, sizeof text);
  fail(12722, "regular expression internal error: " + std::string(reinterpret_cast<const char*>(text)));
}

}  // namespace

// The most backtracking one match may do before it fails with an error
// naming the limit: a pattern such as (a+)+$ otherwise takes time that
// doubles with each character of the text.
constexpr std::uint32_t kMatchLimit = 100000000;

struct Pattern::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
  pcre2_match_context* context = nullptr;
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
  const std::string translated = Translation(pattern, ignoreBlanks).run();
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
  compiled_->context = pcre2_match_context_create(nullptr);
  if (compiled_->match == nullptr || compiled_->context == nullptr) fail(4030, "out of process memory");
  pcre2_set_match_limit(compiled_->context, kMatchLimit);
  // Compiled to machine code where the platform allows: the same matches,
  // backtracking many times faster. Without it the interpreter runs.
  pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);
}

Pattern::~Pattern() {
  pcre2_match_context_free(compiled_->context);
  pcre2_match_data_free(compiled_->match);
  pcre2_code_free(compiled_->code);
}

bool Pattern::find(const std::string& subject, std::size_t from, std::vector<std::size_t>& groups) const {
  const std::lock_guard<std::mutex> hold(compiled_->lock);
  const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                             compiled_->match, compiled_->context);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
      rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    detail::unsupported("regular expression match backtracking more than " + std::to_string(kMatchLimit) +
                        " times");
  }
  if (rc == PCRE2_ERROR_NOMEMORY) fail(4030, "out of process memory");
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
