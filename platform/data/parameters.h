// Named parameters in a statement's text: ":name" outside quoted texts,
// quoted names and comments; "::" and ":=" are not parameters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace data {

// One occurrence of a parameter: where its ":" stands, how long ":name" is,
// and the name as written.
struct ParameterMark {
  std::size_t offset;
  std::size_t length;
  std::string name;
};

// Every occurrence, in order of the text.
std::vector<ParameterMark> findParameterMarks(const std::string& sql);

// Whether two parameter names are the same, without regard to case.
bool sameParameterName(const std::string& a, const std::string& b);

}  // namespace data
