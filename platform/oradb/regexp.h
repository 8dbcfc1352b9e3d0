// Oracle's regular expressions (POSIX extended with the Perl-style classes
// \d \w \s, anchors \A \Z \z and non-greedy quantifiers) on PCRE2, and the
// match parameter of the REGEXP_ functions ('i', 'c', 'n', 'm', 'x').
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace oradb::regexp {

class Pattern {
 public:
  // ORA-01760 for a match parameter other than i, c, n, m and x; ORA-127xx
  // for a pattern Oracle refuses.
  Pattern(const std::string& pattern, const std::string& matchParameter);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // The first match starting at or after byte `from` of `subject`: `groups`
  // holds the byte offsets begin, end of the whole match and of each
  // sub-expression (npos for one that took no part). False when none.
  bool find(const std::string& subject, std::size_t from, std::vector<std::size_t>& groups) const;
  int subexpressions() const { return subexpressions_; }

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
  int subexpressions_ = 0;
};

// The compiled pattern for this text and match parameter, kept for reuse.
std::shared_ptr<const Pattern> compile(const std::string& pattern, const std::string& matchParameter);

}  // namespace oradb::regexp
